// Two-component float vector of the engine.
#pragma once

#include "engine/mathf.h"

namespace engine {

// Value type for 2D arithmetic: the operators and static helpers take operands by copy and return
// a new vector, while Normalize, Set and the compound assignments change the object in place.
// Length work builds on sqrMagnitude, and comparisons of lengths stay squared so that the root is
// taken only when a real length is needed. Because == allows a tolerance it is not transitive, so
// it does not suit hash or sort keys; Equals is the exact test.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 one() { return {1.0f, 1.0f}; }
    static constexpr Vector2 up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 right() { return {1.0f, 0.0f}; }

    // Index 0 is x and every other value is y; there is no range check.
    float& operator[](int i) { return i == 0 ? x : y; }
    float operator[](int i) const { return i == 0 ? x : y; }

    float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return Mathf::Sqrt(sqrMagnitude()); }
    /// Unit vector in the same direction; zero when the length is below 1e-5.
    Vector2 normalized() const {
        const float m = magnitude();
        return m > 1e-5f ? Vector2(x / m, y / m) : zero();
    }
    void Normalize() { *this = normalized(); }
    void Set(float nx, float ny) { x = nx, y = ny; }

    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
    friend constexpr Vector2 operator*(Vector2 a, float d) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2 operator*(float d, Vector2 a) { return {a.x * d, a.y * d}; }
    // There is no zero test here; normalized and MoveTowards check the length before they divide
    // by it.
    friend constexpr Vector2 operator/(Vector2 a, float d) { return {a.x / d, a.y / d}; }
    Vector2& operator+=(Vector2 b) { return *this = *this + b; }
    Vector2& operator-=(Vector2 b) { return *this = *this - b; }
    Vector2& operator*=(float d) { return *this = *this * d; }
    Vector2& operator/=(float d) { return *this = *this / d; }
    /// Approximate equality (squared distance below 1e-10), as the engine compares vectors.
    friend bool operator==(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < 9.99999944e-11f; }
    friend bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }
    /// Exact component equality.
    bool Equals(Vector2 o) const { return x == o.x && y == o.y; }

    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // With a = (0, 0) and b = (10, 20), t = 0.25 gives (2.5, 5), and t = 1.5 is clamped to 1 and
    // gives (10, 20).
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        t = Mathf::Clamp01(t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    // Values of t outside 0..1 extrapolate along the line: from 0 to 10, t = 1.5 gives 15.
    static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    // Moves by at most maxDistanceDelta without overshooting: from (0, 0) to (3, 4) with 2, the
    // distance is 5 and the result is (1.2, 1.6). A negative delta moves away from the target.
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
        const Vector2 d = target - current;
        const float sq = d.sqrMagnitude();
        // The zero test also protects the division by dist below. The sign test is needed because
        // squaring drops the sign, so a negative delta would otherwise count as having arrived.
        if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta))
            return target;
        const float dist = Mathf::Sqrt(sq);
        return current + d / dist * maxDistanceDelta;
    }
    static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
        const float sq = v.sqrMagnitude();
        // (3, 4) with maxLength 2.5 compares 25 with 6.25 and becomes (1.5, 2). A zero vector
        // never gets to the division, since 0 is not greater than a square.
        if (sq > maxLength * maxLength) return v / Mathf::Sqrt(sq) * maxLength;
        return v;
    }
    /// Unsigned angle in degrees between the two directions; 0 when either is (almost) zero.
    static float Angle(Vector2 from, Vector2 to) {
        // One root of the product of squares equals the product of both lengths and saves a second
        // root.
        const float denom = Mathf::Sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denom < 1e-15f) return 0.0f;
        // Rounding can push the quotient of parallel vectors slightly past 1 or -1, where the arc
        // cosine is undefined.
        const float dot = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
        return Mathf::Acos(dot) * Mathf::Rad2Deg;
    }
    /// Angle in degrees, positive counter-clockwise from `from` to `to`.
    static float SignedAngle(Vector2 from, Vector2 to) {
        // This is the z component of the 3D cross product: from (1, 0) to (0, 1) it is 1, so the
        // angle is +90.
        const float sign = Mathf::Sign(from.x * to.y - from.y * to.x);
        return Angle(from, to) * sign;
    }
    // Expects a unit normal, because its length enters the result squared. (1, -1) against (0, 1)
    // has a dot product of -1 and gives (1, 1).
    static Vector2 Reflect(Vector2 dir, Vector2 normal) { return dir - 2.0f * Dot(normal, dir) * normal; }
    // A quarter turn counter-clockwise with y up: (1, 0) becomes (0, 1).
    static Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
    static Vector2 Min(Vector2 a, Vector2 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
    static Vector2 Max(Vector2 a, Vector2 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
};

}  // namespace engine
