// F64Quat: the fixed-point rotation quaternion (x, y, z, w), w the scalar part. Angles are degrees
// except in CreateFromYawPitchRoll (radians). Euler(x, y, z) applies z about z, then x about x,
// then y about y. The by-value and by-reference forms give the same bits.
#pragma once

#include <string>

#include "engine/quaternion.h"
#include "math/f64.h"
#include "math/f64_vec3.h"

struct F64Matrix;

struct F64Quat {
    F64 x;
    F64 y;
    F64 z;
    F64 w;

    static const F64Quat identity;

    constexpr F64Quat() = default;
    constexpr F64Quat(F64 x_, F64 y_, F64 z_, F64 w_) : x(x_), y(y_), z(z_), w(w_) {}
    /// Each component by the float to F64 conversion (truncated towards zero).
    constexpr explicit F64Quat(engine::Quaternion q) : x(F64(q.x)), y(F64(q.y)), z(F64(q.z)), w(F64(q.w)) {}
    /// Each component by the F64 to float conversion.
    constexpr operator engine::Quaternion() const {
        return {x.AsFloat(), y.AsFloat(), z.AsFloat(), w.AsFloat()};
    }

    void Set(F64 new_x, F64 new_y, F64 new_z, F64 new_w) { *this = F64Quat(new_x, new_y, new_z, new_w); }
    void SetFromToRotation(const F64Vec3& fromDirection, const F64Vec3& toDirection) {
        *this = FromToRotation(fromDirection, toDirection);
    }
    /// Scales to unit length in place; the zero quaternion stays zero.
    void Normalize();

    static constexpr F64Quat Add(const F64Quat& quaternion1, const F64Quat& quaternion2) {
        return {quaternion1.x + quaternion2.x, quaternion1.y + quaternion2.y, quaternion1.z + quaternion2.z,
                quaternion1.w + quaternion2.w};
    }
    static void Add(const F64Quat& quaternion1, const F64Quat& quaternion2, F64Quat& result) {
        result = Add(quaternion1, quaternion2);
    }
    static constexpr F64Quat Subtract(const F64Quat& quaternion1, const F64Quat& quaternion2) {
        return {quaternion1.x - quaternion2.x, quaternion1.y - quaternion2.y, quaternion1.z - quaternion2.z,
                quaternion1.w - quaternion2.w};
    }
    static void Subtract(const F64Quat& quaternion1, const F64Quat& quaternion2, F64Quat& result) {
        result = Subtract(quaternion1, quaternion2);
    }
    /// Hamilton product: rotating with q1 * q2 rotates with q2 first, then with q1.
    static constexpr F64Quat Multiply(const F64Quat& q1, const F64Quat& q2) {
        return {q1.x * q2.w + q2.x * q1.w + (q1.y * q2.z - q1.z * q2.y),
                q1.y * q2.w + q2.y * q1.w + (q1.z * q2.x - q1.x * q2.z),
                q1.z * q2.w + q2.z * q1.w + (q1.x * q2.y - q1.y * q2.x),
                q1.w * q2.w - (q1.x * q2.x + q1.y * q2.y + q1.z * q2.z)};
    }
    static void Multiply(const F64Quat& quaternion1, const F64Quat& quaternion2, F64Quat& result) {
        result = Multiply(quaternion1, quaternion2);
    }
    static constexpr F64Quat Multiply(const F64Quat& quaternion1, F64 scaleFactor) {
        return {quaternion1.x * scaleFactor, quaternion1.y * scaleFactor, quaternion1.z * scaleFactor,
                quaternion1.w * scaleFactor};
    }
    static void Multiply(const F64Quat& quaternion1, F64 scaleFactor, F64Quat& result) {
        result = Multiply(quaternion1, scaleFactor);
    }
    static constexpr F64Quat Conjugate(const F64Quat& value) {
        return {-value.x, -value.y, -value.z, value.w};
    }
    /// Conjugate times One / squared length; the zero quaternion gives zero.
    static constexpr F64Quat Inverse(const F64Quat& rotation) {
        return Multiply(Conjugate(rotation), F64::One / Dot(rotation, rotation));
    }
    static constexpr F64 Dot(const F64Quat& a, const F64Quat& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    /// Angle between the rotations in degrees, in [0, 180].
    static F64 Angle(const F64Quat& a, const F64Quat& b);

    /// Yaw about y times pitch about x times roll about z; radians.
    static void CreateFromYawPitchRoll(F64 yaw, F64 pitch, F64 roll, F64Quat& result);
    /// Degrees: yaw y, pitch x, roll z; angles are not reduced to a range.
    static F64Quat Euler(F64 x, F64 y, F64 z);
    static F64Quat Euler(const F64Vec3& eulerAngles) {
        return Euler(eulerAngles.x, eulerAngles.y, eulerAngles.z);
    }
    /// Degrees about the normalised axis; a zero axis gives (0, 0, 0, cos(angle / 2)).
    static F64Quat AngleAxis(F64 angle, const F64Vec3& axis);
    /// The shortest rotation from one direction to the other; opposite or zero vectors give the zero
    /// quaternion.
    static F64Quat FromToRotation(const F64Vec3& fromVector, const F64Vec3& toVector);
    /// Turns (0, 0, 1) into the normalised forward, keeping (0, 1, 0) in the plane of forward and
    /// upwards. A zero forward gives identity; a forward along upwards gives a rotation that still
    /// looks along forward.
    static F64Quat LookRotation(const F64Vec3& forward, const F64Vec3& upwards);
    static F64Quat LookRotation(const F64Vec3& forward) { return LookRotation(forward, F64Vec3::up); }
    /// Reads the row layout of the F64Matrix rotation builders.
    static F64Quat CreateFromMatrix(const F64Matrix& matrix);
    static void CreateFromMatrix(const F64Matrix& matrix, F64Quat& result);
    /// Spherical interpolation with t clamped to [0, 1], along the shorter arc.
    static F64Quat Slerp(const F64Quat& from, const F64Quat& to, F64 t);
    /// Normalised linear interpolation, t clamped to [0, 1].
    static F64Quat Lerp(const F64Quat& a, const F64Quat& b, F64 t);
    static F64Quat LerpUnclamped(const F64Quat& a, const F64Quat& b, F64 t);
    /// Turns from towards to by at most maxDegreesDelta; a negative delta turns away.
    static F64Quat RotateTowards(const F64Quat& from, const F64Quat& to, F64 maxDegreesDelta);

    /// Degrees; see docs/math.md for the decomposition and its limits.
    F64Vec3 eulerAngles() const;
    /// "(x, y, z, w)" with one decimal each.
    std::string ToString() const;

    friend constexpr F64Quat operator+(const F64Quat& a, const F64Quat& b) { return Add(a, b); }
    friend constexpr F64Quat operator-(const F64Quat& a, const F64Quat& b) { return Subtract(a, b); }
    friend constexpr F64Quat operator*(const F64Quat& a, const F64Quat& b) { return Multiply(a, b); }
    /// vec rotated by quat (q v q* for a unit quat), with single-precision sums.
    friend F64Vec3 operator*(const F64Quat& quat, const F64Vec3& vec);
};

inline constexpr F64Quat F64Quat::identity{F64::Zero, F64::Zero, F64::Zero, F64::One};
