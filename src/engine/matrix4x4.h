// 4x4 float matrix of the engine, column-major; points are column vectors (M * p).
#pragma once

#include "engine/quaternion.h"
#include "engine/vector3.h"
#include "engine/vector4.h"

namespace engine {

struct Matrix4x4 {
    // m[row + 4 * column]
    float m[16] = {};

    float& operator()(int row, int column) { return m[row + 4 * column]; }
    float operator()(int row, int column) const { return m[row + 4 * column]; }

    static Matrix4x4 identity();
    static Matrix4x4 zero() { return {}; }
    static Matrix4x4 Translate(Vector3 v);
    static Matrix4x4 Rotate(Quaternion q);
    static Matrix4x4 Scale(Vector3 v);
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    /// Perspective projection with a vertical field of view in degrees.
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);

    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
    friend Vector4 operator*(const Matrix4x4& a, Vector4 v);
    friend bool operator==(const Matrix4x4& a, const Matrix4x4& b);

    Vector4 GetColumn(int i) const { return {m[4 * i], m[4 * i + 1], m[4 * i + 2], m[4 * i + 3]}; }
    Vector4 GetRow(int i) const { return {m[i], m[i + 4], m[i + 8], m[i + 12]}; }
    void SetColumn(int i, Vector4 v);
    void SetRow(int i, Vector4 v);

    /// Full projective transform of a point (divides by w).
    Vector3 MultiplyPoint(Vector3 p) const;
    /// Affine transform of a point (ignores the projective row).
    Vector3 MultiplyPoint3x4(Vector3 p) const;
    Vector3 MultiplyVector(Vector3 v) const;
    Matrix4x4 transpose() const;
    /// Inverse; the zero matrix when the matrix is singular.
    Matrix4x4 inverse() const;
    float determinant() const;
    bool isIdentity() const { return *this == identity(); }
};

}  // namespace engine
