#pragma once
// Single-precision frame arithmetic shared by the utilities and the player, with the guards a
// C++ conversion needs (a float outside int, or NaN, must never reach a cast).

#include <cmath>
#include <limits>

#include "presentation/skinning/gpu_skinning_animation.h"

namespace presentation::skinning::frame_math {

// Truncation toward zero; NaN gives 0 and values beyond int saturate.
inline int TruncToInt(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483520.0f) return std::numeric_limits<int>::max();  // largest float < 2^31
  if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// n: the clip's frame count, length x fps truncated (computed in float).
inline int FrameCount(const GPUSkinningClip& clip) {
  return TruncToInt(clip.length * static_cast<float>(clip.fps));
}

// The remainder of a by n, never negative; 0 when n is not positive.
inline int PositiveModulo(int a, int n) {
  if (n <= 0) return 0;
  const int r = a % n;
  return r < 0 ? r + n : r;
}

}  // namespace presentation::skinning::frame_math
