/*
 * Pins the observable results of the two-component fixed-point vector: its constants, geometry,
 * conversions, text and hash. Expected values are compared exactly wherever the arithmetic comes
 * out exact, and through Near with a small tolerance where a root, a reciprocal or an arc function
 * brings in rounding. The tests share no state, so they can run in any order. A seeded random loop
 * then ties the by-reference overloads to the by-value overloads and operators, so behaviour
 * pinned for one form carries over to the other.
 */
#include "math/f64_vec2.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/exception.h"
#include "math/f64_vec3.h"
#include "math/support/f64_test_support.h"

namespace {

using f64_test::D;
using f64_test::Near;
using f64_test::Raw;
using f64_test::V2;

TEST(F64Vec2, ConstantsAndConstruction) {
    EXPECT_EQ(F64Vec2::zero, V2(0, 0));
    EXPECT_EQ(F64Vec2::one, V2(1, 1));
    EXPECT_EQ(F64Vec2::right, V2(1, 0));
    EXPECT_EQ(F64Vec2::left, V2(-1, 0));
    EXPECT_EQ(F64Vec2::up, V2(0, 1));
    EXPECT_EQ(F64Vec2::down, V2(0, -1));
    EXPECT_EQ(F64Vec2(D(2.5)), V2(2.5, 2.5));
    F64Vec2 v;
    v.Set(F64(3), F64(-4));
    // Scale works in place and per component: (3 * 2, -4 * 0.5) = (6, -2).
    v.Scale(V2(2, 0.5));
    EXPECT_EQ(v, V2(6, -2));
}

// A zero vector has no direction and a length that cannot be divided by, so each way of
// normalising it must give zero back instead of failing.
TEST(F64Vec2, ZeroNormalisesToZero) {
    EXPECT_EQ(F64Vec2::Normalize(F64Vec2::zero), F64Vec2::zero);
    EXPECT_EQ(F64Vec2::zero.normalized(), F64Vec2::zero);
    EXPECT_EQ(F64Vec2::ClampMagnitude(F64Vec2::zero, F64(5)), F64Vec2::zero);
    F64Vec2 z = F64Vec2::zero;
    z.Normalize();
    EXPECT_EQ(z, F64Vec2::zero);
}

TEST(F64Vec2, NormalisationGivesUnitLength) {
    const F64Vec2 n = V2(3, -4).normalized();
    EXPECT_TRUE(Near(n.x, 0.6, 1e-9));
    EXPECT_TRUE(Near(n.y, -0.8, 1e-9));
    EXPECT_TRUE(Near(n.magnitude(), 1.0, 1e-9));
}

TEST(F64Vec2, ClampMagnitudeOnlyShortensLongVectors) {
    // A vector within the limit comes back unchanged, bit for bit, rather than lengthened to it.
    EXPECT_EQ(F64Vec2::ClampMagnitude(V2(3, 4), F64(10)), V2(3, 4));
    // The limit equals the length of (3, 4) here, and the comparison is exact, so a vector right
    // at the limit must not pick up rounding from being rescaled.
    EXPECT_EQ(F64Vec2::ClampMagnitude(V2(3, 4), F64(5)), V2(3, 4));
    // The length is 50, so both components shrink by 10 / 50 to (6, 8); the scaling rounds, hence
    // the tolerance.
    const F64Vec2 c = F64Vec2::ClampMagnitude(V2(30, 40), F64(10));
    EXPECT_TRUE(Near(c.x, 6.0, 1e-8));
    EXPECT_TRUE(Near(c.y, 8.0, 1e-8));
}

TEST(F64Vec2, MoveTowards) {
    const F64Vec2 a = V2(1, 1), b = V2(4, 5);  // 5 apart
    // A step as long as the gap, or longer, must land on the target's own bits, without overshoot
    // or rounding. The call from b to b covers a gap of zero, where no direction exists to step
    // along.
    EXPECT_EQ(F64Vec2::MoveTowards(a, b, F64(5)), b);
    EXPECT_EQ(F64Vec2::MoveTowards(a, b, F64(9)), b);
    EXPECT_EQ(F64Vec2::MoveTowards(b, b, F64::Zero), b);
    // The direction from a to b is (3, 4) / 5 = (0.6, 0.8), so one unit leads to (1.6, 1.8).
    const F64Vec2 step = F64Vec2::MoveTowards(a, b, F64(1));
    EXPECT_TRUE(Near(step.x, 1.6, 1e-8));
    EXPECT_TRUE(Near(step.y, 1.8, 1e-8));
    // A negative step is not clamped to zero: it walks the same line backwards, to (1 - 0.6, 1 -
    // 0.8).
    const F64Vec2 away = F64Vec2::MoveTowards(a, b, F64(-1));
    EXPECT_TRUE(Near(away.x, 0.4, 1e-8));
    EXPECT_TRUE(Near(away.y, 0.2, 1e-8));
}

TEST(F64Vec2, LerpClampsAndLerpUnclampedDoesNot) {
    const F64Vec2 a = V2(1, 2), b = V2(3, -2);
    EXPECT_EQ(F64Vec2::Lerp(a, b, F64(2)), b);
    EXPECT_EQ(F64Vec2::Lerp(a, b, F64(-1)), a);
    // b - a is (2, -4), so an amount of 2 gives (1 + 4, 2 - 8) = (5, -6), past b.
    EXPECT_EQ(F64Vec2::LerpUnclamped(a, b, F64(2)), V2(5, -6));
    EXPECT_EQ(F64Vec2::Lerp(a, b, F64::Half), V2(2, 0));
}

TEST(F64Vec2, ReflectWorksInSinglePrecision) {
    EXPECT_EQ(F64Vec2::Reflect(V2(1, -1), V2(0, 1)), V2(1, 1));
    // A float near one million has steps of 1/16, so this value becomes 1000000.125 on the way
    // through. The vector is perpendicular to the normal, so reflection itself leaves x alone and
    // the difference comes from the conversion.
    const F64 precise = D(1000000.123456);
    const F64Vec2 r = F64Vec2::Reflect(F64Vec2(precise, F64::Zero), F64Vec2::up);
    EXPECT_NE(r.x, precise);
    EXPECT_EQ(r.x, F64(precise.AsFloat()));
}

TEST(F64Vec2, AngleAndLengths) {
    EXPECT_TRUE(Near(F64Vec2::Angle(F64Vec2::right, F64Vec2::up), 90.0, 1e-3));
    EXPECT_TRUE(Near(F64Vec2::Angle(V2(2, 0), V2(-3, 0)), 180.0, 1e-3));
    EXPECT_EQ(F64Vec2::Dot(V2(1, 2), V2(3, -4)), F64(-5));
    // Between two vectors, * is the dot product, 3 - 8 = -5, whereas / divides component by
    // component.
    EXPECT_EQ(V2(1, 2) * V2(3, -4), F64(-5));
    EXPECT_EQ(F64Vec2::DistanceSquared(V2(1, 1), V2(4, 5)), F64(25));
    EXPECT_EQ(F64Vec2::Distance(V2(1, 1), V2(4, 5)), F64(5));
    EXPECT_EQ(V2(3, 4).sqrMagnitude(), F64(25));
    EXPECT_EQ(V2(3, 4).LengthSquared(), F64(25));
    EXPECT_EQ(V2(3, 4).magnitude(), F64(5));
}

TEST(F64Vec2, LengthsBeyondTheRangeWrapAndThrow) {
    const F64Vec2 far = V2(40000, 40000);  // squared length 3.2e9 wraps negative
    // 3.2e9 exceeds the signed 32-bit integer part, and 3.2e9 - 2^32 is about -1.09e9. The squared
    // length returns that silently; the functions that need its square root throw instead, so a
    // caller comparing squared lengths gets no warning.
    EXPECT_LT(far.sqrMagnitude(), F64::Zero);
    EXPECT_THROW(far.magnitude(), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(far.normalized(), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(F64Vec2::Distance(far, F64Vec2::zero), engine::ArgumentOutOfRangeException);
}

TEST(F64Vec2, ScalarDivisionGoesThroughTheReciprocal) {
    // 2 * round(1/3) is one raw step below the correctly rounded 2/3.
    EXPECT_EQ((V2(2, 2) / F64(3)).x.RawValue(), 0xAAAAAAAA);
    // Scalar division rounds once, while the vector form rounds 1/3 down to 0x55555555 and then
    // doubles that error. Switching the vector operator to direct division would change results in
    // the last bit.
    EXPECT_EQ((F64(2) / F64(3)).RawValue(), 0xAAAAAAAB);
    EXPECT_EQ(V2(6, -9) / V2(2, 3), V2(3, -3));
}

TEST(F64Vec2, ArithmeticWrapsAndNeverSaturates) {
    const F64Vec2 top(F64::MaxValue, F64::Zero);
    EXPECT_LT((top + F64Vec2::right).x, F64::Zero);
}

TEST(F64Vec2, HashIsTheIntegerPartOfTheSum) {
    // The components are added before the fraction is dropped: 1.25 gives 1, whereas dropping each
    // fraction first would give 0. The second case shows rounding downwards, since -0.5 gives -1
    // and not 0.
    EXPECT_EQ(V2(0.5, 0.75).GetHashCode(), 1);
    EXPECT_EQ(V2(-0.5, 0).GetHashCode(), -1);
}

TEST(F64Vec2, TextAndEquality) {
    EXPECT_EQ(V2(1, 2.5).ToString(), "(1.0, 2.5)");
    // Text carries one decimal, with ties going away from zero: -0.25 becomes -0.3.
    EXPECT_EQ(V2(-0.25, 0).ToString(), "(-0.3, 0.0)");
    // b is one raw step, 2^-32, above a in x. One decimal cannot show that, but equality compares
    // exactly, so equal text does not imply equal vectors.
    const F64Vec2 a = V2(1, 2), b(F64(1) + Raw(1), F64(2));
    EXPECT_EQ(a.ToString(), b.ToString());
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.Equals(b));
    EXPECT_TRUE(a.Equals(V2(1, 2)));
}

TEST(F64Vec2, Conversions) {
    const engine::Vector2 f = static_cast<engine::Vector2>(V2(0.5, -2));
    EXPECT_EQ(f.x, 0.5f);
    EXPECT_EQ(f.y, -2.0f);
    // Both sides start from the float 0.1f, whose value differs from the double 0.1, so the
    // conversion must keep the float's exact value.
    EXPECT_EQ(F64Vec2(engine::Vector2(0.1f, 3.0f)), F64Vec2(F64(0.1f), F64(3)));
    const F64Vec3 v3 = V2(1, 2).ToF64Vec3();
    EXPECT_EQ(v3, F64Vec3(1, 2, 0));
    const F64Vec3 implicit = V2(1, 2);
    EXPECT_EQ(implicit, v3);
}

// Every by-reference form writes the same bits as its by-value form.
TEST(F64Vec2, ReferenceFormsGiveTheSameBits) {
    // The fixed seed repeats the same 200 rounds on each run, so a failure can be reproduced.
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> coord(-100.0, 100.0);
    for (int i = 0; i < 200; ++i) {
        const F64Vec2 a = V2(coord(rng), coord(rng)), b = V2(coord(rng), coord(rng));
        const F64Vec2 c = V2(coord(rng), coord(rng)), d = V2(coord(rng), coord(rng));
        // The amount lies in [-2, 2), so the interpolations are compared outside 0 to 1 as well.
        const F64 s = D(coord(rng) / 50.0);
        // r and f are reused from call to call, so a form that left a component unwritten would
        // show the previous result and fail.
        F64Vec2 r;
        F64 f;
        F64Vec2::Add(a, b, r);
        EXPECT_EQ(r, F64Vec2::Add(a, b));
        EXPECT_EQ(r, a + b);
        F64Vec2::Subtract(a, b, r);
        EXPECT_EQ(r, F64Vec2::Subtract(a, b));
        EXPECT_EQ(r, a - b);
        F64Vec2::Multiply(a, b, r);
        EXPECT_EQ(r, F64Vec2::Multiply(a, b));
        EXPECT_EQ(r, F64Vec2::Scale(a, b));
        F64Vec2::Multiply(a, s, r);
        EXPECT_EQ(r, F64Vec2::Multiply(a, s));
        EXPECT_EQ(r, a * s);
        EXPECT_EQ(r, s * a);
        F64Vec2::Divide(a, b, r);
        EXPECT_EQ(r, F64Vec2::Divide(a, b));
        F64Vec2::Divide(a, s, r);
        EXPECT_EQ(r, F64Vec2::Divide(a, s));
        EXPECT_EQ(r, a / s);
        F64Vec2::Negate(a, r);
        EXPECT_EQ(r, -a);
        F64Vec2::Min(a, b, r);
        EXPECT_EQ(r, F64Vec2::Min(a, b));
        F64Vec2::Max(a, b, r);
        EXPECT_EQ(r, F64Vec2::Max(a, b));
        // Clamp needs a lower bound not above the upper one; taking Min and Max of b and c orders
        // them in each component.
        F64Vec2::Clamp(a, F64Vec2::Min(b, c), F64Vec2::Max(b, c), r);
        EXPECT_EQ(r, F64Vec2::Clamp(a, F64Vec2::Min(b, c), F64Vec2::Max(b, c)));
        F64Vec2::LerpUnclamped(a, b, s, r);
        EXPECT_EQ(r, F64Vec2::LerpUnclamped(a, b, s));
        F64Vec2::SmoothStep(a, b, s, r);
        EXPECT_EQ(r, F64Vec2::SmoothStep(a, b, s));
        F64Vec2::Barycentric(a, b, c, s, s, r);
        EXPECT_EQ(r, F64Vec2::Barycentric(a, b, c, s, s));
        F64Vec2::CatmullRom(a, b, c, d, s, r);
        EXPECT_EQ(r, F64Vec2::CatmullRom(a, b, c, d, s));
        F64Vec2::Hermite(a, b, c, d, s, r);
        EXPECT_EQ(r, F64Vec2::Hermite(a, b, c, d, s));
        F64Vec2::Normalize(a, r);
        EXPECT_EQ(r, F64Vec2::Normalize(a));
        EXPECT_EQ(r, a.normalized());
        F64Vec2::Reflect(a, b, r);
        EXPECT_EQ(r, F64Vec2::Reflect(a, b));
        F64Vec2::Dot(a, b, f);
        EXPECT_EQ(f, F64Vec2::Dot(a, b));
        F64Vec2::DistanceSquared(a, b, f);
        EXPECT_EQ(f, F64Vec2::DistanceSquared(a, b));
        F64Vec2::Distance(a, b, f);
        EXPECT_EQ(f, F64Vec2::Distance(a, b));
    }
}

TEST(F64Vec2, InterpolationFamiliesArePerComponent) {
    // x and y run over different ranges, so mixing up the components would change the result.
    const F64Vec2 a = V2(0, 10), b = V2(1, 20), c = V2(2, 30), d = V2(3, 40);
    const F64 t = D(0.3);
    const F64Vec2 cr = F64Vec2::CatmullRom(a, b, c, d, t);
    EXPECT_EQ(cr.x, FPMath::CatmullRom(a.x, b.x, c.x, d.x, t));
    EXPECT_EQ(cr.y, FPMath::CatmullRom(a.y, b.y, c.y, d.y, t));
    // The end tangent of 1 lifts the midpoint: 10 + 0.375 * 10 + 1.125 = 14.875.
    EXPECT_EQ(F64Vec2::SmoothStep(a, b, F64::Half), V2(0.375, 14.875));
    // a + 0.5 * (b - a) + 0 * (c - a) = (0.5, 15): the weights belong to b and c, and a takes the
    // rest.
    EXPECT_EQ(F64Vec2::Barycentric(a, b, c, F64::Half, F64::Zero), V2(0.5, 15));
}

}  // namespace
