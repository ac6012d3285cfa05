/*
 * Checks the scalar helpers over F64: clamping, interpolation, angle arithmetic, stepping and
 * rounding. Cases with an exact answer sit in one table that feeds a single parameterised test,
 * while the trigonometric functions are compared with the F64 functions they forward to. The
 * Hermite curve is also measured against its polynomial in doubles, with a tolerance for rounding.
 * The remaining tests cover the absolute value of a matrix and the power and range helpers.
 */
#include "math/fp_math.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/exception.h"
#include "math/f64_matrix.h"
#include "math/support/f64_test_support.h"

namespace {

using f64_test::D;
using f64_test::Near;
using f64_test::Raw;

// One row of the table. The name also becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores. The result is computed while the table is built, before
// the test body runs.
struct HelperCase {
    const char* name;
    F64 result;
    F64 expected;
};

class FPMathHelper : public ::testing::TestWithParam<HelperCase> {};

// Compares for equality without a tolerance, so a row belongs here only if its answer is exact in
// F64.
TEST_P(FPMathHelper, GivesItsExactResult) {
    EXPECT_EQ(GetParam().result, GetParam().expected) << GetParam().name;
}

// With crossed bounds Clamp gives the lower one. SmoothStep at one half gives 0.375, not 0.5, as
// its end tangent of 1 takes off 0.125. Repeat(-1, 360) adds a full turn to reach 359. DeltaAngle
// takes the short way: 350 to 10 is 20, 10 to 350 is 340 - 360 = -20, and exactly 180 stays
// positive. LerpAngle adds half of that 20 to 350 and returns 360 unwrapped, whereas
// MoveTowardsAngle returns the target as given once it is within reach.
INSTANTIATE_TEST_SUITE_P(
    FPMath, FPMathHelper,
    ::testing::Values(
        HelperCase{"ClampMinWinsOverMax", FPMath::Clamp(F64(5), F64(3), F64(1)), F64(3)},
        HelperCase{"ClampInside", FPMath::Clamp(F64(2), F64(1), F64(3)), F64(2)},
        HelperCase{"Clamp01Negative", FPMath::Clamp01(D(-0.5)), F64(0)},
        HelperCase{"Clamp01Above", FPMath::Clamp01(F64(7)), F64(1)},
        HelperCase{"LerpIsNotClamped", FPMath::Lerp(F64(0), F64(10), F64(2)), F64(20)},
        HelperCase{"MaxOfThree", FPMath::Max(F64(1), F64(5), F64(3)), F64(5)},
        HelperCase{"MinOfTwo", FPMath::Min(F64(-1), F64(5)), F64(-1)},
        HelperCase{"SmoothStepHalfway", FPMath::SmoothStep(F64(0), F64(1), F64::Half), D(0.375)},
        HelperCase{"SmoothStepClampsTheAmount", FPMath::SmoothStep(F64(0), F64(1), F64(2)), F64(1)},
        HelperCase{"HermiteHalfway", FPMath::Hermite(F64(0), F64(0), F64(1), F64(0), F64::Half), F64::Half},
        HelperCase{"HermiteAtOneRawStepBelowOne",
                   FPMath::Hermite(F64(0), F64(0), F64(4), F64(0), F64::One - Raw(1)), F64(4)},
        HelperCase{"HermiteAtZero", FPMath::Hermite(F64(7), F64(3), F64(4), F64(2), F64::Zero), F64(7)},
        HelperCase{"CatmullRomHalfway", FPMath::CatmullRom(F64(0), F64(1), F64(2), F64(3), F64::Half),
                   D(1.5)},
        HelperCase{"CatmullRomAtItsEnds", FPMath::CatmullRom(F64(5), F64(1), F64(2), F64(-3), F64::Zero),
                   F64(1)},
        HelperCase{"Barycentric", FPMath::Barycentric(F64(1), F64(3), F64(5), F64::Half, D(0.25)), F64(3)},
        HelperCase{"RepeatNegative", FPMath::Repeat(F64(-1), F64(360)), F64(359)},
        HelperCase{"RepeatByZeroTakesTheDivisionResult", FPMath::Repeat(F64(5), F64(0)), F64(5)},
        HelperCase{"DeltaAngleForwards", FPMath::DeltaAngle(F64(350), F64(10)), F64(20)},
        HelperCase{"DeltaAngleBackwards", FPMath::DeltaAngle(F64(10), F64(350)), F64(-20)},
        HelperCase{"DeltaAngleHalfTurnStaysPositive", FPMath::DeltaAngle(F64(0), F64(180)), F64(180)},
        HelperCase{"LerpAngleAcrossZero", FPMath::LerpAngle(F64(350), F64(10), F64::Half), F64(360)},
        HelperCase{"MoveTowardsStep", FPMath::MoveTowards(F64(0), F64(10), F64(3)), F64(3)},
        HelperCase{"MoveTowardsArrives", FPMath::MoveTowards(F64(0), F64(2), F64(3)), F64(2)},
        HelperCase{"MoveTowardsDown", FPMath::MoveTowards(F64(0), F64(-10), F64(3)), F64(-3)},
        HelperCase{"MoveTowardsAngleArrives", FPMath::MoveTowardsAngle(F64(350), F64(10), F64(30)), F64(10)},
        HelperCase{"MoveTowardsAngleSteps", FPMath::MoveTowardsAngle(F64(350), F64(10), F64(5)), F64(355)},
        HelperCase{"Distance", FPMath::Distance(F64(-2), F64(3)), F64(5)},
        HelperCase{"CeilForwardsToCeiling", FPMath::Ceil(D(-0.5)), F64(0)},
        HelperCase{"Floor", FPMath::Floor(D(-0.5)), F64(-1)},
        HelperCase{"RoundTiesToEven", FPMath::Round(D(2.5)), F64(2)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FPMath, ConstantsAreThoseOfF64) {
    EXPECT_EQ(FPMath::Pi, F64::Pi);
    EXPECT_EQ(FPMath::PiOver2, F64::PiOver2);
    EXPECT_EQ(FPMath::Epsilon, F64::Epsilon);
    EXPECT_EQ(FPMath::Deg2Rad, F64::Deg2Rad);
    EXPECT_EQ(FPMath::Rad2Deg, F64::Rad2Deg);
}

TEST(FPMath, ForwardsToTheF64Functions) {
    // 0.7 lies within -1 to 1, so the same value is valid for the arcsine and arccosine too.
    const F64 x = D(0.7);
    EXPECT_EQ(FPMath::Sin(x), F64::Sin(x));
    EXPECT_EQ(FPMath::Cos(x), F64::Cos(x));
    EXPECT_EQ(FPMath::Tan(x), F64::Tan(x));
    EXPECT_EQ(FPMath::Asin(x), F64::Asin(x));
    EXPECT_EQ(FPMath::Acos(x), F64::Acos(x));
    EXPECT_EQ(FPMath::Atan(x), F64::Atan(x));
    // The arguments differ in size and sign, so passing them on in swapped order would give
    // another angle.
    EXPECT_EQ(FPMath::Atan2(x, F64(-2)), F64::Atan2(x, F64(-2)));
    EXPECT_EQ(FPMath::Sqrt(x), F64::Sqrt(x));
    EXPECT_EQ(FPMath::Abs(-x), x);
    EXPECT_EQ(FPMath::Sign(-x), -1);
    // The wrapper neither catches nor pre-checks: a negative root fails with the exception of the
    // F64 function.
    EXPECT_THROW(FPMath::Sqrt(-x), engine::ArgumentOutOfRangeException);
}

TEST(FPMath, HermiteFollowsTheCubic) {
    // h(t) = (2t^3 - 3t^2 + 1) p0 + (t^3 - 2t^2 + t) m0 + (-2t^3 + 3t^2) p1 + (t^3 - t^2) m1
    const double p0 = 1.0, m0 = -2.0, p1 = 4.0, m1 = 0.5;
    // Ten interior points from 0.05 to 0.95; the ends have cases of their own in the table above.
    for (double t = 0.05; t < 1.0; t += 0.1) {
        const double t2 = t * t, t3 = t2 * t;
        const double expected =
            (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * m1;
        EXPECT_TRUE(Near(FPMath::Hermite(D(p0), D(m0), D(p1), D(m1), D(t)), expected, 1e-8)) << t;
    }
}

TEST(FPMath, AbsoluteTakesEveryElement) {
    // The last element is NaN, whose absolute value is MaxValue, so a NaN does not survive this
    // call and cannot be detected afterwards.
    const F64Matrix m(F64(-1), F64(2), F64(-3), F64(4), F64(-5), F64(6), F64(-7), F64(8), F64::NaN);
    F64Matrix a;
    FPMath::Absolute(m, a);
    EXPECT_EQ(a, F64Matrix(F64(1), F64(2), F64(3), F64(4), F64(5), F64(6), F64(7), F64(8), F64::MaxValue));
}

TEST(NumberExt, F64Forms) {
    EXPECT_EQ(NumberExt::Squared(F64(-3)), F64(9));
    // The sign of the input is kept, as in x * |x|: -3 gives -9, while 1.5 gives 2.25. Squared is
    // the one that drops the sign.
    EXPECT_EQ(NumberExt::AbsSquared(F64(-3)), F64(-9));
    EXPECT_EQ(NumberExt::AbsSquared(D(1.5)), D(2.25));
    EXPECT_EQ(NumberExt::Cubed(F64(-2)), F64(-8));
    // The range includes its lower bound and excludes its upper one: 5 is between 5 and 10, but 10
    // is not.
    EXPECT_TRUE(NumberExt::IsBetween(F64(5), F64(5), F64(10)));
    EXPECT_FALSE(NumberExt::IsBetween(F64(10), F64(5), F64(10)));
    EXPECT_TRUE(NumberExt::IsBetween(F64(-1), F64(-5), F64(10)));
    // The products wrap like every F64 product.
    EXPECT_EQ(NumberExt::Squared(F64(1 << 16)), F64::Zero);
}

}  // namespace
