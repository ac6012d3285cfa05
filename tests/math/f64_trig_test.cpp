/*
 * Checks table-driven trigonometry on fixed-point angles at three levels. The lookup tables are
 * pinned by hash and a few chosen rows, selected function results are pinned bit for bit, and
 * sweeps compare the functions with the standard library within error bounds. Angle folding, which
 * maps an angle to the first quadrant plus two flags, is tested directly against a step-by-step
 * reference. A changed table entry can therefore surface both in the hash and in the function
 * results that read it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "math/f64.h"
#include "math/support/f64_test_support.h"

namespace {

using f64_test::D;
using f64_test::Near;
using f64_test::Raw;

// FNV-1a over LUT_SIZE entries, so the pointer must refer to a table of at least that length.
// Bytes are taken by shifting, lowest first, which makes the hash the same on machines of either
// byte order.
std::uint64_t Fnv1a(const std::int64_t* table) {
    std::uint64_t h = 0xcbf29ce484222325u;
    for (int i = 0; i < F64::LUT_SIZE; ++i) {
        const auto v = static_cast<std::uint64_t>(table[i]);
        for (int b = 0; b < 8; ++b) {
            h ^= (v >> (8 * b)) & 0xFFu;
            h *= 0x100000001b3u;
        }
    }
    return h;
}

// The ends are kept beside the hash because a hash mismatch tells only that something changed, not
// where.
struct TableCase {
    const char* name;
    const std::int64_t* table;
    std::uint64_t hash;
    std::int64_t first;
    std::int64_t last;
};

class F64Table : public ::testing::TestWithParam<TableCase> {};

TEST_P(F64Table, HasItsPinnedHashAndEnds) {
    const TableCase& c = GetParam();
    EXPECT_EQ(Fnv1a(c.table), c.hash) << c.name;
    EXPECT_EQ(c.table[0], c.first);
    EXPECT_EQ(c.table[F64::LUT_SIZE - 1], c.last);
}

// The tangent has no finite value at a quarter turn, so its last entry is INT64_MAX. The arc
// cosine table covers inputs from 0 to 1 and so falls from a quarter turn to 0.
INSTANTIATE_TEST_SUITE_P(
    F64, F64Table,
    ::testing::Values(TableCase{"SinLut", F64::SinLut, 0xf9b853138bffce15u, 0, F64::ONE},
                      TableCase{"TanLut", F64::TanLut, 0xe4400b507ba2a3d7u, 0, INT64_MAX},
                      TableCase{"AcosLut", F64::AcosLut, 0xb80a1c4a1ff658e9u, F64::PI_OVER_2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(F64Table, TellingRows) {
    EXPECT_EQ(F64::SinLut[1], 0x8000);
    EXPECT_EQ(F64::SinLut[2], 0x10000);
    // Index 102943 is the middle of 0 to 205886, an eighth of a turn. The sine there is
    // 3037000499.98 raw steps, and the entry 0xB504F333 is 3037000499: entries are truncated, not
    // rounded.
    EXPECT_EQ(F64::SinLut[102943], 0xB504F333);
    EXPECT_EQ(F64::SinLut[205885], 0xFFFFFFFF);
    EXPECT_EQ(F64::TanLut[205885], 0x1FFFF19342BB8);
    // The arc-cosine grid is computed in single precision; a double grid would give 0x1921F63C6 here.
    EXPECT_EQ(F64::AcosLut[1], 0x1921F63C7);
    EXPECT_EQ(F64::AcosLut[102943], 0x10C152382);
    EXPECT_EQ(F64::AcosLut[205885], 0xCBA596);
}

// The function call is evaluated when the case is built, so the test body compares finished
// results.
struct TrigCase {
    const char* name;
    F64 result;
    std::int64_t raw;
};

class F64TrigValue : public ::testing::TestWithParam<TrigCase> {};

TEST_P(F64TrigValue, GivesItsRawResult) {
    EXPECT_EQ(GetParam().result.RawValue(), GetParam().raw) << GetParam().name;
}

// Sin reads the nearest entry without interpolating. A sixth of pi falls at index 68628.67 and
// takes row 68629, which lies a third of a step too far; that explains 0x800024F3 instead of
// 0x80000000. The tangent of pi/4 ends one raw step below 1, and its mirrored angles give the same
// magnitude with the sign changed.
INSTANTIATE_TEST_SUITE_P(
    Sine, F64TrigValue,
    ::testing::Values(
        TrigCase{"SinZero", F64::Sin(F64::Zero), 0}, TrigCase{"SinPiOver2", F64::Sin(F64::PiOver2), F64::ONE},
        TrigCase{"SinPi", F64::Sin(F64::Pi), 0},
        TrigCase{"SinMinusPiOver2", F64::Sin(-F64::PiOver2), -F64::ONE},
        TrigCase{"SinTwoPi", F64::Sin(F64::PiTimes2), 0},
        TrigCase{"SinMinusTwoPi", F64::Sin(-F64::PiTimes2), 0},
        TrigCase{"SinPiOver6IsTheNearestEntry", F64::Sin(F64::Pi / F64(6)), 0x800024F3},
        TrigCase{"FastSinPiOver6", F64::FastSin(F64::Pi / F64(6)), 0x800024F3},
        TrigCase{"CosZero", F64::Cos(F64::Zero), F64::ONE}, TrigCase{"CosPi", F64::Cos(F64::Pi), -F64::ONE},
        TrigCase{"FastCosZero", F64::FastCos(F64::Zero), F64::ONE},
        TrigCase{"TanPiOver4", F64::Tan(F64::Pi / F64(4)), 0xFFFFFFFF},
        TrigCase{"TanMinusPiOver4", F64::Tan(-(F64::Pi / F64(4))), -std::int64_t{0xFFFFFFFF}},
        TrigCase{"TanThreePiOver4", F64::Tan(F64(3) * (F64::Pi / F64(4))), -std::int64_t{0xFFFFFFFF}}),
    [](const auto& info) { return std::string(info.param.name); });

// Arguments outside -1 to 1 are clamped instead of rejected, so the NaN pattern, being the most
// negative integer, gives pi. Atan2 is an approximation: 0xCA1FB545 is about 0.78955, while pi/4
// is 0.78540.
INSTANTIATE_TEST_SUITE_P(
    Inverse, F64TrigValue,
    ::testing::Values(TrigCase{"AcosZero", F64::Acos(F64::Zero), F64::PI_OVER_2},
                      TrigCase{"AcosOne", F64::Acos(F64::One), 0},
                      TrigCase{"AcosMinusOne", F64::Acos(-F64::One), F64::PI},
                      TrigCase{"AcosHalf", F64::Acos(F64::Half), 0x10C152382},
                      TrigCase{"AcosTwoClamps", F64::Acos(F64(2)), 0},
                      TrigCase{"AcosMinusTwoClamps", F64::Acos(F64(-2)), F64::PI},
                      TrigCase{"AcosFarBeyondTheIndexRange", F64::Acos(F64(20000)), 0},
                      TrigCase{"AcosMaxValue", F64::Acos(F64::MaxValue), 0},
                      TrigCase{"AcosNaNPattern", F64::Acos(F64::NaN), F64::PI},
                      TrigCase{"AsinOne", F64::Asin(F64::One), F64::PI_OVER_2},
                      TrigCase{"Atan2ZeroZero", F64::Atan2(F64::Zero, F64::Zero), 0},
                      TrigCase{"Atan2OneZero", F64::Atan2(F64::One, F64::Zero), F64::PI_OVER_2},
                      TrigCase{"Atan2MinusOneZero", F64::Atan2(-F64::One, F64::Zero), -F64::PI_OVER_2},
                      TrigCase{"Atan2ZeroMinusOne", F64::Atan2(F64::Zero, -F64::One), F64::PI},
                      TrigCase{"Atan2OneOne", F64::Atan2(F64::One, F64::One), 0xCA1FB545},
                      TrigCase{"AtanOne", F64::Atan(F64::One), 0xCA1FB545}),
    [](const auto& info) { return std::string(info.param.name); });

// The first four values are those of the approximation, not of the true angle: for (1, -1) it is
// pi - 0.78955 = 2.35205, where the exact angle is 2.35619. The last line compares with the true
// angle and so needs a wider bound.
TEST(F64Trig, Atan2CorrectsTheQuadrant) {
    EXPECT_TRUE(Near(F64::Atan2(F64(1), F64(-1)), 2.35205, 1e-4));
    EXPECT_TRUE(Near(F64::Atan2(F64(-1), F64(-1)), -2.35205, 1e-4));
    EXPECT_TRUE(Near(F64::Atan2(F64(2), F64(1)), 1.10351, 1e-4));
    EXPECT_TRUE(Near(F64::Atan2(F64(-2), F64(1)), -1.10351, 1e-4));
    EXPECT_TRUE(Near(F64::Atan2(D(0.5), F64(-1)), std::atan2(0.5, -1.0), 0.006));
}

TEST(F64Trig, Atan2StaysWithinItsApproximationError) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);
    for (int i = 0; i < 20000; ++i) {
        const double y = coordinate(rng), x = coordinate(rng);
        // The reference gets the coordinates back out of F64, so the loss in converting them is
        // not counted as an error of Atan2.
        ASSERT_TRUE(Near(F64::Atan2(D(y), D(x)), std::atan2(D(y).AsDouble(), D(x).AsDouble()), 0.0055))
            << y << ", " << x;
    }
}

// The horizontal flag marks the second and fourth quadrants, the vertical flag the lower half
// turn. The folded angle itself is not mirrored: pi/2 + 0.5 folds to 0.5, so with the horizontal
// flag set a sine lookup has to count back from the far end of the table.
TEST(F64Trig, ClampSinValueFoldsIntoTheFirstQuadrant) {
    struct Case {
        std::int64_t angle;
        std::int64_t folded;
        bool horizontal;
        bool vertical;
    };
    const std::int64_t quarter = F64::ONE / 2;  // 0.5 rad, inside the first quadrant
    const Case cases[] = {
        {quarter, quarter, false, false},
        {F64::PI_OVER_2 + quarter, quarter, true, false},
        {F64::PI + quarter, quarter, false, true},
        {F64::PI + F64::PI_OVER_2 + quarter, quarter, true, true},
        // PI_TIMES_2 is one raw step more than twice PI, so a turn backwards keeps that step.
        {-quarter, F64::PI_OVER_2 - quarter + 1, true, true},
        {-F64::PI_TIMES_2, 1, false, true},  // lands on 2pi itself: reduced by pi twice
        {F64::PI_TIMES_2 * 5 + quarter, quarter, false, false},
    };
    for (const Case& c : cases) {
        bool horizontal = false, vertical = false;
        EXPECT_EQ(F64::ClampSinValue(c.angle, horizontal, vertical), c.folded) << c.angle;
        EXPECT_EQ(horizontal, c.horizontal) << c.angle;
        EXPECT_EQ(vertical, c.vertical) << c.angle;
    }
    // Any angle against the defining steps: a signed remainder, 2pi added to a negative angle,
    // reductions by pi while at least pi, then by pi/2.
    const auto reference = [](std::int64_t angle, bool& h, bool& v) {
        std::int64_t c2 = angle % F64::PI_TIMES_2;
        // The test is on the original angle, not on the remainder, so a negative whole number of
        // turns has remainder 0 and becomes 2pi instead of 0. That is why the reduction by pi
        // below is a loop: this case needs two passes.
        if (angle < 0) c2 += F64::PI_TIMES_2;
        v = c2 >= F64::PI;
        std::int64_t c1 = c2;
        while (c1 >= F64::PI) c1 -= F64::PI;
        h = c1 >= F64::PI_OVER_2;
        return h ? c1 - F64::PI_OVER_2 : c1;
    };
    std::vector<std::int64_t> angles = {INT64_MIN, INT64_MAX, 0};
    // PI_TIMES_2 is not exactly twice PI, so multiples of the three constants drift apart by a few
    // raw steps; the offsets of up to 2 probe the comparisons on both sides.
    for (std::int64_t k = -6; k <= 6; ++k)
        for (std::int64_t d = -2; d <= 2; ++d) {
            angles.push_back(k * F64::PI_TIMES_2 + d);
            angles.push_back(k * F64::PI + d);
            angles.push_back(k * F64::PI_OVER_2 + d);
        }
    std::mt19937_64 rng(17);
    for (int i = 0; i < 20000; ++i) {
        // Full-width draws need the remainder almost without exception, while the shifted ones
        // also reach angles of a few turns or less.
        angles.push_back(static_cast<std::int64_t>(rng()));
        angles.push_back(static_cast<std::int64_t>(rng()) >> (rng() % 60));
    }
    for (const std::int64_t angle : angles) {
        bool h = false, v = false, rh = false, rv = false;
        ASSERT_EQ(F64::ClampSinValue(angle, h, v), reference(angle, rh, rv)) << angle;
        ASSERT_EQ(h, rh) << angle;
        ASSERT_EQ(v, rv) << angle;
    }
}

TEST(F64Trig, SineIsPeriodicBitForBit) {
    // Angles inside [0, 2pi) skip the remainder; whole turns added or taken away must not matter.
    std::mt19937_64 rng(11);
    for (int i = 0; i < 20000; ++i) {
        const auto raw = static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(F64::PI_TIMES_2));
        const F64 x = Raw(raw);
        const F64 sin = F64::Sin(x);
        // Multiplying by a whole number is exact in this format, so the shift is precisely three
        // turns of PI_TIMES_2 and equality can be asked for without a tolerance.
        ASSERT_EQ(F64::Sin(x + F64::PiTimes2 * F64(3)), sin) << raw;
        ASSERT_EQ(F64::Sin(x - F64::PiTimes2 * F64(2)), sin) << raw;
        ASSERT_EQ(F64::FastSin(x - F64::PiTimes2), F64::FastSin(x)) << raw;
    }
}

TEST(F64Trig, SineAndCosineStayWithinTheirTableError) {
    // Sin and Cos: half a step of the grid, about 3.8e-6 rad.
    for (double a = -20.0; a < 20.0; a += 0.00123) {
        const F64 x = D(a);
        // The expected value is computed from the angle as F64 holds it, so rounding of the input
        // does not use up the narrow bound.
        ASSERT_TRUE(Near(F64::Sin(x), std::sin(x.AsDouble()), 4e-6)) << a;
        ASSERT_TRUE(Near(F64::Cos(x), std::cos(x.AsDouble()), 4e-6)) << a;
        // FastSin's index is the angle shifted by 15 bits, a step of 2^15 raw units slightly shorter
        // than the grid's: up to about two and a half table steps off near a quarter turn.
        ASSERT_TRUE(Near(F64::FastSin(x), std::sin(x.AsDouble()), 2.5e-5)) << a;
    }
}

TEST(F64Trig, TangentAndArcCosineInterpolate) {
    for (double a = -1.5; a < 1.5; a += 0.0007) {
        const F64 x = D(a);
        // The bound grows with 1 + tan^2, the slope of the tangent, because the same error in
        // angle costs more where the curve is steep: at 1.5 it is about 2e-4, near 0 it is 1e-6.
        ASSERT_TRUE(Near(F64::Tan(x), std::tan(x.AsDouble()), 1e-6 * (1.0 + std::tan(a) * std::tan(a)))) << a;
    }
    for (double v = -1.0; v <= 1.0; v += 0.0003) {
        const F64 x = D(v);
        ASSERT_TRUE(Near(F64::Acos(x), std::acos(x.AsDouble()), 2e-5)) << v;
        // Exact equality: Asin must remain the complement of Acos, so both share the same table
        // error.
        ASSERT_EQ(F64::Asin(x), F64::PiOver2 - F64::Acos(x));
    }
}

TEST(F64Trig, TangentAtAQuarterTurnReadsOnlyTheTable) {
    // The index lands on the last entry there; the neighbour read stays inside the table.
    EXPECT_GT(F64::Tan(F64::PiOver2), F64(1000000));
    EXPECT_LT(F64::Tan(-F64::PiOver2), F64(-1000000));
    // The last finite row is about 131071, below the bound of a million, so one raw step before
    // the quarter turn the result must already draw on the final INT64_MAX entry.
    EXPECT_GT(F64::Tan(F64::PiOver2 - Raw(1)), F64(1000000));
}

}  // namespace
