// F64Vec2: two F64 components. Component arithmetic is F64 arithmetic (wrapping sums and
// products). Static operations come as a by-value form and a by-reference form with an output
// parameter; both give the same bits.
#pragma once

#include <string>

#include "engine/vector2.h"
#include "math/f64.h"
#include "math/fp_math.h"

// Only declared, because f64_vec3.h includes this header and needs F64Vec2 complete. ToF64Vec3 is
// therefore defined in the .cpp, where both types are known.
struct F64Vec3;

// A plain value with no rule tying x to y: any pair is valid, and a method that needs a unit
// vector relies on its caller for that.
struct F64Vec2 {
    F64 x;
    F64 y;

    // Declared without a value because the type is still incomplete inside its own body; the
    // constexpr definitions follow the class.
    static const F64Vec2 zero, one, right, left, up, down;

    constexpr F64Vec2() = default;
    constexpr F64Vec2(F64 x_, F64 y_) : x(x_), y(y_) {}
    // The same value in both components. Explicit, so that a lone F64 is not silently taken for a
    // vector.
    constexpr explicit F64Vec2(F64 value) : x(value), y(value) {}
    /// Each component by the float to F64 conversion (truncated towards zero).
    constexpr explicit F64Vec2(engine::Vector2 v) : x(F64(v.x)), y(F64(v.y)) {}
    // Lossy for large or finely divided values, since a float holds 24 significant bits and the
    // raw F64 has 64; hence explicit.
    constexpr explicit operator engine::Vector2() const { return {x.AsFloat(), y.AsFloat()}; }
    /// (x, y, 0), the same as the implicit conversion of F64Vec3.
    F64Vec3 ToF64Vec3() const;

    void Set(F64 x_, F64 y_) {
        x = x_;
        y = y_;
    }
    /// Multiplies each component in place by the matching one of `other`.
    void Scale(const F64Vec2& other) {
        // Passing the vector itself squares each component, because y's product does not read the
        // x that was just overwritten.
        x = x * other.x;
        y = y * other.y;
    }

    // ---- component-wise
    static constexpr F64Vec2 Add(const F64Vec2& value1, const F64Vec2& value2) {
        return {value1.x + value2.x, value1.y + value2.y};
    }
    // The by-value result is complete before result is written, so result may be one of the
    // inputs. The other inline forms with an output parameter delegate the same way.
    static void Add(const F64Vec2& value1, const F64Vec2& value2, F64Vec2& result) {
        result = Add(value1, value2);
    }
    static constexpr F64Vec2 Subtract(const F64Vec2& value1, const F64Vec2& value2) {
        return {value1.x - value2.x, value1.y - value2.y};
    }
    static void Subtract(const F64Vec2& value1, const F64Vec2& value2, F64Vec2& result) {
        result = Subtract(value1, value2);
    }
    // Component by component, unlike operator* on two vectors, which is the dot product.
    static constexpr F64Vec2 Multiply(const F64Vec2& value1, const F64Vec2& value2) {
        return {value1.x * value2.x, value1.y * value2.y};
    }
    static void Multiply(const F64Vec2& value1, const F64Vec2& value2, F64Vec2& result) {
        result = Multiply(value1, value2);
    }
    static constexpr F64Vec2 Scale(const F64Vec2& value1, const F64Vec2& value2) {
        return Multiply(value1, value2);
    }
    static constexpr F64Vec2 Multiply(const F64Vec2& value1, F64 scaleFactor) {
        return {value1.x * scaleFactor, value1.y * scaleFactor};
    }
    static void Multiply(const F64Vec2& value1, F64 scaleFactor, F64Vec2& result) {
        result = Multiply(value1, scaleFactor);
    }
    // Two separate F64 divisions, so both components of value2 have to be non-zero. No reciprocal
    // is involved, unlike the scalar overload.
    static constexpr F64Vec2 Divide(const F64Vec2& value1, const F64Vec2& value2) {
        return {value1.x / value2.x, value1.y / value2.y};
    }
    static void Divide(const F64Vec2& value1, const F64Vec2& value2, F64Vec2& result) {
        result = Divide(value1, value2);
    }
    /// Through the reciprocal: value1 * (One / divider).
    static constexpr F64Vec2 Divide(const F64Vec2& value1, F64 divider) {
        // One division serves both components, but the reciprocal is cut to 32 fraction bits
        // before it is multiplied. For 3 / 3 the factor is raw 1431655765, and three times that is
        // 4294967295, one raw step below One. Dividing each component directly would change such
        // low bits.
        const F64 factor = F64::One / divider;
        return {value1.x * factor, value1.y * factor};
    }
    static void Divide(const F64Vec2& value1, F64 divider, F64Vec2& result) {
        result = Divide(value1, divider);
    }
    static constexpr F64Vec2 Negate(const F64Vec2& value) { return {-value.x, -value.y}; }
    static void Negate(const F64Vec2& value, F64Vec2& result) { result = Negate(value); }
    // Chosen per axis, so the result can be a point that is neither input: (1, 5) and (3, 2) give
    // (1, 2).
    static constexpr F64Vec2 Min(const F64Vec2& value1, const F64Vec2& value2) {
        return {FPMath::Min(value1.x, value2.x), FPMath::Min(value1.y, value2.y)};
    }
    static void Min(const F64Vec2& value1, const F64Vec2& value2, F64Vec2& result) {
        result = Min(value1, value2);
    }
    static constexpr F64Vec2 Max(const F64Vec2& value1, const F64Vec2& value2) {
        return {FPMath::Max(value1.x, value2.x), FPMath::Max(value1.y, value2.y)};
    }
    static void Max(const F64Vec2& value1, const F64Vec2& value2, F64Vec2& result) {
        result = Max(value1, value2);
    }
    // Keeps the point inside the axis-aligned box from min to max: (5, -1) in the box (0, 0) to
    // (3, 3) becomes (3, 0). Each component of min should not exceed that of max.
    static constexpr F64Vec2 Clamp(const F64Vec2& value1, const F64Vec2& min, const F64Vec2& max) {
        return {FPMath::Clamp(value1.x, min.x, max.x), FPMath::Clamp(value1.y, min.y, max.y)};
    }
    static void Clamp(const F64Vec2& value1, const F64Vec2& min, const F64Vec2& max, F64Vec2& result) {
        result = Clamp(value1, min, max);
    }
    /// The amount is clamped to [0, 1] first.
    static constexpr F64Vec2 Lerp(const F64Vec2& value1, const F64Vec2& value2, F64 amount) {
        // An amount of 1.5 is handled as 1 and one of -0.5 as 0, so the result does not run past
        // either end.
        return LerpUnclamped(value1, value2, FPMath::Clamp(amount, F64::Zero, F64::One));
    }
    // Passes amount on as it is; Lerp is the form that limits it first.
    static constexpr F64Vec2 LerpUnclamped(const F64Vec2& value1, const F64Vec2& value2, F64 amount) {
        return {FPMath::Lerp(value1.x, value2.x, amount), FPMath::Lerp(value1.y, value2.y, amount)};
    }
    static void LerpUnclamped(const F64Vec2& value1, const F64Vec2& value2, F64 amount, F64Vec2& result) {
        result = LerpUnclamped(value1, value2, amount);
    }
    // Both axes use the same amount, and each is evaluated as a scalar curve of its own by FPMath,
    // as in the other curve functions below.
    static F64Vec2 SmoothStep(const F64Vec2& value1, const F64Vec2& value2, F64 amount) {
        return {FPMath::SmoothStep(value1.x, value2.x, amount),
                FPMath::SmoothStep(value1.y, value2.y, amount)};
    }
    static void SmoothStep(const F64Vec2& value1, const F64Vec2& value2, F64 amount, F64Vec2& result) {
        result = SmoothStep(value1, value2, amount);
    }
    static constexpr F64Vec2 Barycentric(const F64Vec2& value1, const F64Vec2& value2, const F64Vec2& value3,
                                         F64 amount1, F64 amount2) {
        return {FPMath::Barycentric(value1.x, value2.x, value3.x, amount1, amount2),
                FPMath::Barycentric(value1.y, value2.y, value3.y, amount1, amount2)};
    }
    static void Barycentric(const F64Vec2& value1, const F64Vec2& value2, const F64Vec2& value3, F64 amount1,
                            F64 amount2, F64Vec2& result) {
        result = Barycentric(value1, value2, value3, amount1, amount2);
    }
    static F64Vec2 CatmullRom(const F64Vec2& value1, const F64Vec2& value2, const F64Vec2& value3,
                              const F64Vec2& value4, F64 amount) {
        return {FPMath::CatmullRom(value1.x, value2.x, value3.x, value4.x, amount),
                FPMath::CatmullRom(value1.y, value2.y, value3.y, value4.y, amount)};
    }
    static void CatmullRom(const F64Vec2& value1, const F64Vec2& value2, const F64Vec2& value3,
                           const F64Vec2& value4, F64 amount, F64Vec2& result) {
        result = CatmullRom(value1, value2, value3, value4, amount);
    }
    // The arguments alternate between point and tangent. All four share one type, so a swapped
    // pair still compiles.
    static F64Vec2 Hermite(const F64Vec2& value1, const F64Vec2& tangent1, const F64Vec2& value2,
                           const F64Vec2& tangent2, F64 amount) {
        return {FPMath::Hermite(value1.x, tangent1.x, value2.x, tangent2.x, amount),
                FPMath::Hermite(value1.y, tangent1.y, value2.y, tangent2.y, amount)};
    }
    static void Hermite(const F64Vec2& value1, const F64Vec2& tangent1, const F64Vec2& value2,
                        const F64Vec2& tangent2, F64 amount, F64Vec2& result) {
        result = Hermite(value1, tangent1, value2, tangent2, amount);
    }

    // ---- scalar results
    static constexpr F64 Dot(const F64Vec2& value1, const F64Vec2& value2) {
        // Both products and their sum wrap. With a component of 46341 in each vector the product
        // is 2147488281, above the 2^31 limit of the integer part, and the result turns negative.
        return value1.x * value2.x + value1.y * value2.y;
    }
    static void Dot(const F64Vec2& value1, const F64Vec2& value2, F64& result) {
        result = Dot(value1, value2);
    }
    static constexpr F64 DistanceSquared(const F64Vec2& value1, const F64Vec2& value2) {
        // The differences are squared, so the order of the two points does not matter: (1, 2) and
        // (4, 6) give 9 + 16 = 25. There is no square root and so no throw here, but the sum can
        // wrap.
        const F64 dx = value1.x - value2.x, dy = value1.y - value2.y;
        return dx * dx + dy * dy;
    }
    static void DistanceSquared(const F64Vec2& value1, const F64Vec2& value2, F64& result) {
        result = DistanceSquared(value1, value2);
    }
    /// Throws when the squared distance wraps negative (distances from about 46341 on).
    static F64 Distance(const F64Vec2& value1, const F64Vec2& value2) {
        // Only a negative square reaches the throwing case. A distance of 65536 squares to 2^32,
        // which wraps to 0, so callers have to keep distances below about 46341 themselves.
        return F64::Sqrt(DistanceSquared(value1, value2));
    }
    static void Distance(const F64Vec2& value1, const F64Vec2& value2, F64& result) {
        result = Distance(value1, value2);
    }
    // The squared distance from the origin, which keeps the length and distance functions on the
    // same arithmetic and the same limits.
    constexpr F64 sqrMagnitude() const { return DistanceSquared(*this, zero_()); }
    constexpr F64 LengthSquared() const { return sqrMagnitude(); }
    // Has the same range limit as Distance and throws under the same condition.
    F64 magnitude() const { return F64::Sqrt(sqrMagnitude()); }
    /// Angle between the two directions in degrees, through the table arc cosine.
    static F64 Angle(const F64Vec2& a, const F64Vec2& b);

    // ---- normalisation, movement, reflection
    /// Each component times One / length; the zero vector stays zero.
    static F64Vec2 Normalize(const F64Vec2& value) {
        // Here the by-value form calls the output form, the reverse of the arithmetic functions
        // above; Reflect does the same.
        F64Vec2 result;
        Normalize(value, result);
        return result;
    }
    // Reads both components before it writes, so result may be value itself.
    static void Normalize(const F64Vec2& value, F64Vec2& result);
    // Returns a new vector and leaves this one alone, whereas Normalize() without arguments
    // overwrites it.
    F64Vec2 normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }
    /// The vector itself when it is no longer than maxLength, else rescaled to that length.
    static F64Vec2 ClampMagnitude(const F64Vec2& vector, F64 maxLength);
    /// target when within maxDistanceDelta (or equal to current), else a step of that length towards it.
    static F64Vec2 MoveTowards(const F64Vec2& current, const F64Vec2& target, F64 maxDistanceDelta);
    /// Evaluated in single precision: the result carries float precision only.
    static F64Vec2 Reflect(const F64Vec2& vector, const F64Vec2& normal) {
        F64Vec2 result;
        Reflect(vector, normal, result);
        return result;
    }
    // The normal is used as given and has to be of unit length already. Both components are
    // computed before result is written.
    static void Reflect(const F64Vec2& vector, const F64Vec2& normal, F64Vec2& result);

    // ---- equality, hashing, text
    bool Equals(const F64Vec2& other) const { return *this == other; }
    // No tolerance is applied, so values that went through different roundings can differ. Equal
    // vectors have equal sums and therefore equal hash codes, but (1, 2) and (2, 1) also share the
    // hash 3.
    friend constexpr bool operator==(const F64Vec2& a, const F64Vec2& b) { return a.x == b.x && a.y == b.y; }
    friend constexpr bool operator!=(const F64Vec2& a, const F64Vec2& b) { return !(a == b); }
    /// The integer part (floor) of x + y, the raw values added with wrapping.
    constexpr int GetHashCode() const { return static_cast<int>((x + y).RawValue() >> 32); }
    /// "(x, y)" with one decimal each.
    std::string ToString() const;

    // ---- operators
    friend constexpr F64Vec2 operator+(const F64Vec2& a, const F64Vec2& b) { return Add(a, b); }
    friend constexpr F64Vec2 operator-(const F64Vec2& a, const F64Vec2& b) { return Subtract(a, b); }
    friend constexpr F64Vec2 operator-(const F64Vec2& a) { return Negate(a); }
    friend constexpr F64Vec2 operator*(const F64Vec2& a, F64 s) { return Multiply(a, s); }
    // Lets the scalar stand on either side. The type of the other operand decides between scaling
    // and the dot product.
    friend constexpr F64Vec2 operator*(F64 s, const F64Vec2& a) { return Multiply(a, s); }
    /// Dot product.
    friend constexpr F64 operator*(const F64Vec2& a, const F64Vec2& b) { return Dot(a, b); }
    // Component by component, so it does not undo a * b, which yields a scalar.
    friend constexpr F64Vec2 operator/(const F64Vec2& a, const F64Vec2& b) { return Divide(a, b); }
    friend constexpr F64Vec2 operator/(const F64Vec2& a, F64 divider) { return Divide(a, divider); }

private:
    // A value-initialised vector as the origin for sqrMagnitude, independent of the constant zero,
    // which gets its value only after the class.
    static constexpr F64Vec2 zero_() { return {}; }
};

// Defined here, where F64Vec2 is complete. Being inline, the constants can sit in a header that
// several sources include.
inline constexpr F64Vec2 F64Vec2::zero{F64::Zero, F64::Zero};
inline constexpr F64Vec2 F64Vec2::one{F64::One, F64::One};
inline constexpr F64Vec2 F64Vec2::right{F64::One, F64::Zero};
inline constexpr F64Vec2 F64Vec2::left{-F64::One, F64::Zero};
inline constexpr F64Vec2 F64Vec2::up{F64::Zero, F64::One};
inline constexpr F64Vec2 F64Vec2::down{F64::Zero, -F64::One};
