/*
 * Pins the three-component fixed-point vector in the same manner: exact comparison where results
 * are exact, a tolerance where roots or arc functions round. Several cases mark where it departs
 * from F64Vec2, namely an unclamped Lerp and a scalar division that rounds each component once.
 * Others cover in-place mutators, implicit conversions to floats and to two components, and
 * lengths that overflow. The closing loop checks the by-reference forms against the operators and
 * by-value forms on seeded random input.
 */
#include "math/f64_vec3.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/exception.h"
#include "math/support/f64_test_support.h"

namespace {

using f64_test::D;
using f64_test::Near;
using f64_test::Raw;
using f64_test::V3;

TEST(F64Vec3, ConstantsAndConstruction) {
    EXPECT_EQ(F64Vec3::zero, V3(0, 0, 0));
    EXPECT_EQ(F64Vec3::one, V3(1, 1, 1));
    EXPECT_EQ(F64Vec3::left, V3(-1, 0, 0));
    EXPECT_EQ(F64Vec3::right, V3(1, 0, 0));
    EXPECT_EQ(F64Vec3::up, V3(0, 1, 0));
    EXPECT_EQ(F64Vec3::down, V3(0, -1, 0));
    EXPECT_EQ(F64Vec3::back, V3(0, 0, -1));
    EXPECT_EQ(F64Vec3::forward, V3(0, 0, 1));
    EXPECT_EQ(F64Vec3::MinValue, F64Vec3(F64::MinValue, F64::MinValue, F64::MinValue));
    EXPECT_EQ(F64Vec3::MaxValue.z, F64::MaxValue);
    // Plain integers stand for whole numbers here, not raw values; the single-argument form below
    // fills the three components alike.
    EXPECT_EQ(F64Vec3(2, -3, 0), V3(2, -3, 0));
    EXPECT_EQ(F64Vec3(D(1.5)), V3(1.5, 1.5, 1.5));
}

TEST(F64Vec3, Mutators) {
    F64Vec3 v = V3(1, 2, 3);
    v.Scale(V3(2, 0.5, -1));
    EXPECT_EQ(v, V3(2, 1, -3));
    v.Negate();
    EXPECT_EQ(v, V3(-2, -1, 3));
    F64Vec3 w = V3(9, 9, 9);
    // The steps build on one another: after the swap v holds the nines and w the negated vector,
    // and the remaining lines rely on that.
    F64Vec3::Swap(v, w);
    EXPECT_EQ(v, V3(9, 9, 9));
    EXPECT_EQ(w, V3(-2, -1, 3));
    w.MakeZero();
    EXPECT_EQ(w, F64Vec3::zero);
    // (0, 3, 4) has length 5, so normalising in place gives (0, 0.6, 0.8).
    v.Set(F64(0), F64(3), F64(4));
    v.Normalize();
    EXPECT_TRUE(Near(v, 0, 0.6, 0.8, 1e-9));
}

TEST(F64Vec3, ZeroTests) {
    EXPECT_TRUE(F64Vec3::zero.IsZero());
    // The smallest component squares to 0 raw, so the squared length is exactly zero.
    EXPECT_TRUE(F64Vec3(Raw(1), F64::Zero, F64::Zero).IsZero());
    // Raw 0x10000 is 2^-16, whose square is 2^-32, the smallest step above zero; from here on the
    // squared length no longer vanishes.
    EXPECT_FALSE(F64Vec3(Raw(0x10000), F64::Zero, F64::Zero).IsZero());
    // The limit for nearly zero lies between lengths 0.03 and 0.04, that is, between squared
    // lengths 0.0009 and 0.0016.
    EXPECT_TRUE(V3(0.03, 0, 0).IsNearlyZero());
    EXPECT_FALSE(V3(0.04, 0, 0).IsNearlyZero());
}

TEST(F64Vec3, CrossProduct) {
    EXPECT_EQ(F64Vec3::Cross(F64Vec3::right, F64Vec3::up), F64Vec3::forward);
    EXPECT_EQ(F64Vec3::right % F64Vec3::up, F64Vec3::forward);
    // Swapping the operands flips the sign, so the order in a % b matters.
    EXPECT_EQ(F64Vec3::up % F64Vec3::right, F64Vec3::back);
    // (2 * 6 - 3 * 5, 3 * 4 - 1 * 6, 1 * 5 - 2 * 4) = (-3, 6, -3).
    EXPECT_EQ(V3(1, 2, 3) % V3(4, 5, 6), V3(-3, 6, -3));
}

TEST(F64Vec3, LerpIsNotClamped) {
    const F64Vec3 a = V3(1, 2, 3), b = V3(2, 0, -1);
    // b - a is (1, -2, -4); twice that added to a gives (3, -2, -5), beyond b. F64Vec2::Lerp would
    // stop at b, so code moved between the two types behaves differently for amounts outside 0 to
    // 1.
    EXPECT_EQ(F64Vec3::Lerp(a, b, F64(2)), V3(3, -2, -5));
    EXPECT_EQ(F64Vec3::Lerp(a, b, F64::Zero), a);
}

TEST(F64Vec3, ScalarDivisionDividesEachComponent) {
    // Correctly rounded 2/3 in each component, one raw step above the reciprocal form of F64Vec2.
    const F64Vec3 q = V3(2, 2, 2) / F64(3);
    EXPECT_EQ(q.x.RawValue(), 0xAAAAAAAB);
    EXPECT_EQ(q.z.RawValue(), 0xAAAAAAAB);
    // The same quotient through F64Vec2 is 0xAAAAAAAA. Code that mixes both types must not expect
    // identical bits after a scalar division.
    EXPECT_EQ((F64Vec2(F64(2), F64(2)) / F64(3)).x.RawValue() + 1, q.y.RawValue());
}

TEST(F64Vec3, MinMaxTakeTheSecondOnTies) {
    const F64Vec3 a = V3(1, 5, 3), b = V3(2, 5, -3);
    // Components are picked independently, so the result may equal neither input: x and y can come
    // from a and z from b.
    EXPECT_EQ(F64Vec3::Min(a, b), V3(1, 5, -3));
    EXPECT_EQ(F64Vec3::Max(a, b), V3(2, 5, 3));
    EXPECT_EQ(F64Vec3::Abs(V3(-1, 2, -0.5)), V3(1, 2, 0.5));
}

TEST(F64Vec3, LengthsAndAngles) {
    // 4 + 9 + 36 = 49 is a perfect square, which is why the length can be compared exactly with 7.
    EXPECT_EQ(V3(2, 3, 6).sqrMagnitude(), F64(49));
    EXPECT_EQ(V3(2, 3, 6).magnitude(), F64(7));
    EXPECT_EQ(F64Vec3::Distance(V3(1, 1, 1), V3(3, 4, 7)), F64(7));
    EXPECT_EQ(F64Vec3::Dot(V3(1, 2, 3), V3(4, -5, 6)), F64(12));
    EXPECT_EQ(V3(1, 2, 3) * V3(4, -5, 6), F64(12));
    EXPECT_TRUE(Near(F64Vec3::Angle(F64Vec3::right, F64Vec3::forward), 90.0, 1e-3));
    EXPECT_TRUE(Near(F64Vec3::Angle(V3(1, 1, 0), F64Vec3::right), 45.0, 1e-3));
    EXPECT_EQ(F64Vec3::zero.normalized(), F64Vec3::zero);
    EXPECT_EQ(F64Vec3::ClampMagnitude(F64Vec3::zero, F64(3)), F64Vec3::zero);
}

TEST(F64Vec3, ClampMagnitudeOnlyShortensLongVectors) {
    EXPECT_EQ(F64Vec3::ClampMagnitude(V3(2, 3, 6), F64(10)), V3(2, 3, 6));
    // The length 7 is twice the limit, so each component is halved.
    EXPECT_TRUE(Near(F64Vec3::ClampMagnitude(V3(2, 3, 6), F64(3.5)), 1, 1.5, 3, 1e-8));
}

TEST(F64Vec3, LengthsBeyondTheRangeThrow) {
    const F64Vec3 far = V3(30000, 30000, 30000);  // squared length 2.7e9 wraps negative
    EXPECT_THROW(far.magnitude(), engine::ArgumentOutOfRangeException);
    // Angle reports the overflow as an exception too, instead of returning an angle computed from
    // a wrapped length.
    EXPECT_THROW(F64Vec3::Angle(far, F64Vec3::up), engine::ArgumentOutOfRangeException);
}

TEST(F64Vec3, HashTextAndEquality) {
    EXPECT_EQ(V3(1, 2, 4).GetHashCode(), 1 ^ 2 ^ 4);
    // Ties in the one printed decimal go away from zero, so 2.25 becomes 2.3.
    EXPECT_EQ(V3(0.5, -1, 2.25).ToString(), "(0.5, -1.0, 2.3)");
    EXPECT_NE(V3(1, 2, 3), F64Vec3(F64(1), F64(2), F64(3) + Raw(1)));
    EXPECT_TRUE(V3(1, 2, 3).Equals(V3(1, 2, 3)));
}

TEST(F64Vec3, Conversions) {
    // Values of at most 24 significant bits make the round trip through floats unchanged.
    const F64Vec3 v = V3(0.5, 1, -2);
    const engine::Vector3 f = v;
    EXPECT_EQ(F64Vec3(f), v);
    // 1 + 2^-32 needs 33 significant bits, more than a float holds, so the trip through
    // engine::Vector3 comes back as exactly 1.
    const F64Vec3 fine(D(1.0) + Raw(1), F64::Zero, F64::Zero);
    const engine::Vector3 lossy = fine;
    EXPECT_EQ(F64Vec3(lossy).x, F64::One);
    // The conversion to two components is implicit and drops z without notice; ToF64Vec2 does the
    // same by name.
    const F64Vec2 dropped = V3(1, 2, 3);
    EXPECT_EQ(dropped, F64Vec2(F64(1), F64(2)));
    EXPECT_EQ(V3(1, 2, 3).ToF64Vec2(), dropped);
}

TEST(F64Vec3, ReferenceFormsGiveTheSameBits) {
    std::mt19937_64 rng(8);
    std::uniform_real_distribution<double> coord(-100.0, 100.0);
    for (int i = 0; i < 200; ++i) {
        const F64Vec3 a = V3(coord(rng), coord(rng), coord(rng)), b = V3(coord(rng), coord(rng), coord(rng));
        // The divisor and factor range over [-10, 10), so both signs are exercised.
        const F64 s = D(coord(rng) / 10.0);
        // One r and one f serve the whole round, so a form that skipped a component would expose
        // the preceding result.
        F64Vec3 r;
        F64 f;
        F64Vec3::Add(a, b, r);
        EXPECT_EQ(r, F64Vec3::Add(a, b));
        EXPECT_EQ(r, a + b);
        F64Vec3::Subtract(a, b, r);
        EXPECT_EQ(r, a - b);
        F64Vec3::Multiply(a, s, r);
        EXPECT_EQ(r, a * s);
        EXPECT_EQ(r, s * a);
        F64Vec3::Divide(a, s, r);
        EXPECT_EQ(r, a / s);
        F64Vec3::Negate(a, r);
        EXPECT_EQ(r, -a);
        F64Vec3::Min(a, b, r);
        EXPECT_EQ(r, F64Vec3::Min(a, b));
        F64Vec3::Max(a, b, r);
        EXPECT_EQ(r, F64Vec3::Max(a, b));
        F64Vec3::Cross(a, b, r);
        EXPECT_EQ(r, a % b);
        F64Vec3::Normalize(a, r);
        EXPECT_EQ(r, a.normalized());
        F64Vec3::Dot(a, b, f);
        EXPECT_EQ(f, a * b);
        // Scale is checked against products written out by component, since * between two vectors
        // is the dot product.
        EXPECT_EQ(F64Vec3::Scale(a, b), F64Vec3(a.x * b.x, a.y * b.y, a.z * b.z));
    }
}

}  // namespace
