/*
 * Checks that the float trigonometry wrappers return exactly what the native functions return, bit
 * for bit, over seeded random input, and then pins argument order and the handling of invalid
 * input.
 */
#include "math/game_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "native/plugin/native_trig.h"

namespace {

// Comparing bits is stricter than comparing floats: it tells -0 from 0 and lets identical NaNs
// match.
std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

TEST(GameMath, ForwardsEveryFunctionUnchanged) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> angle(-3.14159274f, 3.14159274f);
    // Arcsine and arccosine need arguments within -1 to 1, so they draw from their own range.
    std::uniform_real_distribution<float> ratio(0.0f, 1.0f);
    for (int i = 0; i < 1000; ++i) {
        const float a = angle(rng), b = angle(rng), r = ratio(rng);
        EXPECT_EQ(Bits(GameMath::Sin(a)), Bits(CppSin(a)));
        EXPECT_EQ(Bits(GameMath::Cos(a)), Bits(CppCos(a)));
        EXPECT_EQ(Bits(GameMath::Tan(a)), Bits(CppTan(a)));
        EXPECT_EQ(Bits(GameMath::Atan(a)), Bits(CppAtan(a)));
        EXPECT_EQ(Bits(GameMath::Asin(r)), Bits(CppAsin(r)));
        EXPECT_EQ(Bits(GameMath::Acos(r)), Bits(CppAcos(r)));
        EXPECT_EQ(Bits(GameMath::Atan2(a, b)), Bits(CppAtan2(a, b)));
    }
}

TEST(GameMath, Atan2TakesTheOrdinateFirst) {
    // y = 1 and x = 0 point straight up, which is pi / 2; with the arguments swapped the result
    // would be 0.
    EXPECT_FLOAT_EQ(GameMath::Atan2(1.0f, 0.0f), 1.57079637f);
    EXPECT_EQ(GameMath::Atan2(0.0f, 1.0f), 0.0f);
    EXPECT_EQ(GameMath::Sin(0.0f), 0.0f);
    EXPECT_EQ(GameMath::Cos(0.0f), 1.0f);
}

TEST(GameMath, PassesOutOfDomainArgumentsOn) {
    // Invalid input is neither clamped nor rejected: the caller gets NaN and has to check for it.
    EXPECT_TRUE(std::isnan(GameMath::Asin(2.0f)));
    EXPECT_TRUE(std::isnan(GameMath::Acos(-1.5f)));
    EXPECT_TRUE(std::isnan(GameMath::Sin(NAN)));
}

}  // namespace
