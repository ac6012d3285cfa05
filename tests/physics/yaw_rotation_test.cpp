#include "physics/detail/yaw_rotation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace {

using physics_detail::YawRotation;

void ExpectSameBits(float degrees) {
    const engine::Quaternion fast = YawRotation(degrees);
    const engine::Quaternion full = engine::Quaternion::Euler(0.0f, degrees, 0.0f);
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    EXPECT_EQ(bits(fast.x), bits(full.x)) << degrees;
    EXPECT_EQ(bits(fast.y), bits(full.y)) << degrees;
    EXPECT_EQ(bits(fast.z), bits(full.z)) << degrees;
    EXPECT_EQ(bits(fast.w), bits(full.w)) << degrees;
}

TEST(YawRotationTest, MatchesTheEulerConversionBitForBit) {
    // Signed zeros, the quadrant edges (where a sine or cosine is zero), headings past a turn and
    // values that are not numbers.
    const float inf = std::numeric_limits<float>::infinity();
    for (const float degrees :
         {0.0f, -0.0f, 90.0f, -90.0f, 180.0f, -180.0f, 270.0f, 360.0f, -360.0f, 720.0f, 1e-30f, -1e-30f,
          12.345f, -179.99f, 1e6f, inf, -inf, std::numeric_limits<float>::quiet_NaN()})
        ExpectSameBits(degrees);
    // A sweep across the heading range in uneven steps.
    for (float degrees = -400.0f; degrees <= 400.0f; degrees += 0.37f) ExpectSameBits(degrees);
}

}  // namespace
