// Rotation quaternion of the engine: left-handed, Euler angles in degrees applied z, then x, then y.
#pragma once

#include "engine/mathf.h"
#include "engine/vector3.h"

namespace engine {

// The rotation operators and Inverse assume unit length and do not check it; after a long chain of
// products, Normalize removes the rounding drift. The default value is the identity, not four
// zeros.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // Index 0, 1 or 2 selects x, y or z; every other index, negative ones included, selects w.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    // Composition runs right to left: (l * r) * p turns p by r first and then by l, so swapping
    // the operands generally gives another rotation.
    friend Quaternion operator*(Quaternion l, Quaternion r) {
        return {l.w * r.x + l.x * r.w + l.y * r.z - l.z * r.y, l.w * r.y + l.y * r.w + l.z * r.x - l.x * r.z,
                l.w * r.z + l.z * r.w + l.x * r.y - l.y * r.x, l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z};
    }
    /// Rotates a point.
    friend Vector3 operator*(Quaternion q, Vector3 p) {
        // The doubled products are the terms of the equivalent 3x3 matrix, so no second quaternion
        // product is needed. For 90 degrees about z, q is (0, 0, 0.7071, 0.7071), which makes zz
        // and wz about 1; the point (1, 0, 0) then lands on (0, 1, 0).
        const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
        const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
        const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
        const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
        return {(1.0f - (yy + zz)) * p.x + (xy - wz) * p.y + (xz + wy) * p.z,
                (xy + wz) * p.x + (1.0f - (xx + zz)) * p.y + (yz - wx) * p.z,
                (xz - wy) * p.x + (yz + wx) * p.y + (1.0f - (xx + yy)) * p.z};
    }
    Quaternion& operator*=(Quaternion r) { return *this = *this * r; }
    /// Equal when the rotations are (almost) the same: dot product above 1 - 1e-6.
    friend bool operator==(Quaternion a, Quaternion b) { return Dot(a, b) > 0.999999f; }
    friend bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }
    // Exact comparison without the tolerance of operator==, so tiny rounding differences count as
    // a change.
    bool Equals(Quaternion o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Negating the vector part inverts a unit quaternion only; for other lengths the result would
    // also need dividing by the squared length.
    static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
    static Quaternion Normalize(Quaternion q) {
        const float m = Mathf::Sqrt(Dot(q, q));
        // A length near zero has no usable direction, so the identity is returned instead of
        // dividing by it.
        if (m < Mathf::Epsilon) return identity();
        return {q.x / m, q.y / m, q.z / m, q.w / m};
    }
    Quaternion normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }

    /// Angle in degrees between two rotations.
    static float Angle(Quaternion a, Quaternion b) {
        // The absolute value makes q and -q, which describe the same rotation, 0 degrees apart.
        // The cap at 1 keeps rounding from pushing Acos outside its domain.
        const float dot = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
        // The dot product is the cosine of half the angle, hence the factor 2: 0.7071 gives 45
        // degrees from Acos and 90 as the result. Differences below about 0.16 degrees come out as
        // exactly 0.
        return dot > 0.999999f ? 0.0f : Mathf::Acos(dot) * 2.0f * Mathf::Rad2Deg;
    }
    static Quaternion AngleAxis(float angle, Vector3 axis);
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    /// Euler angles in degrees, each in [0, 360).
    Vector3 eulerAngles() const;
    void set_eulerAngles(Vector3 e) { *this = Euler(e); }
    /// Rotation whose forward axis is `forward` and whose up axis leans towards `upwards`.
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards = Vector3::up());
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    static Quaternion Slerp(Quaternion a, Quaternion b, float t) {
        return SlerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
};

}  // namespace engine
