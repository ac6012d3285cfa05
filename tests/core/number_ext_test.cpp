/*
 * Checks the integer and float helpers against tables of cases, with the input printed on failure.
 * The integer powers wrap modulo 2^32, and the range test includes min but excludes max.
 */
#include "core/number_ext.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>


namespace {

struct IntCase {
    int n, squared, absSquared, cubed;
};

// AbsSquared multiplies n by its magnitude, so -3 gives -9. For 46341 the square 2147488281
// exceeds the int range and wraps by 2^32 to -2147479015.
TEST(NumberExtTest, IntegerPowersKeepSignAndWrap) {
    const std::vector<IntCase> cases = {
        {3, 9, 9, 27},
        {-3, 9, -9, -27},
        {0, 0, 0, 0},
        {65536, 0, 0, 0},                                // 2^32 wraps to 0
        {46341, -2147479015, -2147479015, -1932785795},  // just past the int range
        {INT_MIN, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberExt::Squared(c.n), c.squared) << c.n;
        EXPECT_EQ(NumberExt::AbsSquared(c.n), c.absSquared) << c.n;
        EXPECT_EQ(NumberExt::Cubed(c.n), c.cubed) << c.n;
    }
    EXPECT_EQ(NumberExt::AbsSquared(-1.5f), -2.25f);
    EXPECT_EQ(NumberExt::Cubed(-2.0f), -8.0f);
}

struct BetweenCase {
    int n, min, max;
    bool expected;
};

TEST(NumberExtTest, IsBetweenIsHalfOpen) {
    // The bounds are not swapped when reversed: 7 is not between 10 and 5.
    const std::vector<BetweenCase> cases = {
        {5, 5, 10, true}, {10, 5, 10, false}, {-1, -5, 10, true}, {4, 5, 10, false}, {7, 10, 5, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberExt::IsBetween(c.n, c.min, c.max), c.expected) << c.n;
        EXPECT_EQ(NumberExt::IsBetween(float(c.n), float(c.min), float(c.max)), c.expected) << c.n;
    }
}

}  // namespace
