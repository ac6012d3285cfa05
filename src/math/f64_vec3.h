// F64Vec3: three F64 components, with the same kind of operation set as F64Vec2 plus the cross
// product and zero tests. Component arithmetic is F64 arithmetic (wrapping sums and products); the
// by-value and by-reference forms give the same bits.
#pragma once

#include <string>
#include <utility>

#include "engine/vector3.h"
#include "math/f64.h"
#include "math/f64_vec2.h"

struct F64Matrix;

struct F64Vec3 {
    F64 x;
    F64 y;
    F64 z;

    static const F64Vec3 zero, one, left, right, up, down, back, forward, MinValue, MaxValue;

    constexpr F64Vec3() = default;
    constexpr F64Vec3(F64 x_, F64 y_, F64 z_) : x(x_), y(y_), z(z_) {}
    constexpr F64Vec3(int x_, int y_, int z_) : x(x_), y(y_), z(z_) {}
    constexpr explicit F64Vec3(F64 xyz) : x(xyz), y(xyz), z(xyz) {}
    /// (x, y, 0).
    constexpr F64Vec3(const F64Vec2& v) : x(v.x), y(v.y), z(F64::Zero) {}
    /// Each component by the float to F64 conversion (truncated towards zero).
    constexpr explicit F64Vec3(engine::Vector3 v) : x(F64(v.x)), y(F64(v.y)), z(F64(v.z)) {}
    /// Each component by the F64 to float conversion.
    constexpr operator engine::Vector3() const { return {x.AsFloat(), y.AsFloat(), z.AsFloat()}; }
    /// (x, y): z is dropped.
    constexpr operator F64Vec2() const { return {x, y}; }
    constexpr F64Vec2 ToF64Vec2() const { return {x, y}; }

    void Set(F64 x_, F64 y_, F64 z_) {
        x = x_;
        y = y_;
        z = z_;
    }
    void MakeZero() { x = y = z = F64::Zero; }
    void Scale(const F64Vec3& other) {
        x = x * other.x;
        y = y * other.y;
        z = z * other.z;
    }
    void Negate() { *this = Negate(*this); }
    void Normalize() { *this = Normalize(*this); }
    static void Swap(F64Vec3& vector1, F64Vec3& vector2) { std::swap(vector1, vector2); }

    // ---- component-wise
    static constexpr F64Vec3 Add(const F64Vec3& value1, const F64Vec3& value2) {
        return {value1.x + value2.x, value1.y + value2.y, value1.z + value2.z};
    }
    static void Add(const F64Vec3& value1, const F64Vec3& value2, F64Vec3& result) {
        result = Add(value1, value2);
    }
    static constexpr F64Vec3 Subtract(const F64Vec3& value1, const F64Vec3& value2) {
        return {value1.x - value2.x, value1.y - value2.y, value1.z - value2.z};
    }
    static void Subtract(const F64Vec3& value1, const F64Vec3& value2, F64Vec3& result) {
        result = Subtract(value1, value2);
    }
    static constexpr F64Vec3 Scale(const F64Vec3& vecA, const F64Vec3& vecB) {
        return {vecA.x * vecB.x, vecA.y * vecB.y, vecA.z * vecB.z};
    }
    static constexpr F64Vec3 Multiply(const F64Vec3& value1, F64 scaleFactor) {
        return {value1.x * scaleFactor, value1.y * scaleFactor, value1.z * scaleFactor};
    }
    static void Multiply(const F64Vec3& value1, F64 scaleFactor, F64Vec3& result) {
        result = Multiply(value1, scaleFactor);
    }
    /// One F64 division per component (F64Vec2 multiplies by the reciprocal instead).
    static constexpr F64Vec3 Divide(const F64Vec3& value1, F64 scaleFactor) {
        return {value1.x / scaleFactor, value1.y / scaleFactor, value1.z / scaleFactor};
    }
    static void Divide(const F64Vec3& value1, F64 scaleFactor, F64Vec3& result) {
        result = Divide(value1, scaleFactor);
    }
    static constexpr F64Vec3 Negate(const F64Vec3& value) { return {-value.x, -value.y, -value.z}; }
    static void Negate(const F64Vec3& value, F64Vec3& result) { result = Negate(value); }
    static constexpr F64Vec3 Abs(const F64Vec3& other) {
        return {F64::Abs(other.x), F64::Abs(other.y), F64::Abs(other.z)};
    }
    /// value1 only where it is strictly smaller; on equal components value2.
    static constexpr F64Vec3 Min(const F64Vec3& value1, const F64Vec3& value2) {
        return {value1.x < value2.x ? value1.x : value2.x, value1.y < value2.y ? value1.y : value2.y,
                value1.z < value2.z ? value1.z : value2.z};
    }
    static void Min(const F64Vec3& value1, const F64Vec3& value2, F64Vec3& result) {
        result = Min(value1, value2);
    }
    static constexpr F64Vec3 Max(const F64Vec3& value1, const F64Vec3& value2) {
        return {value1.x > value2.x ? value1.x : value2.x, value1.y > value2.y ? value1.y : value2.y,
                value1.z > value2.z ? value1.z : value2.z};
    }
    static void Max(const F64Vec3& value1, const F64Vec3& value2, F64Vec3& result) {
        result = Max(value1, value2);
    }
    /// from + (to - from) * percent; percent is not clamped.
    static constexpr F64Vec3 Lerp(const F64Vec3& from, const F64Vec3& to, F64 percent) {
        return Add(from, Multiply(Subtract(to, from), percent));
    }

    // ---- products, lengths
    static constexpr F64 Dot(const F64Vec3& vector1, const F64Vec3& vector2) {
        return vector1.x * vector2.x + vector1.y * vector2.y + vector1.z * vector2.z;
    }
    static void Dot(const F64Vec3& vector1, const F64Vec3& vector2, F64& result) {
        result = Dot(vector1, vector2);
    }
    static constexpr F64Vec3 Cross(const F64Vec3& vector1, const F64Vec3& vector2) {
        return {vector1.y * vector2.z - vector1.z * vector2.y, vector1.z * vector2.x - vector1.x * vector2.z,
                vector1.x * vector2.y - vector1.y * vector2.x};
    }
    static void Cross(const F64Vec3& vector1, const F64Vec3& vector2, F64Vec3& result) {
        result = Cross(vector1, vector2);
    }
    constexpr F64 sqrMagnitude() const { return x * x + y * y + z * z; }
    /// Throws when the squared length wraps negative (lengths from about 46341 on).
    F64 magnitude() const { return F64::Sqrt(sqrMagnitude()); }
    static F64 Distance(const F64Vec3& v1, const F64Vec3& v2) { return Subtract(v1, v2).magnitude(); }
    F64Vec3 normalized() const { return Normalize(*this); }
    /// Each component times One / length; the zero vector stays zero.
    static F64Vec3 Normalize(const F64Vec3& value) {
        F64Vec3 result;
        Normalize(value, result);
        return result;
    }
    static void Normalize(const F64Vec3& value, F64Vec3& result);
    /// The vector itself when it is no longer than maxLength, else rescaled to that length.
    static F64Vec3 ClampMagnitude(const F64Vec3& vector, F64 maxLength);
    constexpr bool IsZero() const { return sqrMagnitude() == F64::Zero; }
    /// Squared length below 0.001.
    constexpr bool IsNearlyZero() const { return sqrMagnitude() < ZeroEpsilonSq; }
    /// Angle between the two directions in degrees, through the table arc cosine.
    static F64 Angle(const F64Vec3& a, const F64Vec3& b);

    // ---- transforms by a 3x3 matrix (row vector times matrix; see f64_matrix.h)
    static F64Vec3 Transform(const F64Vec3& position, const F64Matrix& matrix);
    static void Transform(const F64Vec3& position, const F64Matrix& matrix, F64Vec3& result);
    /// Row vector times the transposed matrix.
    static void TransposedTransform(const F64Vec3& position, const F64Matrix& matrix, F64Vec3& result);

    // ---- equality, hashing, text
    bool Equals(const F64Vec3& other) const { return *this == other; }
    friend constexpr bool operator==(const F64Vec3& a, const F64Vec3& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    friend constexpr bool operator!=(const F64Vec3& a, const F64Vec3& b) { return !(a == b); }
    constexpr int GetHashCode() const { return x.GetHashCode() ^ y.GetHashCode() ^ z.GetHashCode(); }
    /// "(x, y, z)" with one decimal each.
    std::string ToString() const;

    // ---- operators
    friend constexpr F64Vec3 operator+(const F64Vec3& a, const F64Vec3& b) { return Add(a, b); }
    friend constexpr F64Vec3 operator-(const F64Vec3& a, const F64Vec3& b) { return Subtract(a, b); }
    friend constexpr F64Vec3 operator-(const F64Vec3& a) { return Negate(a); }
    friend constexpr F64Vec3 operator*(const F64Vec3& a, F64 s) { return Multiply(a, s); }
    friend constexpr F64Vec3 operator*(F64 s, const F64Vec3& a) { return Multiply(a, s); }
    /// Dot product.
    friend constexpr F64 operator*(const F64Vec3& a, const F64Vec3& b) { return Dot(a, b); }
    /// Cross product.
    friend constexpr F64Vec3 operator%(const F64Vec3& a, const F64Vec3& b) { return Cross(a, b); }
    friend constexpr F64Vec3 operator/(const F64Vec3& a, F64 s) { return Divide(a, s); }

private:
    static constexpr F64 ZeroEpsilonSq = F64::Epsilon;
};

inline constexpr F64Vec3 F64Vec3::zero{0, 0, 0};
inline constexpr F64Vec3 F64Vec3::one{1, 1, 1};
inline constexpr F64Vec3 F64Vec3::left{-1, 0, 0};
inline constexpr F64Vec3 F64Vec3::right{1, 0, 0};
inline constexpr F64Vec3 F64Vec3::up{0, 1, 0};
inline constexpr F64Vec3 F64Vec3::down{0, -1, 0};
inline constexpr F64Vec3 F64Vec3::back{0, 0, -1};
inline constexpr F64Vec3 F64Vec3::forward{0, 0, 1};
inline constexpr F64Vec3 F64Vec3::MinValue{F64::MinValue};
inline constexpr F64Vec3 F64Vec3::MaxValue{F64::MaxValue};
