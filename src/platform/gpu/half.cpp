#include "platform/gpu/half.h"

#include <bit>
#include <stdexcept>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define SHELL_GPU_X86 1
#endif

namespace platform::gpu {

namespace portable {

// Exponent-rebias conversion with the rounding done by integer carries (normal halves) or by
// one float addition that the processor rounds to nearest even (subnormal halves).
std::uint16_t FloatToHalf(float value) {
  constexpr std::uint32_t kInfinity = 255u << 23;
  constexpr std::uint32_t kHalfOverflow = (127u + 16u) << 23;  // 65536: first float past halves
  constexpr std::uint32_t kSubnormalMagic = ((127u - 15u) + (23u - 10u) + 1u) << 23;
  constexpr std::uint32_t kSmallestNormal = 113u << 23;  // 2^-14
  std::uint32_t f = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t sign = f & 0x80000000u;
  f ^= sign;
  std::uint32_t out;
  if (f >= kHalfOverflow) {
    // Infinity stays infinity; a NaN becomes a quiet NaN with the top of its payload.
    out = f > kInfinity ? 0x7E00u | ((f >> 13) & 0x3FFu) : 0x7C00u;
  } else if (f < kSmallestNormal) {
    const float aligned = std::bit_cast<float>(f) + std::bit_cast<float>(kSubnormalMagic);
    out = std::bit_cast<std::uint32_t>(aligned) - kSubnormalMagic;
  } else {
    const std::uint32_t mantissaOdd = (f >> 13) & 1u;
    f += (static_cast<std::uint32_t>(15 - 127) << 23) + 0xFFFu;
    f += mantissaOdd;
    out = f >> 13;  // a carry into the exponent gives infinity for values that round past 65504
  }
  return static_cast<std::uint16_t>(out | (sign >> 16));
}

float HalfToFloat(std::uint16_t half) {
  constexpr std::uint32_t kExponentMask = 0x7C00u << 13;
  std::uint32_t out = (half & 0x7FFFu) << 13;
  const std::uint32_t exponent = out & kExponentMask;
  out += (127u - 15u) << 23;
  if (exponent == kExponentMask) {
    out += (128u - 16u) << 23;                   // infinity or NaN
    if ((half & 0x3FFu) != 0) out |= 0x400000u;  // NaNs come out quiet
  } else if (exponent == 0) {
    out += 1u << 23;  // zero or subnormal: renormalise with one float subtraction
    out =
        std::bit_cast<std::uint32_t>(std::bit_cast<float>(out) - std::bit_cast<float>(113u << 23));
  }
  out |= static_cast<std::uint32_t>(half & 0x8000u) << 16;
  return std::bit_cast<float>(out);
}

}  // namespace portable

namespace {

#ifdef SHELL_GPU_X86
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wc99-extensions"  // the intrinsics are macros over literals
#endif
__attribute__((target("f16c"))) std::uint16_t F16cFloatToHalf(float value) {
  return static_cast<std::uint16_t>(_cvtss_sh(value, _MM_FROUND_TO_NEAREST_INT));
}

__attribute__((target("f16c"))) float F16cHalfToFloat(std::uint16_t half) {
  return _cvtsh_ss(half);
}

__attribute__((target("avx,f16c"))) void F16cFloatsToHalves(const float* src, std::uint16_t* dst,
                                                            std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256 floats = _mm256_loadu_ps(src + i);
    const __m128i halves = _mm256_cvtps_ph(floats, _MM_FROUND_TO_NEAREST_INT);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), halves);
  }
  for (; i < n; ++i) dst[i] = F16cFloatToHalf(src[i]);
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

// F16C and AVX from the processor, and the operating system saving the wide registers.
bool DetectF16C() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  constexpr unsigned kOsxsave = 1u << 27, kAvx = 1u << 28, kF16c = 1u << 29;
  if ((ecx & (kOsxsave | kAvx | kF16c)) != (kOsxsave | kAvx | kF16c)) return false;
  unsigned xcrLow = 0, xcrHigh = 0;
  __asm__("xgetbv" : "=a"(xcrLow), "=d"(xcrHigh) : "c"(0));
  return (xcrLow & 0x6u) == 0x6u;
}

const bool kHasF16C = DetectF16C();
#else
const bool kHasF16C = false;
#endif

}  // namespace

bool HasF16C() { return kHasF16C; }

std::uint16_t FloatToHalf(float value) {
#ifdef SHELL_GPU_X86
  if (kHasF16C) return F16cFloatToHalf(value);
#endif
  return portable::FloatToHalf(value);
}

float HalfToFloat(std::uint16_t half) {
#ifdef SHELL_GPU_X86
  if (kHasF16C) return F16cHalfToFloat(half);
#endif
  return portable::HalfToFloat(half);
}

void FloatsToHalves(std::span<const float> src, std::span<std::uint16_t> dst) {
  if (src.size() != dst.size()) throw std::invalid_argument("FloatsToHalves: sizes differ");
#ifdef SHELL_GPU_X86
  if (kHasF16C) {
    F16cFloatsToHalves(src.data(), dst.data(), src.size());
    return;
  }
#endif
  for (std::size_t i = 0; i < src.size(); ++i) dst[i] = portable::FloatToHalf(src[i]);
}

}  // namespace platform::gpu
