// Three-component float vector of the engine.
#pragma once

#include "engine/mathf.h"
#include "engine/vector2.h"

namespace engine {

// Value type for 3D points and directions, with y as up and positive z as forward. Several helpers
// rest on others: Lerp clamps and hands over to LerpUnclamped, ProjectOnPlane subtracts the result
// of Project, and SignedAngle takes its size from Angle and its sign from Cross. A change to one
// of the base helpers therefore shows in the ones above it. As in Vector2, == allows a tolerance
// and Equals does not.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
    // Both conversions are explicit, so filling z with 0 or dropping it has to be spelled out at
    // the call.
    constexpr explicit Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}
    constexpr explicit operator Vector2() const { return {x, y}; }

    static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 back() { return {0.0f, 0.0f, -1.0f}; }

    // Indices 0 and 1 are x and y; every other value is z, without a range check.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return Mathf::Sqrt(sqrMagnitude()); }
    /// Unit vector in the same direction; zero when the length is below 1e-5.
    Vector3 normalized() const {
        const float m = magnitude();
        // The threshold keeps a tiny length from being used as a divisor, so callers must expect a
        // zero vector instead of a unit one.
        return m > 1e-5f ? Vector3(x / m, y / m, z / m) : zero();
    }
    void Normalize() { *this = normalized(); }
    void Set(float nx, float ny, float nz) { x = nx, y = ny, z = nz; }

    friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vector3 operator*(Vector3 a, float d) { return {a.x * d, a.y * d, a.z * d}; }
    friend constexpr Vector3 operator*(float d, Vector3 a) { return {a.x * d, a.y * d, a.z * d}; }
    friend constexpr Vector3 operator/(Vector3 a, float d) { return {a.x / d, a.y / d, a.z / d}; }
    Vector3& operator+=(Vector3 b) { return *this = *this + b; }
    Vector3& operator-=(Vector3 b) { return *this = *this - b; }
    Vector3& operator*=(float d) { return *this = *this * d; }
    Vector3& operator/=(float d) { return *this = *this / d; }
    /// Approximate equality (squared distance below 1e-10), as the engine compares vectors.
    friend bool operator==(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude() < 9.99999944e-11f; }
    friend bool operator!=(Vector3 a, Vector3 b) { return !(a == b); }
    /// Exact component equality.
    bool Equals(Vector3 o) const { return x == o.x && y == o.y && z == o.z; }

    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The result is perpendicular to both inputs, and swapping them negates it: (1, 0, 0) with (0,
    // 1, 0) gives (0, 0, 1). Parallel inputs give the zero vector, up to rounding.
    static Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    // From (0, 0, 0) to (2, 3, 6) with a delta of 3.5, the squared distance 49 exceeds 12.25, the
    // distance is 7 and the result is the halfway point (1, 1.5, 3).
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
        const Vector3 d = target - current;
        const float sq = d.sqrMagnitude();
        // Returning the target itself ends the movement exactly, with no rounding left over. A
        // negative delta skips this exit unless the points coincide, and then moves away from the
        // target.
        if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta))
            return target;
        const float dist = Mathf::Sqrt(sq);
        return current + d / dist * maxDistanceDelta;
    }
    static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
        const float sq = v.sqrMagnitude();
        // Only vectors that are too long are rescaled; the others come back bit for bit unchanged.
        if (sq > maxLength * maxLength) return v / Mathf::Sqrt(sq) * maxLength;
        return v;
    }
    // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) on (2, 0,
    // 0) gives 6 / 4 = 1.5 and so (3, 0, 0).
    static Vector3 Project(Vector3 v, Vector3 onNormal) {
        const float sq = Dot(onNormal, onNormal);
        // A normal of almost no length has no direction to project on. ProjectOnPlane then
        // subtracts zero and returns its input unchanged.
        if (sq < Mathf::Epsilon) return zero();
        return onNormal * (Dot(v, onNormal) / sq);
    }
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }
    // Unlike Project, this does not divide by the normal's length: a normal of length 2 would make
    // the subtracted part four times too large.
    static Vector3 Reflect(Vector3 dir, Vector3 normal) { return dir - 2.0f * Dot(normal, dir) * normal; }
    /// Unsigned angle in degrees between the two directions; 0 when either is (almost) zero.
    static float Angle(Vector3 from, Vector3 to) {
        const float denom = Mathf::Sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denom < 1e-15f) return 0.0f;
        // The clamp keeps rounding from handing the arc cosine a value just outside -1..1.
        const float dot = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
        return Mathf::Acos(dot) * Mathf::Rad2Deg;
    }
    /// Angle in degrees around `axis`, signed by the handedness of (from, to, axis).
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
        const float angle = Angle(from, to);
        const Vector3 c = Cross(from, to);
        // The axis only picks the sign; the angle is not measured in the plane around it. From (1,
        // 0, 0) to (0, 0, 1) the cross product is (0, -1, 0), so with the axis (0, 1, 0) the
        // result is -90.
        return angle * Mathf::Sign(Dot(axis, c));
    }
    // Works per component, so the result can differ from both inputs: (1, 5, 0) and (2, 3, 0) give
    // (1, 3, 0).
    static Vector3 Min(Vector3 a, Vector3 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static Vector3 Max(Vector3 a, Vector3 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
};

}  // namespace engine
