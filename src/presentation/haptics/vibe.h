#pragma once
// Vibe: one buzz, with the pause before it when it is part of a pattern.
//
//   Vibe v = Vibe(100).Amplitude(128).Delay(50);   // 50 ms pause, then 100 ms at amplitude 128

#include <cstdint>
#include <string>

namespace Brask::VibrationSystem {

class Vibe {
 public:
  Vibe() = default;
  explicit Vibe(std::int64_t duration) : durationMs(duration) {}

  // Fluent setters; each returns this vibe.
  Vibe& Amplitude(std::uint8_t value);
  Vibe& Delay(std::int64_t delayInPatternMs);

  // The amplitude as decimal text when the delay is longer than the buzz and the amplitude is
  // not negative; "Default" in every other case (a log text only).
  std::string ToString() const;

  std::int64_t startDelayMs = 0;
  std::int64_t durationMs = 0;
  // Negative: the platform's default amplitude.
  std::int32_t amplitude = 255;
};

}  // namespace Brask::VibrationSystem
