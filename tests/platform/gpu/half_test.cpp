#include "platform/gpu/half.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using platform::gpu::FloatToHalf;
using platform::gpu::HalfToFloat;
namespace portable = platform::gpu::portable;

// Values whose half encodings follow by hand from the binary16 layout (1 sign, 5 exponent
// bits biased by 15, 10 mantissa bits).
struct Known {
  float value;
  std::uint16_t half;
} const kKnown[] = {
    {0.0f, 0x0000},
    {-0.0f, 0x8000},
    {1.0f, 0x3C00},
    {-2.0f, 0xC000},
    {0.5f, 0x3800},
    {0.25f, 0x3400},
    {3.0f, 0x4200},
    {65504.0f, 0x7BFF},                      // largest half
    {65519.0f, 0x7BFF},                      // below the half-way point to 65536
    {65520.0f, 0x7C00},                      // half-way: ties to even, which is infinity
    {std::ldexp(1.0f, -14), 0x0400},         // smallest normal
    {std::ldexp(1.0f, -24), 0x0001},         // smallest subnormal
    {std::ldexp(1.0f, -25), 0x0000},         // half-way to it: ties to even (zero)
    {std::ldexp(3.0f, -26), 0x0001},         // above half-way
    {std::ldexp(3.0f, -25), 0x0002},         // 1.5 subnormal steps: ties to even (2)
    {1.0f + std::ldexp(1.0f, -11), 0x3C00},  // tie between 0x3C00 and 0x3C01: even
    {1.0f + std::ldexp(3.0f, -11), 0x3C02},  // tie between 0x3C01 and 0x3C02: even
    {1.0f + std::ldexp(1.0f, -10), 0x3C01},
    {std::numeric_limits<float>::infinity(), 0x7C00},
    {-std::numeric_limits<float>::infinity(), 0xFC00},
    {std::numeric_limits<float>::quiet_NaN(), 0x7E00},
    {1e10f, 0x7C00},
};

TEST(HalfTest, KnownEncodingsBothWays) {
  for (const Known& k : kKnown) {
    EXPECT_EQ(portable::FloatToHalf(k.value), k.half) << k.value;
    EXPECT_EQ(FloatToHalf(k.value), k.half) << k.value;
  }
  EXPECT_EQ(HalfToFloat(0x3C00), 1.0f);
  EXPECT_EQ(portable::HalfToFloat(0x0001), std::ldexp(1.0f, -24));
  EXPECT_EQ(portable::HalfToFloat(0x7BFF), 65504.0f);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(portable::HalfToFloat(0x8000)), 0x80000000u);
  EXPECT_TRUE(std::isinf(portable::HalfToFloat(0xFC00)));
  EXPECT_TRUE(std::isnan(portable::HalfToFloat(0x7C01)));
}

// Every half converts to a float that converts back to the same half (NaNs aside, which come
// back quiet), in both routines; and the two routines agree bit for bit on every half.
TEST(HalfTest, EveryHalfRoundTripsAndBothRoutinesAgree) {
  for (std::uint32_t h = 0; h <= 0xFFFF; ++h) {
    const auto half = static_cast<std::uint16_t>(h);
    const float f = portable::HalfToFloat(half);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(HalfToFloat(half)), std::bit_cast<std::uint32_t>(f))
        << std::hex << h;
    const bool nan = (h & 0x7C00) == 0x7C00 && (h & 0x3FF) != 0;
    const std::uint16_t expected = nan ? static_cast<std::uint16_t>(half | 0x200) : half;
    ASSERT_EQ(portable::FloatToHalf(f), expected) << std::hex << h;
  }
}

TEST(HalfTest, PortableRoutineMatchesTheProcessorOnASweepOfFloats) {
  if (!platform::gpu::HasF16C()) GTEST_SKIP() << "no F16C on this processor";
  std::vector<float> floats;
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4093) {
    floats.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
  }
  std::vector<std::uint16_t> bulk(floats.size());
  platform::gpu::FloatsToHalves(floats, bulk);
  for (std::size_t i = 0; i < floats.size(); ++i) {
    ASSERT_EQ(portable::FloatToHalf(floats[i]), FloatToHalf(floats[i]))
        << std::hex << std::bit_cast<std::uint32_t>(floats[i]);
    ASSERT_EQ(bulk[i], FloatToHalf(floats[i]));
  }
  std::vector<std::uint16_t> wrong(floats.size() + 1);
  EXPECT_THROW(platform::gpu::FloatsToHalves(floats, wrong), std::invalid_argument);
}

}  // namespace
