#pragma once
// Pattern: a row of vibes turned, once, into the timing and amplitude arrays the phone's
// vibrator takes. The arrays alternate off phases (a vibe's delay, amplitude 0) and on phases
// (its buzz, its amplitude).
//
//   Pattern p({Vibe(100), Vibe(200).Amplitude(128).Delay(50)});
//   p.LoopAt(1);   // timings {0, 100, 50, 200}, amplitudes {0, 255, 0, 128}, repeat at entry 1

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "presentation/haptics/vibe.h"

namespace Brask::VibrationSystem {

class Pattern {
 public:
  // No vibes and no arrays; plays once.
  Pattern() = default;
  explicit Pattern(std::vector<Vibe> source);

  // Returns this pattern.
  Pattern& LoopAt(int index);

  const std::optional<std::vector<std::int64_t>>& GetTimings() const { return timings; }
  // nullopt when no vibe has an amplitude of 0 or more: the phone then uses its own.
  const std::optional<std::vector<std::int32_t>>& GetAmplitudes() const { return amplitudes; }
  int GetRepeatIndex() const { return repeatIndex; }

  // "Pattern of n Elements: \n" and one line per vibe; the vibe at the repeat index is marked
  // " <Looped here". A pattern without vibes counts 0 elements.
  std::string ToString() const;

  std::optional<std::vector<Vibe>> vibes;
  std::optional<std::vector<std::int64_t>> timings;
  std::optional<std::vector<std::int32_t>> amplitudes;
  // -1: play once.
  int repeatIndex = -1;
};

}  // namespace Brask::VibrationSystem
