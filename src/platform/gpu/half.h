#pragma once
// IEEE 754 binary16 ("half") conversions, as the RGBA half texture format stores its channels.
// Float to half rounds to nearest, ties to even; NaNs stay NaNs (quieted) and keep the top of
// their payload. The processor's F16C instructions do the work where it has them; a portable
// routine with the same results does it elsewhere.
//
//   std::uint16_t h = platform::gpu::FloatToHalf(1.0f);   // 0x3C00
//   float f = platform::gpu::HalfToFloat(0xC000);          // -2.0f

#include <cstdint>
#include <span>

namespace platform::gpu {

std::uint16_t FloatToHalf(float value);
float HalfToFloat(std::uint16_t half);
// dst.size() must equal src.size() (std::invalid_argument otherwise).
void FloatsToHalves(std::span<const float> src, std::span<std::uint16_t> dst);

// True when the processor converts with F16C.
bool HasF16C();

// The portable routines, used when the processor has no F16C (public for their tests).
namespace portable {
std::uint16_t FloatToHalf(float value);
float HalfToFloat(std::uint16_t half);
}  // namespace portable

}  // namespace platform::gpu
