/*
 * Checks a 3x3 matrix over the fixed-point number F64, mostly for exact equality; a tolerance
 * appears where rounding enters, as in inverses and table lookups. Two vector products run through
 * the cases: F64Vec3::Transform treats the vector as a row, F64Matrix::Multiply as a column, so
 * for a rotation matrix they turn in opposite directions. Forms that return a value are checked
 * against those that write to an output argument, which in several cases is also an operand.
 */
#include "math/f64_matrix.h"

#include <gtest/gtest.h>

#include "engine/exception.h"
#include "math/f64_quat.h"
#include "math/support/f64_test_support.h"

namespace {

using f64_test::D;
using f64_test::Near;
using f64_test::Raw;
using f64_test::V3;

F64Matrix Diagonal(int d) {
    return {d, 0, 0, 0, d, 0, 0, 0, d};
}

// The entries are exact in binary and the matrix is neither symmetric nor singular (determinant
// 30.09375), so swapped rows and columns show up and an inverse exists.
const F64Matrix kSample(D(1.5), D(-2), D(0.25), D(3), D(0.5), D(-1), D(-0.75), D(2), D(4));

TEST(F64Matrix, IdentityIsNeutralBitForBit) {
    EXPECT_EQ(F64Matrix::Identity * kSample, kSample);
    EXPECT_EQ(kSample * F64Matrix::Identity, kSample);
    EXPECT_EQ(F64Matrix::Identity.Determinant(), F64::One);
    EXPECT_EQ(F64Matrix::Inverse(F64Matrix::Identity), F64Matrix::Identity);
    F64Matrix inverted;
    F64Matrix::Invert(F64Matrix::Identity, inverted);
    EXPECT_EQ(inverted, F64Matrix::Identity);
    EXPECT_EQ(F64Matrix::InternalIdentity, F64Matrix::Identity);
    const F64Vec3 v(D(1.1), D(-7.3), D(1234.5678));
    EXPECT_EQ(F64Vec3::Transform(v, F64Matrix::Identity), v);
    F64Vec3 t;
    F64Vec3::TransposedTransform(v, F64Matrix::Identity, t);
    EXPECT_EQ(t, v);
}

TEST(F64Matrix, ProductAndItsReferenceForm) {
    const F64Matrix b(1, 2, 0, 0, 1, 3, 4, 0, 1);
    const F64Matrix p = kSample * b;
    // Row times column: 1.5 + 0 + 1 = 2.5 here, and 0 + 1.5 - 1 = 0.5 for row 2, column 3.
    EXPECT_EQ(p.M11, D(1.5) * F64(1) + D(-2) * F64(0) + D(0.25) * F64(4));
    EXPECT_EQ(p.M23, D(3) * F64(0) + D(0.5) * F64(3) + D(-1) * F64(1));
    // The output may be an operand.
    F64Matrix alias = kSample;
    F64Matrix::Multiply(alias, b, alias);
    EXPECT_EQ(alias, p);
    F64Matrix other = b;
    // Now the right operand is overwritten. Storing entries before all nine are computed would
    // spoil the later ones.
    F64Matrix::Multiply(kSample, other, other);
    EXPECT_EQ(other, p);
}

TEST(F64Matrix, SumsScalingAndDifference) {
    const F64Matrix b(1, 2, 3, 4, 5, 6, 7, 8, 9);
    F64Matrix r;
    F64Matrix::Add(kSample, b, r);
    EXPECT_EQ(r, kSample + b);
    EXPECT_EQ(r.M32, D(2) + F64(8));
    F64Matrix::Multiply(b, D(-0.5), r);
    EXPECT_EQ(r, F64Matrix::Multiply(b, D(-0.5)));
    EXPECT_EQ(r.M33, D(-4.5));
    const F64Matrix diff = kSample - b;
    EXPECT_EQ(diff, F64Matrix::Add(kSample, F64Matrix::Multiply(b, -F64::One)));
    EXPECT_EQ(diff, F64Matrix(kSample.M11 - b.M11, kSample.M12 - b.M12, kSample.M13 - b.M13,
                              kSample.M21 - b.M21, kSample.M22 - b.M22, kSample.M23 - b.M23,
                              kSample.M31 - b.M31, kSample.M32 - b.M32, kSample.M33 - b.M33));
    EXPECT_EQ(kSample.Trace(), D(6));
}

TEST(F64Matrix, TransposeInEveryForm) {
    const F64Matrix t(D(1.5), D(3), D(-0.75), D(-2), D(0.5), D(2), D(0.25), D(-1), D(4));
    EXPECT_EQ(F64Matrix::Transpose(kSample), t);
    F64Matrix into;
    F64Matrix::Transpose(kSample, into);
    EXPECT_EQ(into, t);
    F64Matrix self = kSample;
    // In place, M12 and M21 and the other mirrored pairs have to be swapped through copies, or one
    // value of each pair is lost.
    F64Matrix::Transpose(self, self);
    EXPECT_EQ(self, t);
}

TEST(F64Matrix, VectorProducts) {
    const F64Vec3 v = V3(1, -2, 0.5);
    const F64Vec3 column = F64Matrix::Multiply(kSample, v);
    // Rows of the matrix against the column vector: 1.5 + 4 + 0.125 = 5.625. Transform goes by the
    // matrix's columns instead, which equals multiplying by the transpose.
    EXPECT_EQ(column.x, D(1.5) * F64(1) + D(-2) * F64(-2) + D(0.25) * D(0.5));
    EXPECT_EQ(column, kSample.Multiply(v));
    EXPECT_EQ(F64Vec3::Transform(v, kSample), F64Matrix::Multiply(F64Matrix::Transpose(kSample), v));
    F64Vec3 t;
    F64Vec3::TransposedTransform(v, kSample, t);
    EXPECT_EQ(t, column);
    F64Vec3 self = v;
    F64Vec3::Transform(self, kSample, self);
    EXPECT_EQ(self, F64Vec3::Transform(v, kSample));
}

TEST(F64Matrix, DeterminantAndInversion) {
    // Sarrus' rule: 3 - 1.5 + 1.5 + 0.09375 + 3 + 24 = 30.09375.
    EXPECT_EQ(kSample.Determinant(), D(1.5) * D(0.5) * D(4) + D(-2) * D(-1) * D(-0.75) +
                                         D(0.25) * D(3) * D(2) - D(-0.75) * D(0.5) * D(0.25) -
                                         D(2) * D(-1) * D(1.5) - D(4) * D(3) * D(-2));
    const F64Matrix product = kSample * F64Matrix::Inverse(kSample);
    for (const F64 diagonal : {product.M11, product.M22, product.M33}) EXPECT_TRUE(Near(diagonal, 1.0, 1e-7));
    for (const F64 off : {product.M12, product.M13, product.M21, product.M23, product.M31, product.M32})
        EXPECT_TRUE(Near(off, 0.0, 1e-7));
    EXPECT_EQ(kSample.inverse(), F64Matrix::Inverse(kSample));
}

TEST(F64Matrix, SingularMatrixInvertsToInfinity) {
    // Row 2 is twice row 1, so the determinant is 0. Inverse doesn't throw; it fills all nine
    // entries with PositiveInfinity, and a caller who may pass such a matrix has to test for that.
    const F64Matrix singular(1, 2, 3, 2, 4, 6, 1, 1, 1);
    const F64Matrix inv = F64Matrix::Inverse(singular);
    for (const F64 e : {inv.M11, inv.M12, inv.M13, inv.M21, inv.M22, inv.M23, inv.M31, inv.M32, inv.M33})
        EXPECT_EQ(e, F64::PositiveInfinity);
}

TEST(F64Matrix, ScaledInverseHoldsBelowItsRange) {
    // 1024 * 127^3 < 2^31: the scaled products still fit.
    const F64Matrix inv = F64Matrix::Inverse(Diagonal(127));
    EXPECT_TRUE(Near(inv.M11, 1.0 / 127, 1e-9));
    EXPECT_TRUE(Near(inv.M33, 1.0 / 127, 1e-9));
    EXPECT_EQ(inv.M12, F64::Zero);
    // Invert has no scale factor and reaches further.
    F64Matrix inverted;
    // With the scale factor, 128 would already be too much: 1024 * 128^3 = 2^31, one more than the
    // signed integer part can hold.
    F64Matrix::Invert(Diagonal(128), inverted);
    EXPECT_EQ(inverted.M22, F64::One / F64(128));
}

TEST(F64Matrix, InverseAndInvertDifferInTheLastBit) {
    const F64Matrix r = F64Matrix::CreateRotationX(F64::Half);
    EXPECT_EQ(F64Matrix::Inverse(r).M11, F64::One);
    F64Matrix inverted;
    F64Matrix::Invert(r, inverted);
    // Raw(1) is the smallest step of the format, 2^-32. The two inversions can't be swapped for
    // each other where results are compared bit for bit.
    EXPECT_EQ(inverted.M11, F64::One - Raw(1));
}

TEST(F64Matrix, AxisRotationsMatchTheGeneralAxisBuilder) {
    // The angles take in a negative one, a quarter turn and one close to a full turn. The results
    // must agree exactly, those of the output forms included.
    for (const F64 angle : {D(0.3), D(-2.1), F64::PiOver2, D(5.9)}) {
        F64Matrix m;
        F64Matrix::CreateFromAxisAngle(F64Vec3::right, angle, m);
        EXPECT_EQ(m, F64Matrix::CreateRotationX(angle));
        F64Matrix::CreateFromAxisAngle(F64Vec3::up, angle, m);
        EXPECT_EQ(m, F64Matrix::CreateRotationY(angle));
        F64Matrix::CreateFromAxisAngle(F64Vec3::forward, angle, m);
        EXPECT_EQ(m, F64Matrix::CreateRotationZ(angle));
        EXPECT_EQ(F64Matrix::AngleAxis(angle, F64Vec3::up), F64Matrix::CreateRotationY(angle));
        F64Matrix::CreateRotationY(angle, m);
        EXPECT_EQ(m, F64Matrix::CreateRotationY(angle));
        F64Matrix::CreateRotationX(angle, m);
        EXPECT_EQ(m, F64Matrix::CreateRotationX(angle));
        F64Matrix::CreateRotationZ(angle, m);
        EXPECT_EQ(m, F64Matrix::CreateRotationZ(angle));
    }
}

TEST(F64Matrix, RowLayoutTurnsLikeTheQuaternion) {
    const F64Vec3 v = V3(0.5, 1, 2);
    const F64 theta = F64::Pi / F64(3);
    // F64Quat::AngleAxis takes degrees and CreateRotationY radians: 60 degrees is Pi / 3.
    const F64Vec3 byQuat = F64Quat::AngleAxis(F64(60), F64Vec3::up) * v;
    const F64Vec3 byRow = F64Vec3::Transform(v, F64Matrix::CreateRotationY(theta));
    // The two read the sine table at different angles (the quaternion at half of it).
    EXPECT_TRUE(Near(byRow, byQuat.x.AsDouble(), byQuat.y.AsDouble(), byQuat.z.AsDouble(), 5e-5));
    // The column-vector product applies the inverse rotation.
    const F64Vec3 byColumn = F64Matrix::Multiply(F64Matrix::CreateRotationY(theta), v);
    const F64Vec3 back = F64Quat::AngleAxis(F64(-60), F64Vec3::up) * v;
    EXPECT_TRUE(Near(byColumn, back.x.AsDouble(), back.y.AsDouble(), back.z.AsDouble(), 5e-5));
}

TEST(F64Matrix, QuaternionMatrixUsesTheRowLayoutToo) {
    const F64Quat q = F64Quat::Euler(F64(20), F64(-35), F64(50));
    const F64Matrix m = F64Matrix::CreateFromQuaternion(q);
    const F64Vec3 v = V3(1, -2, 0.5);
    const F64Vec3 expected = q * v;
    EXPECT_TRUE(Near(F64Vec3::Transform(v, m), expected.x.AsDouble(), expected.y.AsDouble(),
                     expected.z.AsDouble(), 1e-5));
    // A quarter turn about y gives the same matrix as the axis builder, up to table rounding.
    const F64Matrix fromQuat = F64Matrix::CreateFromQuaternion(F64Quat::AngleAxis(F64(90), F64Vec3::up));
    const F64Matrix fromAxis = F64Matrix::CreateRotationY(F64::PiOver2);
    EXPECT_TRUE(Near(fromQuat.M13, fromAxis.M13.AsDouble(), 1e-5));
    EXPECT_TRUE(Near(fromQuat.M31, fromAxis.M31.AsDouble(), 1e-5));
    F64Matrix r;
    F64Matrix::CreateFromQuaternion(q, r);
    EXPECT_EQ(r, m);
}

TEST(F64Matrix, YawPitchRollGoesThroughTheQuaternion) {
    F64Quat q;
    // The comparison is exact, so the matrix form must keep giving the bits of these two
    // quaternion calls in a row.
    F64Quat::CreateFromYawPitchRoll(D(0.4), D(-1.1), D(2.5), q);
    EXPECT_EQ(F64Matrix::CreateFromYawPitchRoll(D(0.4), D(-1.1), D(2.5)), F64Matrix::CreateFromQuaternion(q));
}

TEST(F64Matrix, LookAt) {
    // Forward is parallel to up, so their cross product vanishes and the first two rows are zero;
    // only the third, the normalised forward, remains. The result is no rotation. A zero forward
    // loses that row too.
    EXPECT_EQ(F64Matrix::LookAt(V3(0, 2, 0), F64Vec3::up), F64Matrix(0, 0, 0, 0, 0, 0, 0, 1, 0));
    EXPECT_EQ(F64Matrix::LookAt(F64Vec3::zero, F64Vec3::up), F64Matrix::Zero);
    // The direction is t - p = (2, 1, -2), of length 3, so the third row checked below is (2/3,
    // 1/3, -2/3).
    const F64Vec3 p = V3(1, 1, 1), t = V3(3, 2, -1);
    EXPECT_EQ(F64Matrix::CreateFromLookAt(p, t), F64Matrix::LookAt(t - p, F64Vec3::up));
    const F64Vec3 forward = V3(2, 1, -2);
    const F64Matrix m = F64Matrix::LookAt(forward, F64Vec3::up);
    EXPECT_EQ(F64Vec3::Transform(F64Vec3::forward, m), forward.normalized());
    F64Matrix r;
    F64Matrix::LookAt(forward, F64Vec3::up, r);
    EXPECT_EQ(r, m);
    EXPECT_EQ(F64Vec3(m.M31, m.M32, m.M33), forward.normalized());
}

TEST(F64Matrix, EulerAnglesReadTheRowLayout) {
    const F64 thirty = F64(30) * F64::Deg2Rad;
    // 30 degrees reads back as 30.26: the arc tangent is an approximation, and the expected values
    // include its error.
    EXPECT_TRUE(Near(F64Matrix::CreateRotationX(thirty).eulerAngles(), 30.26, 0, 0, 0.01));
    EXPECT_TRUE(Near(F64Matrix::CreateRotationY(thirty).eulerAngles(), 0, 30.26, 0, 0.01));
    EXPECT_TRUE(Near(F64Matrix::CreateRotationZ(thirty).eulerAngles(), 0, 0, 30.26, 0.01));
    EXPECT_EQ(F64Matrix::Identity.eulerAngles(), F64Vec3::zero);
    // Each square, 1.6e9, still fits, but their sum of 3.2e9 passes 2^31 and wraps to a negative
    // number, which has no square root.
    const F64Matrix wrapped(0, 0, 0, 0, 0, 0, 0, 40000, 40000);
    EXPECT_THROW(wrapped.eulerAngles(), engine::ArgumentOutOfRangeException);
}

TEST(F64Matrix, EqualityHashAndText) {
    F64Matrix changed = kSample;
    changed.M33 = changed.M33 + Raw(1);
    EXPECT_NE(changed, kSample);
    EXPECT_FALSE(changed.Equals(kSample));
    EXPECT_TRUE(kSample.Equals(kSample));
    // The expected values are the entries joined by exclusive or, a small whole number counting as
    // itself: 1 ^ 1 ^ 1 = 1 here and 1 ^ 2 ^ 4 = 7 below.
    EXPECT_EQ(F64Matrix::Identity.GetHashCode(), 1);
    EXPECT_EQ(F64Matrix(1, 2, 0, 0, 0, 0, 0, 0, 4).GetHashCode(), 1 ^ 2 ^ 4);
    EXPECT_EQ(F64Matrix::Identity.ToString(), "1\t0\t0\n0\t1\t0\n0\t0\t1");
    EXPECT_EQ(F64Matrix(D(0.5), 0, 0, 0, D(-2.25), 0, 0, 0, 0).ToString(), "0.5\t0\t0\n0\t-2.25\t0\n0\t0\t0");
}

}  // namespace
