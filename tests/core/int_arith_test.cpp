#include "core/int_arith.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace intarith;

TEST(IntArith, WrapsAndGuardsTrappingCases) {
    struct Case {
        const char* what;
        std::int32_t got, want;
    } cases[] = {
        {"max + 1", Add(kMax, 1), kMin},   {"min - 1", Sub(kMin, 1), kMax}, {"max * 2", Mul(kMax, 2), -2},
        {"-min", Neg(kMin), kMin},         {"abs(min)", Abs(kMin), kMin},   {"abs(-5)", Abs(-5), 5},
        {"-7 / 2", Div(-7, 2), -3},        {"7 / -2", Div(7, -2), -3},      {"-7 % 2", Mod(-7, 2), -1},
        {"7 % -2", Mod(7, -2), 1},         {"x / 0", Div(5, 0), 0},         {"x % 0", Mod(5, 0), 0},
        {"min / -1", Div(kMin, -1), kMin}, {"min % -1", Mod(kMin, -1), 0},  {"9 / -1", Div(9, -1), -9},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(IntArith, FloatToIntTruncatesAndSaturates) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float in;
        std::int32_t trunc, round;
    } cases[] = {
        {2.9f, 2, 3},
        {-2.9f, -2, -3},
        {2.5f, 2, 2},
        {3.5f, 3, 4},
        {-2.5f, -2, -2},
        {-3.5f, -3, -4},
        {3e9f, kMax, kMax},
        {-3e9f, kMin, kMin},
        {nan, 0, 0},
        {inf, kMax, kMax},
        {-inf, kMin, kMin},
        {2147483648.0f, kMax, kMax},
        {-2147483648.0f, kMin, kMin},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatToInt(c.in), c.trunc) << c.in;
        EXPECT_EQ(RoundHalfEvenToInt(c.in), c.round) << c.in;
    }
}

}  // namespace
