/*
 * Flattens vibes into arrays with two entries per vibe, pause first, then buzz. The arrays are
 * computed once, in the constructor, so later changes to vibes do not reach them.
 */
#include "presentation/haptics/pattern.h"

#include <algorithm>
#include <utility>

namespace Brask::VibrationSystem {

Pattern::Pattern(std::vector<Vibe> source) : vibes(std::move(source)) {
  const std::size_t n = vibes->size();
  timings.emplace(2 * n, 0);
  amplitudes.emplace(2 * n, 0);
  for (std::size_t j = 0; j < n; ++j) {
    const Vibe& vibe = (*vibes)[j];
    (*timings)[2 * j] = vibe.startDelayMs;
    (*timings)[2 * j + 1] = vibe.durationMs;
    (*amplitudes)[2 * j + 1] = vibe.amplitude;
  }
  const bool anyAmplitude =
      std::any_of(vibes->begin(), vibes->end(), [](const Vibe& v) { return v.amplitude >= 0; });
  // Dropping the array makes the haptic back end use the phone's own strength; a single vibe at 0
  // or more keeps it for all.
  if (!anyAmplitude) amplitudes.reset();
}

Pattern& Pattern::LoopAt(int index) {
  repeatIndex = index;
  return *this;
}

std::string Pattern::ToString() const {
  const std::size_t n = vibes ? vibes->size() : 0;
  std::string text = "Pattern of " + std::to_string(n) + " Elements: \n";
  for (std::size_t i = 0; i < n; ++i) {
    text += std::to_string(i) + ". " + (*vibes)[i].ToString();
    if (static_cast<long long>(i) == repeatIndex) text += " <Looped here";
    text += "\n";
  }
  return text;
}

}  // namespace Brask::VibrationSystem
