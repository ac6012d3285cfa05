/*
 * Pins the behaviour of a signed fixed-point number with 32 fractional bits by comparing raw
 * 64-bit integers, mostly bit for bit. Tables of cases pair an expression with its expected raw
 * result, and two small parameterised bodies do the comparing. Single tests then cover throwing,
 * conversion out, ordering, hashing, text and stored data. The last part feeds seeded random
 * operands and hand-picked edges to multiplication and division and compares them with references
 * computed in 128-bit integers. GoogleTest builds the case tables before it runs a test body, so
 * the arithmetic inside them executes at registration.
 */
#include "math/f64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "engine/authored.h"
#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/serializer.h"
#include "math/support/f64_test_support.h"

namespace {

using f64_test::D;
using f64_test::Raw;

// One constant beside the bit pattern it must have. The name also becomes the suffix of the
// generated test, so it must be unique within its table and hold only letters, digits or
// underscores.
struct RawCase {
    const char* name;
    F64 value;
    std::int64_t raw;
};

class F64StaticValue : public ::testing::TestWithParam<RawCase> {};

// Comparing RawValue() rather than F64 objects keeps the check independent of the type's own
// operator== and prints integers on failure.
TEST_P(F64StaticValue, HasItsListedRawValue) {
    EXPECT_EQ(GetParam().value.RawValue(), GetParam().raw) << GetParam().name;
}

// Four patterns at the ends of the integer range are reserved or next to reserved ones: INT64_MIN
// is NaN, INT64_MIN + 1 negative infinity and INT64_MAX positive infinity, so the finite values
// run from INT64_MIN + 2 to INT64_MAX - 1. The decimal constants are rounded to the nearest raw
// step: a tenth of 2^32 is 429496729.6, stored as 429496730 or 0x1999999A.
INSTANTIATE_TEST_SUITE_P(
    F64, F64StaticValue,
    ::testing::Values(
        RawCase{"MaxValue", F64::MaxValue, 0x7FFFFFFFFFFFFFFE},
        RawCase{"MinValue", F64::MinValue, INT64_MIN + 2}, RawCase{"One", F64::One, 0x100000000},
        RawCase{"Ten", F64::Ten, 0xA00000000}, RawCase{"Half", F64::Half, 0x80000000},
        RawCase{"Zero", F64::Zero, 0}, RawCase{"PositiveInfinity", F64::PositiveInfinity, INT64_MAX},
        RawCase{"NegativeInfinity", F64::NegativeInfinity, INT64_MIN + 1},
        RawCase{"NaN", F64::NaN, INT64_MIN}, RawCase{"EN1", F64::EN1, 0x1999999A},
        RawCase{"EN2", F64::EN2, 0x28F5C29}, RawCase{"EN3", F64::EN3, 0x418937},
        RawCase{"EN4", F64::EN4, 0x68DB9}, RawCase{"EN5", F64::EN5, 0xA7C6}, RawCase{"EN6", F64::EN6, 0x10C7},
        RawCase{"EN7", F64::EN7, 0x1AD}, RawCase{"EN8", F64::EN8, 0x2B},
        RawCase{"Epsilon", F64::Epsilon, 0x418937}, RawCase{"Pi", F64::Pi, 0x3243F6A88},
        RawCase{"PiOver2", F64::PiOver2, 0x1921FB544}, RawCase{"PiTimes2", F64::PiTimes2, 0x6487ED511},
        RawCase{"PiInv", F64::PiInv, 0x517CC1B7}, RawCase{"PiOver2Inv", F64::PiOver2Inv, 0xA2F9836E},
        RawCase{"Deg2Rad", F64::Deg2Rad, 0x477D1A9}, RawCase{"Rad2Deg", F64::Rad2Deg, 0x394BB834D1},
        RawCase{"LutInterval", F64::LutInterval, 0x1FFFF19349798}),
    [](const auto& info) { return std::string(info.param.name); });

// LUT_SIZE follows from the quarter turn: 0x1921FB544 shifted right by 15 is 205887 entries, so
// the last table index is 205886. Changing PI_OVER_2 or the shift changes the length of the lookup
// tables.
TEST(F64, ConstantsAreThoseOfQ32_32) {
    EXPECT_EQ(F64::ONE, std::int64_t{1} << F64::FRACTIONAL_PLACES);
    EXPECT_EQ(F64::LUT_SIZE, F64::PI_OVER_2 >> 15);
    EXPECT_EQ(F64::PI_TIMES_2, 0x6487ED511);
    EXPECT_EQ(F64::NUM_BITS, 64);
}

// Expected raw results of the arithmetic, each with the operation that gives it.
struct OpCase {
    // The operation runs while the case is being built, so result already holds its outcome and
    // the test body only compares. An operation that trapped here would stop the program before a
    // test had started.
    const char* name;
    F64 result;
    std::int64_t raw;
};

// Kept apart from F64StaticValue so that several instantiations can share one body; their prefixes
// (Division, Saturation and so on) must differ.
class F64Operation : public ::testing::TestWithParam<OpCase> {};

TEST_P(F64Operation, GivesItsRawResult) {
    EXPECT_EQ(GetParam().result.RawValue(), GetParam().raw) << GetParam().name;
}

// A zero divisor gives INT64_MAX whatever the sign of the dividend, zero included. Quotients too
// large for the range stop at MaxValue or MinValue by sign, not at the infinity patterns: 1
// divided by raw 1 would need raw 2^64. Half a raw step rounds away from zero, so raw 1 / 2 is 1
// and raw -1 / 2 is -1.
INSTANTIATE_TEST_SUITE_P(
    Division, F64Operation,
    ::testing::Values(OpCase{"OneTenth", F64(1) / F64(10), 0x1999999A},
                      OpCase{"OneThird", F64(1) / F64(3), 0x55555555},
                      OpCase{"MinusOneThird", F64(-1) / F64(3), -0x55555555},
                      OpCase{"MinusOneByMinusThree", F64(-1) / F64(-3), 0x55555555},
                      OpCase{"FiveByZero", F64(5) / F64(0), INT64_MAX},
                      OpCase{"MinusFiveByZero", F64(-5) / F64(0), INT64_MAX},
                      OpCase{"ZeroByZero", F64(0) / F64(0), INT64_MAX},
                      OpCase{"ZeroDividend", F64(0) / F64(-7), 0},
                      OpCase{"MaxValueByHalf", F64::MaxValue / F64::Half, F64::MaxValue.RawValue()},
                      OpCase{"MaxValueByMinusHalf", F64::MaxValue / -F64::Half, F64::MinValue.RawValue()},
                      OpCase{"HalfRawStepRoundsAwayFromZero", Raw(1) / F64(2), 1},
                      OpCase{"MinusHalfRawStepRoundsAwayFromZero", Raw(-1) / F64(2), -1},
                      OpCase{"ByRawOneIsTheLargestMagnitude", F64(1) / Raw(1), F64::MaxValue.RawValue()},
                      OpCase{"DivisorWithZeroNibbles", F64(3) / F64(16), 0x30000000}),
    [](const auto& info) { return std::string(info.param.name); });

// Two's complement has no positive counterpart of INT64_MIN, so negation and Abs turn the NaN
// pattern into MaxValue, while FastAbs leaves it unchanged and still negative. The patterns next
// to it negate normally: INT64_MIN + 1 becomes INT64_MAX and INT64_MIN + 2 becomes MaxValue.
INSTANTIATE_TEST_SUITE_P(
    SignAndMagnitude, F64Operation,
    ::testing::Values(OpCase{"NegatedNaN", -F64::NaN, F64::MaxValue.RawValue()},
                      OpCase{"AbsNaN", F64::Abs(F64::NaN), F64::MaxValue.RawValue()},
                      OpCase{"NegatedMinValue", -F64::MinValue, F64::MaxValue.RawValue()},
                      OpCase{"NegatedNegativeInfinity", -F64::NegativeInfinity, INT64_MAX},
                      OpCase{"FastAbsNaN", F64::FastAbs(F64::NaN), INT64_MIN},
                      OpCase{"FastAbsNegative", F64::FastAbs(D(-2.5)), D(2.5).RawValue()},
                      OpCase{"AbsNegative", F64::Abs(D(-2.5)), D(2.5).RawValue()}),
    [](const auto& info) { return std::string(info.param.name); });

// The saturating operations stop at different places: OverflowAdd and OverflowSub at INT64_MAX and
// INT64_MIN, which are the positive infinity and NaN patterns, OverflowMul at MaxValue and
// MinValue. The plain operators wrap: 2^20 * 2^20 has raw value 2^72, whose low 64 bits are 0. NaN
// is an ordinary integer to addition, so NaN + 1 is just INT64_MIN + 2^32.
INSTANTIATE_TEST_SUITE_P(
    Saturation, F64Operation,
    ::testing::Values(
        OpCase{"OverflowAddAtTheTop", F64::OverflowAdd(F64::MaxValue, F64::One), INT64_MAX},
        OpCase{"OverflowAddAtTheBottom", F64::OverflowAdd(F64::MinValue, -F64::One), INT64_MIN},
        OpCase{"OverflowAddInRange", F64::OverflowAdd(F64(2), F64(3)), F64(5).RawValue()},
        OpCase{"AddWraps", F64::MaxValue + F64::One, static_cast<std::int64_t>(0x80000000FFFFFFFEu)},
        OpCase{"OverflowSubAtTheTop", F64::OverflowSub(F64::MaxValue, -F64::One), INT64_MAX},
        OpCase{"OverflowSubAtTheBottom", F64::OverflowSub(F64::MinValue, F64::One), INT64_MIN},
        OpCase{"OverflowSubInRange", F64::OverflowSub(F64(2), F64(3)), F64(-1).RawValue()},
        OpCase{"OverflowMulPositive", F64::OverflowMul(F64(1 << 20), F64(1 << 20)), F64::MaxValue.RawValue()},
        OpCase{"OverflowMulNegative", F64::OverflowMul(F64(1 << 20), F64(-(1 << 20))),
               F64::MinValue.RawValue()},
        OpCase{"MulWraps", F64(1 << 20) * F64(1 << 20), 0},
        OpCase{"OverflowMulInRange", F64::OverflowMul(D(-1.5), D(4)), D(-6).RawValue()},
        OpCase{"NaNIsNotPropagated", F64::NaN + F64::One, static_cast<std::int64_t>(0x8000000100000000)}),
    [](const auto& info) { return std::string(info.param.name); });

// Ties go to the even integer, so 2.5 gives 2 and 3.5 gives 4, and one raw step either side of a
// half decides normally. Rounding MaxValue up needs the integer 2^31, which does not fit in the
// signed upper half and wraps to INT64_MIN.
INSTANTIATE_TEST_SUITE_P(
    Rounding, F64Operation,
    ::testing::Values(OpCase{"RoundTwoAndAHalf", F64::Round(D(2.5)), F64(2).RawValue()},
                      OpCase{"RoundThreeAndAHalf", F64::Round(D(3.5)), F64(4).RawValue()},
                      OpCase{"RoundMinusTwoAndAHalf", F64::Round(D(-2.5)), F64(-2).RawValue()},
                      OpCase{"RoundMinusTwoPointFour", F64::Round(D(-2.4)), F64(-2).RawValue()},
                      OpCase{"RoundMinusTwoPointSix", F64::Round(D(-2.6)), F64(-3).RawValue()},
                      OpCase{"RoundJustAboveHalf", F64::Round(Raw(0x80000001)), F64::ONE},
                      OpCase{"RoundJustBelowHalf", F64::Round(Raw(0x7FFFFFFF)), 0},
                      OpCase{"RoundHalfToEvenZero", F64::Round(F64::Half), 0},
                      OpCase{"RoundWrapsAtTheTop", F64::Round(F64::MaxValue), INT64_MIN},
                      OpCase{"FloorMinusHalf", F64::Floor(D(-0.5)), F64(-1).RawValue()},
                      OpCase{"CeilingMinusHalf", F64::Ceiling(D(-0.5)), 0},
                      OpCase{"CeilingOfAnInteger", F64::Ceiling(F64(7)), F64(7).RawValue()},
                      OpCase{"CeilingRawStep", F64::Ceiling(Raw(1)), F64::ONE}),
    [](const auto& info) { return std::string(info.param.name); });

// The root is rounded to the nearest raw step: the root of 2 is 6074000999.95 steps, stored as
// 6074001000 or 0x16A09E668. Raw 1 is 2^-32, whose root 2^-16 is raw 0x10000.
INSTANTIATE_TEST_SUITE_P(SquareRoot, F64Operation,
                         ::testing::Values(OpCase{"Zero", F64::Sqrt(F64::Zero), 0},
                                           OpCase{"One", F64::Sqrt(F64::One), 0x100000000},
                                           OpCase{"Two", F64::Sqrt(F64(2)), 0x16A09E668},
                                           OpCase{"Four", F64::Sqrt(F64(4)), 0x200000000},
                                           OpCase{"Quarter", F64::Sqrt(D(0.25)), 0x80000000},
                                           OpCase{"RawOne", F64::Sqrt(Raw(1)), 0x10000}),
                         [](const auto& info) { return std::string(info.param.name); });

// INT64_MIN % -1 is undefined for built-in integers, because the matching quotient overflows, and
// it traps on common processors; F64 must answer 0 instead. A zero divisor also gives 0 rather
// than a trap. The sign follows the dividend, so -7 % 3 is -1.
INSTANTIATE_TEST_SUITE_P(Remainder, F64Operation,
                         ::testing::Values(OpCase{"MinValueByMinusRawOne", Raw(INT64_MIN) % Raw(-1), 0},
                                           OpCase{"FastModMinValueByMinusRawOne",
                                                  F64::FastMod(Raw(INT64_MIN), Raw(-1)), 0},
                                           OpCase{"ByZero", F64(7) % F64::Zero, 0},
                                           OpCase{"FastModByZero", F64::FastMod(F64(7), F64::Zero), 0},
                                           OpCase{"SignOfTheDividend", F64(-7) % F64(3), F64(-1).RawValue()},
                                           OpCase{"Positive", D(7.5) % F64(2), D(1.5).RawValue()}),
                         [](const auto& info) { return std::string(info.param.name); });

// An integer is placed in the upper 32 bits, so 2^32 loses its only set bit and becomes 0. The
// float 0.1f is 13421773 * 2^-27, which is exactly raw 429496736 (0x199999A0), six steps above
// EN1. A double of -1e-10 is about -0.43 raw steps and truncates to 0, where flooring would give
// -1. A floating-point NaN becomes 0, not the F64 NaN pattern.
INSTANTIATE_TEST_SUITE_P(
    Conversion, F64Operation,
    ::testing::Values(OpCase{"LongKeepsOnlyItsLowHalf", F64(std::int64_t{0x100000000}), 0},
                      OpCase{"Int", F64(-3), -(std::int64_t{3} << 32)},
                      OpCase{"FloatNearestATenth", F64(0.1f), 0x199999A0},
                      OpCase{"DoubleTruncatesTowardsZero", F64(-1e-10), 0},
                      OpCase{"FloatAboveTheRangeSaturates", F64(1e30f), INT64_MAX},
                      OpCase{"FloatBelowTheRangeSaturates", F64(-1e30f), INT64_MIN},
                      OpCase{"FloatNaNGivesZero", F64(std::numeric_limits<float>::quiet_NaN()), 0},
                      OpCase{"DoubleNaNGivesZero", F64(std::numeric_limits<double>::quiet_NaN()), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(F64, SqrtOfANegativeValueThrows) {
    try {
        // A try block is used because EXPECT_THROW checks only the type, and the message is part
        // of what is pinned here.
        F64::Sqrt(-F64::EN8);
        FAIL() << "no exception";
    } catch (const engine::ArgumentOutOfRangeException& e) {
        EXPECT_STREQ(e.what(), "Negative value passed to Sqrt");
    }
    // Raw -1 is the negative value closest to zero, so the check must hold for the sign itself and
    // not for some tolerance.
    EXPECT_THROW(F64::Sqrt(Raw(-1)), engine::ArgumentOutOfRangeException);
}

TEST(F64, SqrtOfTheLargestValuesCompletes) {
    // Above raw 2^62 the first pass leaves a wide remainder; the result still lands near the root.
    for (const F64 x : {F64::MaxValue, F64::PositiveInfinity, Raw(std::int64_t{1} << 62)}) {
        const double root = F64::Sqrt(x).AsDouble();
        // The bound is loose on purpose of the range: the roots lie between 32768 and about 46341,
        // and only closeness, not the nearest raw step, is asked for here.
        EXPECT_NEAR(root, std::sqrt(x.AsDouble()), 1e-3) << x.RawValue();
    }
}

// Conversion to an integer floors instead of truncating, so -0.5 becomes -1 and -2.25 becomes -3,
// unlike a cast from double.
TEST(F64, ConversionsOutOfF64) {
    EXPECT_EQ(static_cast<std::int64_t>(D(-0.5)), -1);
    EXPECT_EQ(D(-0.5).AsLong(), -1);
    EXPECT_EQ(F64::ToInt(D(2.75)), 2);
    EXPECT_EQ(static_cast<int>(D(-2.25)), -3);
    // EN1 is raw 429496730, and floats of that size are 32 apart, so it rounds to 429496736, which
    // is exactly 0.1f * 2^32.
    EXPECT_EQ(static_cast<float>(F64::EN1), 0.1f);
    EXPECT_EQ(F64::ToFloat(D(0.75)), 0.75f);
    EXPECT_EQ(D(-1.25).AsDouble(), -1.25);
    // The raw value is rounded to the nearest float before scaling: 2^24 + 1 raw steps is 2^24.
    EXPECT_EQ(Raw((1 << 24) + 1).AsFloat(), 0x1p-8f);
    EXPECT_EQ(F64::FromFloat(0.1f), F64(0.1f));
}

// Ordering is that of the raw integers, which puts NaN below negative infinity and makes it equal
// to itself, unlike a floating-point NaN. Sorting and lookup by key therefore work with NaN
// present.
TEST(F64, ComparisonOrdersByRawValue) {
    EXPECT_LT(F64::NaN, F64::NegativeInfinity);
    EXPECT_LT(F64::NegativeInfinity, F64::MinValue);
    EXPECT_LT(F64::MaxValue, F64::PositiveInfinity);
    EXPECT_EQ(F64::NaN, F64::NaN);
    EXPECT_TRUE(F64::NaN.Equals(F64::NaN));
    EXPECT_EQ(F64(2).CompareTo(F64(3)), -1);
    EXPECT_EQ(F64(3).CompareTo(F64(3)), 0);
    EXPECT_EQ(F64(4).CompareTo(F64(3)), 1);
    EXPECT_TRUE(F64(2) <= F64(2) && F64(2) >= F64(2) && F64(2) != F64(3) && F64(3) > F64(2));
}

// Only the exact bit patterns count: MaxValue is a single raw step below positive infinity and is
// still finite.
TEST(F64, OnlyTheSpecialPatternsAreRecognised) {
    EXPECT_TRUE(F64::IsNaN(F64::NaN));
    EXPECT_FALSE(F64::IsNaN(F64::NegativeInfinity));
    EXPECT_TRUE(F64::IsInfinity(F64::PositiveInfinity));
    EXPECT_TRUE(F64::IsInfinity(F64::NegativeInfinity));
    EXPECT_FALSE(F64::IsInfinity(F64::MaxValue));
    EXPECT_FALSE(F64::IsInfinity(F64::NaN));
}

// The upper and lower 32 bits are combined: 0x12345678 ^ 0x00000001 is 0x12345679, and -1 has
// halves 0xFFFFFFFF and 0, which read as the int -1.
TEST(F64, HashIsTheXorOfTheTwoHalves) {
    EXPECT_EQ(F64::One.GetHashCode(), 1);
    EXPECT_EQ(Raw(static_cast<std::int64_t>(0x1234567800000001)).GetHashCode(), 0x12345679);
    EXPECT_EQ(F64(-1).GetHashCode(), static_cast<int>(0xFFFFFFFFu ^ 0u));
}

// The chain runs 6, 8, 7, 21, 3 with exact integers at each step, so a wrong operator cannot hide
// behind rounding.
TEST(F64, SignAndCompoundAssignment) {
    EXPECT_EQ(F64::Sign(D(-0.1)), -1);
    EXPECT_EQ(F64::Sign(F64::Zero), 0);
    EXPECT_EQ(F64::Sign(Raw(1)), 1);
    F64 v = F64(6);
    v += F64(2);
    v -= F64(1);
    v *= F64(3);
    v /= F64(7);
    EXPECT_EQ(v, F64(3));
}

// The text comes from the value converted to float, which is why EN1 prints as 0.1 although its
// raw value is slightly above a tenth, and a third stops at seven digits.
TEST(F64, TextIsThatOfTheFloat) {
    EXPECT_EQ(D(1.5).ToString(), "1.5");
    EXPECT_EQ(F64::EN1.ToString(), "0.1");
    EXPECT_EQ((F64(1) / F64(3)).ToString(), "0.3333333");
    EXPECT_EQ(D(-2.5).ToString("F2"), "-2.50");
}

// Smallest authored object with an F64 in it. The same VisitFields serves both reading and
// writing, so the field name has to match the JSON key used below.
struct F64Holder : engine::Authored {
    F64 value;
    void VisitFields(engine::FieldVisitor& v) override { v.Field("value", value); }
};

// The stored integer is the raw value, not a decimal number: -1.5 * 2^32 is -6442450944. Special
// patterns such as NaN therefore go into the data as plain integers.
TEST(F64, AuthoredDataStoresTheRawValue) {
    F64Holder h;
    engine::ReadFields(h, nlohmann::json::parse(R"({"value": {"_serializedValue": -6442450944}})"),
                       "test.json", "");
    EXPECT_EQ(h.value, D(-1.5));
    h.value = F64::NaN;
    EXPECT_EQ(engine::WriteFields(h)["value"]["_serializedValue"].get<std::int64_t>(), INT64_MIN);
}

// ---- randomised checks against 128-bit references

std::int64_t ReferenceMul(std::int64_t x, std::int64_t y) {
    // Widening one operand first makes the multiplication exact; the largest magnitude, INT64_MIN
    // squared, is 2^126 and fits.
    const __int128 p = static_cast<__int128>(x) * y;
    return static_cast<std::int64_t>(p >> 32);  // floor, then modulo 2^64
}

// Divides magnitudes and puts the sign back at the end. For 1 / 3, q is 2^33 / 3 = 2863311530, and
// (q + 1) >> 1 gives 1431655765, which is 0x55555555.
std::int64_t ReferenceDiv(std::int64_t x, std::int64_t y) {
    if (y == 0) return INT64_MAX;
    using U128 = unsigned __int128;
    // Negating in unsigned arithmetic gives 2^63 for INT64_MIN, where signed negation would
    // overflow.
    const std::uint64_t ax = x < 0 ? 0 - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x);
    const std::uint64_t ay = y < 0 ? 0 - static_cast<std::uint64_t>(y) : static_cast<std::uint64_t>(y);
    const bool negative = (x < 0) != (y < 0);
    // Quotient with one extra fractional bit, rounded half away from zero by (q + 1) >> 1.
    const U128 q = (static_cast<U128>(ax) << 33) / ay;
    // A quotient needing more than 64 bits including the extra one is out of range and becomes
    // MinValue or MaxValue.
    if ((q >> 64) != 0) return negative ? INT64_MIN + 2 : INT64_MAX - 1;
    const std::uint64_t rounded = (static_cast<std::uint64_t>(q) + 1) >> 1;
    return static_cast<std::int64_t>(negative ? 0 - rounded : rounded);
}

/// Raw values spread over every magnitude: a random 64-bit pattern shifted right by a random count.
std::int64_t SpreadRaw(std::mt19937_64& rng) {
    const auto bits = static_cast<std::int64_t>(rng());
    // The shift is done on a signed value, so negative patterns stay negative while they shrink.
    // Unshifted draws would nearly always be huge and leave small operands untested.
    return bits >> (rng() % 64);
}

TEST(F64, MultiplicationMatchesThe128BitProduct) {
    std::mt19937_64 rng(20240601);
    for (int i = 0; i < 200000; ++i) {
        const std::int64_t x = SpreadRaw(rng), y = SpreadRaw(rng);
        ASSERT_EQ((Raw(x) * Raw(y)).RawValue(), ReferenceMul(x, y)) << x << " * " << y;
    }
    // FastMul has to agree with the same reference at the extremes, where the product wraps:
    // INT64_MIN squared is 2^126, shifted to 2^94, and its low 64 bits are 0.
    for (const std::int64_t x :
         {INT64_MIN, INT64_MAX, std::int64_t{-1}, std::int64_t{0}, F64::ONE, -F64::ONE})
        for (const std::int64_t y : {INT64_MIN, INT64_MAX, std::int64_t{-1}, std::int64_t{1}, -F64::ONE})
            EXPECT_EQ(F64::FastMul(Raw(x), Raw(y)).RawValue(), ReferenceMul(x, y)) << x << " * " << y;
}

// The product of raw -1 and a half is -2^31 before the shift, and shifting right by 32 floors it
// to -1; the positive counterpart becomes 0.
TEST(F64, ProductBelowTheRawStepRoundsTowardsMinusInfinity) {
    EXPECT_EQ((Raw(-1) * F64::Half).RawValue(), -1);
    EXPECT_EQ((Raw(1) * F64::Half).RawValue(), 0);
}

TEST(F64, OverflowMulSaturatesExactlyWhenTheProductLeavesTheRange) {
    std::mt19937_64 rng(7);
    int saturated = 0;
    for (int i = 0; i < 200000; ++i) {
        const std::int64_t x = SpreadRaw(rng), y = SpreadRaw(rng);
        // Kept in 128 bits after the shift, so that leaving the 64-bit range can still be seen;
        // narrowing here would hide the wrap.
        const __int128 exact = (static_cast<__int128>(x) * y) >> 32;
        const std::int64_t got = F64::OverflowMul(Raw(x), Raw(y)).RawValue();
        // The limit is the full integer range, not MaxValue: an exact result of INT64_MAX is
        // returned as it is.
        if (exact > INT64_MAX) {
            ASSERT_EQ(got, F64::MaxValue.RawValue()) << x << " * " << y;
            ++saturated;
        } else if (exact < INT64_MIN) {
            ASSERT_EQ(got, F64::MinValue.RawValue()) << x << " * " << y;
            ++saturated;
        } else {
            ASSERT_EQ(got, static_cast<std::int64_t>(exact)) << x << " * " << y;
        }
    }
    EXPECT_GT(saturated, 1000);  // the sample reaches both sides of the range
}

// Two separately written references are used, so a mistake shared by the operator and one of them
// still shows against the other. Small draws shift down to 0, so zero divisors occur too.
TEST(F64, DivisionMatchesThe128BitQuotientAndTheLongHandDefinition) {
    std::mt19937_64 rng(1234567);
    for (int i = 0; i < 200000; ++i) {
        const std::int64_t x = SpreadRaw(rng), y = SpreadRaw(rng);
        const std::int64_t q = (Raw(x) / Raw(y)).RawValue();
        ASSERT_EQ(q, ReferenceDiv(x, y)) << x << " / " << y;
        ASSERT_EQ(q, f64_detail::DivideLongHand(x, y)) << x << " / " << y;
    }
    // Quotients right at the saturation edge and at the lost carry of the rounding.
    // (|x| * 2^33 / |y| crosses 2^64 at |x| = |y| * 2^31, built with wrapping arithmetic.)
    const auto wrap = [](std::uint64_t u) { return static_cast<std::int64_t>(u); };
    for (const std::uint64_t y : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3},
                                  std::uint64_t{0xFFFFFFFF}, std::uint64_t{0x100000000}}) {
        // For y = 1 the edge is 2^31: that dividend gives q = 2^64 and saturates, while 2^31 - 1
        // stays in range. For y = 2^32 the edge is 2^63, which wrap turns into INT64_MIN.
        const std::uint64_t edge = y << 31;
        for (const std::int64_t x :
             {wrap(edge), wrap(edge - 1), wrap(edge + 1), wrap(0 - edge), wrap(1 - edge)}) {
            EXPECT_EQ((Raw(x) / Raw(wrap(y))).RawValue(), f64_detail::DivideLongHand(x, wrap(y)))
                << x << " / " << y;
            EXPECT_EQ((Raw(x) / Raw(wrap(y))).RawValue(), ReferenceDiv(x, wrap(y))) << x << " / " << y;
        }
    }
    // Covers operands whose magnitude, 2^63, has no positive signed form, on either side of the
    // division.
    for (const std::int64_t x : {INT64_MIN, INT64_MAX, std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}})
        for (const std::int64_t y :
             {INT64_MIN, INT64_MAX, std::int64_t{-1}, std::int64_t{1}, std::int64_t{16}})
            EXPECT_EQ((Raw(x) / Raw(y)).RawValue(), ReferenceDiv(x, y)) << x << " / " << y;
}

}  // namespace
