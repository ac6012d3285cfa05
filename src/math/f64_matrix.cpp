/*
 * Fixed-point 3x3 matrix arithmetic, inversion, rotation builders and the vector transforms that
 * apply them. For the plain arithmetic the by-value overload does the work and the by-reference
 * one forwards to it; for Inverse and the rotation builders it is the other way round. Rotations
 * store the turned x, y and z axes as rows, which F64Vec3::Transform applies and eulerAngles reads
 * back as angles. Yaw, pitch and roll take a detour through F64Quat. No state is kept between
 * calls.
 */
#include "math/f64_matrix.h"

#include "engine/format.h"
#include "math/f64_quat.h"
#include "math/fp_math.h"

F64Matrix F64Matrix::Multiply(const F64Matrix& a, const F64Matrix& b) {
    return {a.M11 * b.M11 + a.M12 * b.M21 + a.M13 * b.M31, a.M11 * b.M12 + a.M12 * b.M22 + a.M13 * b.M32,
            a.M11 * b.M13 + a.M12 * b.M23 + a.M13 * b.M33, a.M21 * b.M11 + a.M22 * b.M21 + a.M23 * b.M31,
            a.M21 * b.M12 + a.M22 * b.M22 + a.M23 * b.M32, a.M21 * b.M13 + a.M22 * b.M23 + a.M23 * b.M33,
            a.M31 * b.M11 + a.M32 * b.M21 + a.M33 * b.M31, a.M31 * b.M12 + a.M32 * b.M22 + a.M33 * b.M32,
            a.M31 * b.M13 + a.M32 * b.M23 + a.M33 * b.M33};
}

// The product is complete in a temporary before result is assigned, so sharing storage with an
// operand cannot disturb elements still to be read. Operand order matters: for row vectors,
// matrix1 acts first and matrix2 second.
void F64Matrix::Multiply(const F64Matrix& matrix1, const F64Matrix& matrix2, F64Matrix& result) {
    result = Multiply(matrix1, matrix2);
}

F64Matrix F64Matrix::Add(const F64Matrix& a, const F64Matrix& b) {
    return {a.M11 + b.M11, a.M12 + b.M12, a.M13 + b.M13, a.M21 + b.M21, a.M22 + b.M22,
            a.M23 + b.M23, a.M31 + b.M31, a.M32 + b.M32, a.M33 + b.M33};
}

void F64Matrix::Add(const F64Matrix& matrix1, const F64Matrix& matrix2, F64Matrix& result) {
    result = Add(matrix1, matrix2);
}

F64Matrix F64Matrix::Multiply(const F64Matrix& m, F64 s) {
    return {m.M11 * s, m.M12 * s, m.M13 * s, m.M21 * s, m.M22 * s,
            m.M23 * s, m.M31 * s, m.M32 * s, m.M33 * s};
}

void F64Matrix::Multiply(const F64Matrix& matrix1, F64 scaleFactor, F64Matrix& result) {
    result = Multiply(matrix1, scaleFactor);
}

F64Vec3 F64Matrix::Multiply(const F64Matrix& m, const F64Vec3& v) {
    return {m.M11 * v.x + m.M12 * v.y + m.M13 * v.z, m.M21 * v.x + m.M22 * v.y + m.M23 * v.z,
            m.M31 * v.x + m.M32 * v.y + m.M33 * v.z};
}

F64Vec3 F64Vec3::Transform(const F64Vec3& position, const F64Matrix& matrix) {
    F64Vec3 result;
    Transform(position, matrix, result);
    return result;
}

// Weights the rows of m by the components of p. With a 90 degree CreateRotationZ matrix, whose
// first row is (0, 1, 0), the vector (1, 0, 0) becomes (0, 1, 0). The new vector is built before
// the assignment, so result may be p itself.
void F64Vec3::Transform(const F64Vec3& p, const F64Matrix& m, F64Vec3& result) {
    result = F64Vec3(p.x * m.M11 + p.y * m.M21 + p.z * m.M31, p.x * m.M12 + p.y * m.M22 + p.z * m.M32,
                     p.x * m.M13 + p.y * m.M23 + p.z * m.M33);
}

// Takes the dot product of p with each row, which equals p times the transpose of m. For a pure
// rotation the transpose is the inverse, so this undoes Transform without computing an inverse.
void F64Vec3::TransposedTransform(const F64Vec3& p, const F64Matrix& m, F64Vec3& result) {
    result = F64Vec3(p.x * m.M11 + p.y * m.M12 + p.z * m.M13, p.x * m.M21 + p.y * m.M22 + p.z * m.M23,
                     p.x * m.M31 + p.y * m.M32 + p.z * m.M33);
}

// The constructor takes its arguments row by row, so listing the first column first turns it into
// the first row.
F64Matrix F64Matrix::Transpose(const F64Matrix& m) {
    return {m.M11, m.M21, m.M31, m.M12, m.M22, m.M32, m.M13, m.M23, m.M33};
}

void F64Matrix::Transpose(const F64Matrix& matrix, F64Matrix& result) {
    result = Transpose(matrix);
}

// Rule of Sarrus: three falling diagonals minus three rising ones. The products are unscaled, so
// small elements lose more low bits here than in the scaled determinant that Inverse computes for
// itself.
F64 F64Matrix::Determinant() const {
    return M11 * M22 * M33 + M12 * M23 * M31 + M13 * M21 * M32 - M31 * M22 * M13 - M32 * M23 * M11 -
           M33 * M21 * M12;
}

F64Matrix F64Matrix::Inverse(const F64Matrix& matrix) {
    F64Matrix result;
    Inverse(matrix, result);
    return result;
}

void F64Matrix::Inverse(const F64Matrix& m, F64Matrix& result) {
    const F64 k(1024);
    // k leads each term because multiplication runs left to right: scaling first saves low bits
    // that the later products would otherwise drop. d is therefore 1024 times the determinant, and
    // the factor cancels when the equally scaled cofactors are divided by it. For a diagonal of 2,
    // 4, 8, d is 65536 and c11 is 32768, giving 0.5.
    const F64 d = k * m.M11 * m.M22 * m.M33 - k * m.M11 * m.M23 * m.M32 - k * m.M12 * m.M21 * m.M33 +
                  k * m.M12 * m.M23 * m.M31 + k * m.M13 * m.M21 * m.M32 - k * m.M13 * m.M22 * m.M31;
    // This has to come before the divisions below. It tests the scaled value, not Determinant().
    if (d == F64::Zero) {
        const F64 inf = F64::PositiveInfinity;
        result = F64Matrix(inf, inf, inf, inf, inf, inf, inf, inf, inf);
        return;
    }
    // The cofactors are already in transposed (adjugate) position, c12 being built from M13, M32,
    // M12 and M33, so no Transpose follows. They are held in locals until the end, which lets
    // result be the same object as m.
    const F64 c11 = k * m.M22 * m.M33 - k * m.M23 * m.M32;
    const F64 c12 = k * m.M13 * m.M32 - k * m.M12 * m.M33;
    const F64 c13 = k * m.M12 * m.M23 - k * m.M22 * m.M13;
    const F64 c21 = k * m.M23 * m.M31 - k * m.M33 * m.M21;
    const F64 c22 = k * m.M11 * m.M33 - k * m.M31 * m.M13;
    const F64 c23 = k * m.M13 * m.M21 - k * m.M23 * m.M11;
    const F64 c31 = k * m.M21 * m.M32 - k * m.M31 * m.M22;
    const F64 c32 = k * m.M12 * m.M31 - k * m.M32 * m.M11;
    const F64 c33 = k * m.M11 * m.M22 - k * m.M21 * m.M12;
    result = F64Matrix(c11 / d, c12 / d, c13 / d, c21 / d, c22 / d, c23 / d, c31 / d, c32 / d, c33 / d);
}

// Same adjugate as Inverse, but unscaled and multiplied by one reciprocal instead of divided nine
// times. Rounding differs, so the two need not return identical bits for the same matrix.
void F64Matrix::Invert(const F64Matrix& m, F64Matrix& result) {
    const F64 k = F64::One / m.Determinant();
    result = F64Matrix((m.M22 * m.M33 - m.M23 * m.M32) * k, (m.M13 * m.M32 - m.M33 * m.M12) * k,
                       (m.M12 * m.M23 - m.M22 * m.M13) * k, (m.M23 * m.M31 - m.M21 * m.M33) * k,
                       (m.M11 * m.M33 - m.M13 * m.M31) * k, (m.M13 * m.M21 - m.M11 * m.M23) * k,
                       (m.M21 * m.M32 - m.M22 * m.M31) * k, (m.M12 * m.M31 - m.M11 * m.M32) * k,
                       (m.M11 * m.M22 - m.M12 * m.M21) * k);
}

F64Matrix F64Matrix::CreateRotationX(F64 radians) {
    F64Matrix result;
    CreateRotationX(radians, result);
    return result;
}

void F64Matrix::CreateRotationX(F64 radians, F64Matrix& result) {
    const F64 c = F64::Cos(radians), s = F64::Sin(radians);
    // The second row is the image of the y axis, (0, c, s): a positive angle turns +y towards +z.
    result = F64Matrix(F64::One, 0, 0, 0, c, s, 0, -s, c);
}

F64Matrix F64Matrix::CreateRotationY(F64 radians) {
    F64Matrix result;
    CreateRotationY(radians, result);
    return result;
}

void F64Matrix::CreateRotationY(F64 radians, F64Matrix& result) {
    const F64 c = F64::Cos(radians), s = F64::Sin(radians);
    // The signs of s are mirrored compared with the X and Z builders, because a positive angle
    // turns +z towards +x: the third row is (s, 0, c).
    result = F64Matrix(c, 0, -s, 0, F64::One, 0, s, 0, c);
}

F64Matrix F64Matrix::CreateRotationZ(F64 radians) {
    F64Matrix result;
    CreateRotationZ(radians, result);
    return result;
}

void F64Matrix::CreateRotationZ(F64 radians, F64Matrix& result) {
    const F64 c = F64::Cos(radians), s = F64::Sin(radians);
    // A positive angle turns +x towards +y, as the first row (c, s, 0) shows.
    result = F64Matrix(c, s, 0, -s, c, 0, 0, 0, F64::One);
}

void F64Matrix::CreateFromAxisAngle(const F64Vec3& axis, F64 angle, F64Matrix& result) {
    const F64 x = axis.x, y = axis.y, z = axis.z;
    const F64 s = F64::Sin(angle), c = F64::Cos(angle);
    const F64 xx = x * x, yy = y * y, zz = z * z, xy = x * y, xz = x * z, yz = y * z;
    // Rodrigues' formula, with (1 - c) * xy written as xy - c * xy. It yields a rotation only for
    // a unit axis. The axis (0, 0, 1) reproduces CreateRotationZ, while (0, 0, 2) at 90 degrees
    // would put 4 in M33 and stretch z.
    result = F64Matrix(xx + c * (F64::One - xx), xy - c * xy + s * z, xz - c * xz - s * y,  //
                       xy - c * xy - s * z, yy + c * (F64::One - yy), yz - c * yz + s * x,  //
                       xz - c * xz + s * y, yz - c * yz - s * x, zz + c * (F64::One - zz));
}

F64Matrix F64Matrix::AngleAxis(F64 angle, const F64Vec3& axis) {
    F64Matrix result;
    CreateFromAxisAngle(axis, angle, result);
    return result;
}

F64Matrix F64Matrix::CreateFromQuaternion(const F64Quat& quaternion) {
    F64Matrix result;
    CreateFromQuaternion(quaternion, result);
    return result;
}

// Doubling x, y and z once supplies the factor 2 that every product needs. The formula assumes a
// unit q; it does not normalise. A quaternion with zero x, y and z gives the identity whatever its
// w.
void F64Matrix::CreateFromQuaternion(const F64Quat& q, F64Matrix& result) {
    const F64 tx = q.x * 2, ty = q.y * 2, tz = q.z * 2;
    const F64 xx = q.x * tx, yy = q.y * ty, zz = q.z * tz;
    const F64 xy = q.x * ty, xz = q.x * tz, yz = q.y * tz;
    const F64 wx = q.w * tx, wy = q.w * ty, wz = q.w * tz;
    // Row layout: the transpose of the column-vector rotation matrix of q.
    result = F64Matrix(F64::One - (yy + zz), xy + wz, xz - wy,  //
                       xy - wz, F64::One - (xx + zz), yz + wx,  //
                       xz + wy, yz - wx, F64::One - (xx + yy));
}

F64Matrix F64Matrix::CreateFromYawPitchRoll(F64 yaw, F64 pitch, F64 roll) {
    F64Quat q;
    F64Quat::CreateFromYawPitchRoll(yaw, pitch, roll, q);
    return CreateFromQuaternion(q);
}

F64Matrix F64Matrix::LookAt(const F64Vec3& forward, const F64Vec3& upwards) {
    F64Matrix result;
    LookAt(forward, upwards, result);
    return result;
}

void F64Matrix::LookAt(const F64Vec3& forward, const F64Vec3& upwards, F64Matrix& result) {
    const F64Vec3 f = forward.normalized();
    // The operand order fixes the handedness: forward (0, 0, 1) with upwards (0, 1, 0) gives r =
    // (1, 0, 0), and the result is the identity. If upwards is parallel to f the cross product has
    // no direction; F64Quat::LookRotation handles that case before calling here.
    const F64Vec3 r = F64Vec3::Cross(upwards, f).normalized();
    // f and r are perpendicular unit vectors, so their cross product already has unit length.
    const F64Vec3 u = F64Vec3::Cross(f, r);
    result = F64Matrix(r.x, r.y, r.z, u.x, u.y, u.z, f.x, f.y, f.z);
}

F64Vec3 F64Matrix::eulerAngles() const {
    // For a CreateRotationX matrix M32 is -s and M33 is c, so Atan2 gives the negated angle; the
    // other two axes behave alike, hence the sign flip on return. The square root is never
    // negative, which keeps the middle angle within -90 to 90 degrees.
    const F64Vec3 e(FPMath::Atan2(M32, M33) * F64::Rad2Deg,
                    FPMath::Atan2(-M31, FPMath::Sqrt(M32 * M32 + M33 * M33)) * F64::Rad2Deg,
                    FPMath::Atan2(M21, M11) * F64::Rad2Deg);
    return e * -F64::One;
}

// Exact comparison with no tolerance: the same rotation built along two different routes can
// compare unequal through rounding.
bool operator==(const F64Matrix& a, const F64Matrix& b) {
    return a.M11 == b.M11 && a.M12 == b.M12 && a.M13 == b.M13 && a.M21 == b.M21 && a.M22 == b.M22 &&
           a.M23 == b.M23 && a.M31 == b.M31 && a.M32 == b.M32 && a.M33 == b.M33;
}

// XOR ignores position, so a matrix and its transpose share a hash, and equal elements cancel in
// pairs. Equal matrices hash alike, but a matching hash does not prove equality.
int F64Matrix::GetHashCode() const {
    return M11.GetHashCode() ^ M12.GetHashCode() ^ M13.GetHashCode() ^ M21.GetHashCode() ^ M22.GetHashCode() ^
           M23.GetHashCode() ^ M31.GetHashCode() ^ M32.GetHashCode() ^ M33.GetHashCode();
}

std::string F64Matrix::ToString() const {
    return engine::Format("{0}\t{1}\t{2}\n{3}\t{4}\t{5}\n{6}\t{7}\t{8}", M11, M12, M13, M21, M22, M23, M31,
                          M32, M33);
}
