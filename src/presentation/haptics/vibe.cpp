/*
 * Sets a vibe's strength and leading pause by chained calls; Amplitude takes 0 to 255, so a
 * negative value needs the field itself.
 */
#include "presentation/haptics/vibe.h"

namespace Brask::VibrationSystem {

Vibe& Vibe::Amplitude(std::uint8_t value) {
  amplitude = value;
  return *this;
}

Vibe& Vibe::Delay(std::int64_t delayInPatternMs) {
  startDelayMs = delayInPatternMs;
  return *this;
}

std::string Vibe::ToString() const {
  if (startDelayMs > durationMs && amplitude >= 0) return std::to_string(amplitude);
  return "Default";
}

}  // namespace Brask::VibrationSystem
