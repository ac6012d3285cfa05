// F64Matrix: a 3x3 matrix of F64, M<row><column>. The rotation builders produce the row layout,
// for row vectors: F64Vec3::Transform(v, m) = v * m turns v like the quaternion of the same
// rotation, and F64Quat::CreateFromMatrix and eulerAngles read that layout. Multiply(m, v) is the
// column-vector product, which applies the inverse of a row-layout rotation.
#pragma once

#include <string>

#include "math/f64.h"
#include "math/f64_vec3.h"

struct F64Quat;

struct F64Matrix {
    F64 M11, M12, M13;
    F64 M21, M22, M23;
    F64 M31, M32, M33;

    static const F64Matrix Identity, Zero, InternalIdentity;

    constexpr F64Matrix() = default;
    constexpr F64Matrix(F64 m11, F64 m12, F64 m13, F64 m21, F64 m22, F64 m23, F64 m31, F64 m32, F64 m33)
        : M11(m11), M12(m12), M13(m13), M21(m21), M22(m22), M23(m23), M31(m31), M32(m32), M33(m33) {}

    /// Matrix product; the output may be either operand.
    static F64Matrix Multiply(const F64Matrix& matrix1, const F64Matrix& matrix2);
    static void Multiply(const F64Matrix& matrix1, const F64Matrix& matrix2, F64Matrix& result);
    static F64Matrix Add(const F64Matrix& matrix1, const F64Matrix& matrix2);
    static void Add(const F64Matrix& matrix1, const F64Matrix& matrix2, F64Matrix& result);
    static F64Matrix Multiply(const F64Matrix& matrix1, F64 scaleFactor);
    static void Multiply(const F64Matrix& matrix1, F64 scaleFactor, F64Matrix& result);
    /// Matrix times column vector.
    static F64Vec3 Multiply(const F64Matrix& matrix, const F64Vec3& v);
    F64Vec3 Multiply(const F64Vec3& v) const { return Multiply(*this, v); }

    /// The output may be the input.
    static F64Matrix Transpose(const F64Matrix& matrix);
    static void Transpose(const F64Matrix& matrix, F64Matrix& result);
    F64 Determinant() const;
    F64 Trace() const { return M11 + M22 + M33; }
    /// Inversion with cofactors scaled by 1024 (more fractional bits for small elements; wraps for
    /// elements from 128 on). An exactly zero determinant gives nine PositiveInfinity elements.
    static F64Matrix Inverse(const F64Matrix& matrix);
    static void Inverse(const F64Matrix& matrix, F64Matrix& result);
    F64Matrix inverse() const { return Inverse(*this); }
    /// Inversion through One / Determinant(), without a zero test.
    static void Invert(const F64Matrix& matrix, F64Matrix& result);

    // Rotation builders, row layout, radians.
    static F64Matrix CreateRotationX(F64 radians);
    static void CreateRotationX(F64 radians, F64Matrix& result);
    static F64Matrix CreateRotationY(F64 radians);
    static void CreateRotationY(F64 radians, F64Matrix& result);
    static F64Matrix CreateRotationZ(F64 radians);
    static void CreateRotationZ(F64 radians, F64Matrix& result);
    /// The axis is used as given (not normalised).
    static void CreateFromAxisAngle(const F64Vec3& axis, F64 angle, F64Matrix& result);
    /// Radians, axis not normalised (unlike F64Quat::AngleAxis).
    static F64Matrix AngleAxis(F64 angle, const F64Vec3& axis);
    /// The rotation of q, in the row layout of the other builders.
    static F64Matrix CreateFromQuaternion(const F64Quat& quaternion);
    static void CreateFromQuaternion(const F64Quat& q, F64Matrix& result);
    /// CreateFromQuaternion(F64Quat::CreateFromYawPitchRoll(yaw, pitch, roll)); radians.
    static F64Matrix CreateFromYawPitchRoll(F64 yaw, F64 pitch, F64 roll);
    /// Rows: normalised Cross(upwards, forward), the up completing it, normalised forward.
    static F64Matrix LookAt(const F64Vec3& forward, const F64Vec3& upwards);
    static void LookAt(const F64Vec3& forward, const F64Vec3& upwards, F64Matrix& result);
    static F64Matrix CreateFromLookAt(const F64Vec3& position, const F64Vec3& target) {
        return LookAt(target - position, F64Vec3::up);
    }
    /// Degrees, read from the row layout.
    F64Vec3 eulerAngles() const;

    bool Equals(const F64Matrix& other) const { return *this == other; }
    friend bool operator==(const F64Matrix& a, const F64Matrix& b);
    friend bool operator!=(const F64Matrix& a, const F64Matrix& b) { return !(a == b); }
    int GetHashCode() const;
    /// Three lines of three tab-separated elements.
    std::string ToString() const;

    friend F64Matrix operator*(const F64Matrix& a, const F64Matrix& b) { return Multiply(a, b); }
    friend F64Matrix operator+(const F64Matrix& a, const F64Matrix& b) { return Add(a, b); }
    /// value1 + value2 * -One: the same bits as element-wise subtraction.
    friend F64Matrix operator-(const F64Matrix& value1, const F64Matrix& value2) {
        return Add(value1, Multiply(value2, -F64::One));
    }
};

inline constexpr F64Matrix F64Matrix::Identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
inline constexpr F64Matrix F64Matrix::Zero{0, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr F64Matrix F64Matrix::InternalIdentity = F64Matrix::Identity;
