/*
 * Checks a quaternion over the fixed-point number F64: building it from angles, axes, directions
 * and matrices, composing and inverting it, blending between two rotations and turning vectors.
 * SameBits asks for identical components and is used where a result must be exact; SameRotation
 * and Near allow a tolerance, where table lookups or rounding enter. Degenerate input is covered
 * as well, such as zero quaternions, zero or opposite vectors and directions parallel to up.
 */
#include "math/f64_quat.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/exception.h"
#include "math/f64_matrix.h"
#include "math/support/f64_test_support.h"

namespace {

using f64_test::D;
using f64_test::Near;
using f64_test::Raw;
using f64_test::SameBits;
using f64_test::SameRotation;
using f64_test::V3;

constexpr double kRootHalf = 0.70710678118654752;

F64Quat Q(double x, double y, double z, double w) {
    return {D(x), D(y), D(z), D(w)};
}

// q and -q stand for the same rotation. The tests use this to check that the sign of an input
// doesn't send a result the wrong way.
F64Quat Negated(const F64Quat& q) {
    return {-q.x, -q.y, -q.z, -q.w};
}

TEST(F64Quat, IdentityIsNeutralBitForBit) {
    const F64Quat q = F64Quat::Euler(D(12.5), D(-40), D(77));
    EXPECT_TRUE(SameBits(F64Quat::identity * q, q));
    EXPECT_TRUE(SameBits(q * F64Quat::identity, q));
    EXPECT_TRUE(SameBits(F64Quat::identity, Q(0, 0, 0, 1)));
}

TEST(F64Quat, ProductComposesRightToLeft) {
    const F64Quat a = F64Quat::Euler(F64(30), F64(0), F64(0)), b = F64Quat::Euler(F64(0), F64(60), F64(0));
    EXPECT_FALSE(SameRotation(a * b, b * a, 1e-6));
    const F64Vec3 v = V3(0.3, -1.2, 2.0);
    // The right factor acts first: a * b turns v by b, then by a. Swapping them gives another
    // rotation, as the check above shows.
    const F64Vec3 composed = (a * b) * v, stepwise = a * (b * v);
    EXPECT_TRUE(Near(composed, stepwise.x.AsDouble(), stepwise.y.AsDouble(), stepwise.z.AsDouble(), 1e-5));
}

TEST(F64Quat, EulerAxesTurnTheDocumentedWay) {
    // A positive turn about y carries forward to right, one about x tips forward downwards, and
    // one about z carries right to up.
    EXPECT_TRUE(Near(F64Quat::Euler(F64(0), F64(90), F64(0)) * F64Vec3::forward, 1, 0, 0, 1e-5));
    EXPECT_TRUE(Near(F64Quat::Euler(F64(90), F64(0), F64(0)) * F64Vec3::forward, 0, -1, 0, 1e-5));
    EXPECT_TRUE(Near(F64Quat::Euler(F64(0), F64(0), F64(90)) * F64Vec3::right, 0, 1, 0, 1e-5));
}

TEST(F64Quat, QuarterTurnAboutYHasEqualComponents) {
    const F64Quat q = F64Quat::Euler(F64(0), F64(90), F64(0));
    // The half angle lands on the middle entry of the sine table, raw 0xB504F333.
    EXPECT_EQ(q.y.RawValue(), 0xB504F333);
    EXPECT_TRUE(Near(q.y, kRootHalf, 1e-5));
    EXPECT_EQ(q.y, q.w);
    EXPECT_EQ(q.x, F64::Zero);
    EXPECT_EQ(q.z, F64::Zero);
    EXPECT_TRUE(SameBits(F64Quat::AngleAxis(F64(90), F64Vec3::up), q));
    EXPECT_TRUE(SameBits(F64Quat::Euler(V3(0, 90, 0)), q));
    // 450 degrees is the same turn plus a full one. Half of it, 225 degrees, has a negative sine
    // and cosine, so the components come out negated.
    EXPECT_TRUE(SameBits(F64Quat::Euler(F64(0), F64(450), F64(0)), Negated(q)));
}

TEST(F64Quat, EulerIsYawTimesPitchTimesRoll) {
    const F64Quat whole = F64Quat::Euler(F64(20), F64(-35), F64(50));
    // Roll is the rightmost factor and so acts first, then pitch, then yaw. The arguments of Euler
    // are in the order x, y, z, not in that of the product.
    const F64Quat parts = F64Quat::Euler(F64(0), F64(-35), F64(0)) * F64Quat::Euler(F64(20), F64(0), F64(0)) *
                          F64Quat::Euler(F64(0), F64(0), F64(50));
    EXPECT_TRUE(SameRotation(whole, parts, 1e-8));
}

TEST(F64Quat, FromToRotation) {
    const F64Quat same = F64Quat::FromToRotation(V3(1, 2, -0.5), V3(1, 2, -0.5));
    EXPECT_EQ(same.x, F64::Zero);
    EXPECT_EQ(same.y, F64::Zero);
    EXPECT_EQ(same.z, F64::Zero);
    EXPECT_TRUE(Near(same.w, 1.0, 1e-8));
    EXPECT_TRUE(SameBits(F64Quat::FromToRotation(V3(0, 2, 0), V3(0, 2, 0)), F64Quat::identity));
    // Opposite vectors leave the axis open, and a zero vector has no direction. Both give the zero
    // quaternion, not the identity; it is no rotation, so a caller who may pass such vectors has
    // to handle it.
    EXPECT_TRUE(SameBits(F64Quat::FromToRotation(F64Vec3::right, F64Vec3::left), Q(0, 0, 0, 0)));
    EXPECT_TRUE(SameBits(F64Quat::FromToRotation(F64Vec3::zero, V3(1, 1, 0)), Q(0, 0, 0, 0)));
    // Lengths do not matter: (0, 0, 3) onto (2, 0, 0) is a quarter turn about y.
    const F64Quat turn = F64Quat::FromToRotation(V3(0, 0, 3), V3(2, 0, 0));
    EXPECT_TRUE(Near(turn * F64Vec3::forward, 1, 0, 0, 1e-5));
    F64Quat set;
    set.SetFromToRotation(V3(0, 0, 3), V3(2, 0, 0));
    EXPECT_TRUE(SameBits(set, turn));
}

TEST(F64Quat, InverseAndNormalize) {
    EXPECT_TRUE(SameBits(F64Quat::Inverse(Q(0, 0, 0, 0)), Q(0, 0, 0, 0)));
    F64Quat zero = Q(0, 0, 0, 0);
    zero.Normalize();
    EXPECT_TRUE(SameBits(zero, Q(0, 0, 0, 0)));
    const F64Quat q = Q(1, 2, 0, 2);  // squared length 9
    // The inverse is the conjugate over the squared length, 1 + 4 + 0 + 4 = 9, so it also holds
    // for a quaternion that isn't normalised.
    EXPECT_TRUE(SameBits(F64Quat::Inverse(q), F64Quat::Multiply(F64Quat::Conjugate(q), F64::One / F64(9))));
    EXPECT_TRUE(SameBits(F64Quat::Conjugate(q), Q(-1, -2, 0, 2)));
    F64Quat n = q;
    n.Normalize();
    EXPECT_TRUE(Near(F64Quat::Dot(n, n), 1.0, 1e-8));
    // 4 * 23171^2 = 2,147,580,964 is just over 2^31, so the squared length wraps to a negative
    // number and Normalize throws instead of returning a wrong result.
    const F64Quat huge = Q(23171, 23171, 23171, 23171);
    F64Quat wrapped = huge;
    EXPECT_THROW(wrapped.Normalize(), engine::ArgumentOutOfRangeException);
}

TEST(F64Quat, AngleBetweenRotations) {
    const F64Quat q = F64Quat::Euler(F64(10), F64(20), F64(30));
    EXPECT_EQ(F64Quat::Angle(q, q), F64::Zero);
    // 2pi * Rad2Deg falls one raw unit short of 360.
    EXPECT_EQ(F64Quat::Angle(F64Quat::identity, Negated(F64Quat::identity)).RawValue(), 1);
    EXPECT_TRUE(
        Near(F64Quat::Angle(F64Quat::identity, F64Quat::AngleAxis(F64(270), F64Vec3::up)), 90.0, 0.01));
    EXPECT_TRUE(
        Near(F64Quat::Angle(F64Quat::identity, F64Quat::AngleAxis(F64(40), F64Vec3::right)), 40.0, 0.01));
}

TEST(F64Quat, AngleAxisNormalisesTheAxis) {
    // The axis is scaled by the rounded reciprocal of its length, so it comes within a raw step or two.
    EXPECT_TRUE(SameRotation(F64Quat::AngleAxis(F64(90), V3(0, 5, 0)),
                             F64Quat::AngleAxis(F64(90), F64Vec3::up), 1e-9));
    // A zero axis isn't replaced by another: the sine part has nothing to scale, while w is still
    // cos 30 degrees, about 0.866. The result is therefore not of unit length.
    const F64Quat zeroAxis = F64Quat::AngleAxis(F64(60), F64Vec3::zero);
    EXPECT_EQ(zeroAxis.x, F64::Zero);
    EXPECT_TRUE(Near(zeroAxis.w, std::cos(M_PI / 6), 1e-5));
}

TEST(F64Quat, SlerpClampsItsParameter) {
    const F64Quat a = F64Quat::Euler(F64(0), F64(10), F64(0)), b = F64Quat::Euler(F64(0), F64(80), F64(0));
    EXPECT_TRUE(SameBits(F64Quat::Slerp(a, b, D(1.5)), F64Quat::Slerp(a, b, F64::One)));
    EXPECT_TRUE(SameBits(F64Quat::Slerp(a, b, D(-0.5)), F64Quat::Slerp(a, b, F64::Zero)));
    EXPECT_TRUE(SameRotation(F64Quat::Slerp(a, b, F64::Half), F64Quat::Euler(F64(0), F64(45), F64(0)), 1e-4));
    EXPECT_TRUE(SameRotation(F64Quat::Slerp(a, b, F64::One), b, 1e-4));
}

TEST(F64Quat, SlerpOfOneRotationGivesThatRotation) {
    // The spherical weights divide by sin(0) there; the limit, a unit quaternion, is returned instead.
    const F64Quat q = F64Quat::Euler(F64(15), F64(-70), F64(5));
    for (const F64 t : {F64::Zero, D(0.3), F64::One}) {
        EXPECT_TRUE(SameRotation(F64Quat::Slerp(q, q, t), q, 1e-8));
        EXPECT_TRUE(SameRotation(F64Quat::Slerp(q, Negated(q), t), q, 1e-8));
    }
}

TEST(F64Quat, SlerpTakesTheShorterArc) {
    const F64Quat a = F64Quat::Euler(F64(0), F64(10), F64(0));
    const F64Quat b = Negated(F64Quat::Euler(F64(0), F64(50), F64(0)));  // same rotation, other sign
    // Halfway from 10 to 50 degrees is 30. Taken with b's sign as it stands, the path would run
    // the long way round, 320 degrees, and its middle would lie at -150.
    EXPECT_TRUE(SameRotation(F64Quat::Slerp(a, b, F64::Half), F64Quat::Euler(F64(0), F64(30), F64(0)), 1e-4));
}

TEST(F64Quat, LerpFamilies) {
    const F64Quat a = Q(0, 0, 0, 2), b = F64Quat::Euler(F64(0), F64(90), F64(0));
    F64Quat unitA = a;
    unitA.Normalize();
    EXPECT_TRUE(SameBits(F64Quat::Lerp(a, b, D(-0.5)), unitA));
    EXPECT_TRUE(SameBits(F64Quat::Lerp(a, b, D(1.5)), F64Quat::LerpUnclamped(a, b, F64::One)));
    // Past t = 1 the turn carries on: -0.5 * identity + 1.5 * b has y about 1.06 and w about 0.56,
    // which is roughly 124 degrees once normalised.
    const F64Quat beyond = F64Quat::LerpUnclamped(F64Quat::identity, b, D(1.5));
    EXPECT_TRUE(Near(F64Quat::Dot(beyond, beyond), 1.0, 1e-8));
    EXPECT_GT(F64Quat::Angle(F64Quat::identity, beyond), F64(90));
}

TEST(F64Quat, RotateTowards) {
    const F64Quat a = F64Quat::Euler(F64(0), F64(0), F64(0)), b = F64Quat::Euler(F64(0), F64(60), F64(0));
    EXPECT_TRUE(SameBits(F64Quat::RotateTowards(b, b, F64(5)), b));
    // A step larger than the gap of 60 degrees stops at the target instead of overshooting. With
    // the negated target in the next check, the result still has the sign of b, the one nearer to
    // a.
    EXPECT_TRUE(SameBits(F64Quat::RotateTowards(a, b, F64(300)), b));
    EXPECT_TRUE(SameBits(F64Quat::RotateTowards(a, Negated(b), F64(300)), b));
    EXPECT_TRUE(Near(F64Quat::Angle(a, F64Quat::RotateTowards(a, b, F64(10))), 10.0, 0.05));
    const F64Quat away = F64Quat::RotateTowards(a, b, F64(-10));
    EXPECT_TRUE(Near(F64Quat::Angle(away, b), 70.0, 0.05));
    // Turning away from the rotation one already has has no direction: it stays.
    EXPECT_TRUE(SameBits(F64Quat::RotateTowards(b, b, F64(-10)), b));
}

TEST(F64Quat, VectorRotationSumsInSinglePrecision) {
    // Floats near 100000 are 1/128 apart, so .123456 becomes .125, while the other two components
    // fit exactly. Even a turn by the identity can lose bits this way.
    const F64Vec3 v(D(100000.123456), D(-2000.5), D(33333.25));
    const F64Vec3 r = F64Quat::identity * v;
    EXPECT_EQ(r, V3(100000.125, -2000.5, 33333.25));
}

TEST(F64Quat, MatrixRoundTripGivesTheSameRotation) {
    for (const F64Quat& q :
         {F64Quat::Euler(F64(20), F64(-35), F64(50)), F64Quat::Euler(F64(170), F64(5), F64(-95)),
          F64Quat::AngleAxis(F64(179), V3(1, 1, 0)), F64Quat::identity}) {
        EXPECT_TRUE(SameRotation(F64Quat::CreateFromMatrix(F64Matrix::CreateFromQuaternion(q)), q, 1e-6));
        F64Quat r;
        F64Quat::CreateFromMatrix(F64Matrix::CreateFromQuaternion(q), r);
        EXPECT_TRUE(SameBits(r, F64Quat::CreateFromMatrix(F64Matrix::CreateFromQuaternion(q))));
    }
    const F64Quat fromMatrix = F64Quat::CreateFromMatrix(F64Matrix::CreateRotationY(F64::Pi / F64(3)));
    EXPECT_TRUE(SameRotation(fromMatrix, F64Quat::AngleAxis(F64(60), F64Vec3::up), 1e-5));
}

TEST(F64Quat, CreateFromMatrixTakesEachBranch) {
    // Half turns have trace -1, so the diagonal decides the branch.
    struct Case {
        F64Matrix m;
        F64Quat expected;
    };
    // diag(1, -1, -1) is the half turn about x, and the next two are those about y and z. The
    // identity has trace 3 and takes the remaining branch, through w. A half turn has w = 0, so
    // dividing by w would fail there.
    const Case cases[] = {
        {F64Matrix(1, 0, 0, 0, -1, 0, 0, 0, -1), Q(1, 0, 0, 0)},
        {F64Matrix(-1, 0, 0, 0, 1, 0, 0, 0, -1), Q(0, 1, 0, 0)},
        {F64Matrix(-1, 0, 0, 0, -1, 0, 0, 0, 1), Q(0, 0, 1, 0)},
        {F64Matrix::Identity, Q(0, 0, 0, 1)},
    };
    for (const Case& c : cases) EXPECT_TRUE(SameBits(F64Quat::CreateFromMatrix(c.m), c.expected));
}

TEST(F64Quat, LookRotation) {
    EXPECT_TRUE(SameRotation(F64Quat::LookRotation(F64Vec3::right), Q(0, kRootHalf, 0, kRootHalf), 1e-6));
    EXPECT_TRUE(SameRotation(F64Quat::LookRotation(F64Vec3::back), Q(0, 1, 0, 0), 1e-6));
    const F64Vec3 forward = V3(1, 2, -2);
    EXPECT_TRUE(Near(F64Quat::LookRotation(forward) * F64Vec3::forward, 1 / 3.0, 2 / 3.0, -2 / 3.0, 1e-5));
    EXPECT_TRUE(SameBits(F64Quat::LookRotation(forward, F64Vec3::up), F64Quat::LookRotation(forward)));
}

TEST(F64Quat, LookRotationWithoutAnUpPlaneStillLooksAlongForward) {
    EXPECT_TRUE(SameBits(F64Quat::LookRotation(F64Vec3::zero), F64Quat::identity));
    // Forward parallel to up gives a zero cross product and so no right axis. The result must
    // still be a unit quaternion that looks along f; the roll about f is left open by these
    // checks.
    for (const F64Vec3& f : {F64Vec3::up, F64Vec3::down, V3(0, 3, 0)}) {
        const F64Quat q = F64Quat::LookRotation(f);
        EXPECT_TRUE(Near(F64Quat::Dot(q, q), 1.0, 1e-8));
        const F64Vec3 n = f.normalized();
        EXPECT_TRUE(Near(q * F64Vec3::forward, n.x.AsDouble(), n.y.AsDouble(), n.z.AsDouble(), 1e-5));
    }
    const F64Quat alongBack = F64Quat::LookRotation(F64Vec3::back, F64Vec3::forward);
    EXPECT_TRUE(Near(alongBack * F64Vec3::forward, 0, 0, -1, 1e-5));
}

TEST(F64Quat, EulerAnglesDecomposition) {
    EXPECT_TRUE(Near(F64Quat::Euler(F64(30), F64(0), F64(0)).eulerAngles(), 30.26, 0, 0, 0.01));
    // Within the arc tangent's approximation error, about 0.3 degrees.
    EXPECT_TRUE(Near(F64Quat::Euler(F64(0), F64(0), F64(-40)).eulerAngles(), 0, 0, -40, 0.3));
    // The angles read back needn't be those put in: 100 degrees about y returns as 180 - 100 = 80
    // with the other two at -180, which is the same rotation.
    EXPECT_TRUE(Near(F64Quat::Euler(F64(0), F64(100), F64(0)).eulerAngles(), -180, 80, -180, 0.5));
    EXPECT_TRUE(Near(F64Quat::identity.eulerAngles(), 0, 0, 0, 1e-9));
}

TEST(F64Quat, TextAndConversions) {
    EXPECT_EQ(F64Quat::identity.ToString(), "(0.0, 0.0, 0.0, 1.0)");
    const engine::Quaternion f = Q(0.5, -0.5, 0.25, 0.75);
    EXPECT_EQ(f.y, -0.5f);
    EXPECT_TRUE(SameBits(F64Quat(f), Q(0.5, -0.5, 0.25, 0.75)));
    F64Quat s;
    s.Set(F64(1), F64(2), F64(3), F64(4));
    EXPECT_TRUE(SameBits(s, Q(1, 2, 3, 4)));
}

TEST(F64Quat, ReferenceFormsGiveTheSameBits) {
    const F64Quat a = F64Quat::Euler(F64(10), F64(20), F64(30)), b = Q(0.1, -0.7, 0.2, 0.5);
    F64Quat r;
    F64Quat::Add(a, b, r);
    EXPECT_TRUE(SameBits(r, a + b));
    F64Quat::Subtract(a, b, r);
    EXPECT_TRUE(SameBits(r, a - b));
    F64Quat::Multiply(a, b, r);
    EXPECT_TRUE(SameBits(r, a * b));
    F64Quat::Multiply(a, D(-1.5), r);
    EXPECT_TRUE(SameBits(r, F64Quat::Multiply(a, D(-1.5))));
    // CreateFromYawPitchRoll takes radians with yaw first, Euler degrees with pitch first, hence
    // the order 2, 1, 3 below.
    F64Quat::CreateFromYawPitchRoll(F64(1), F64(2), F64(3), r);
    EXPECT_TRUE(SameRotation(
        r, F64Quat::Euler(F64(2) * F64::Rad2Deg, F64(1) * F64::Rad2Deg, F64(3) * F64::Rad2Deg), 1e-5));
}

}  // namespace
