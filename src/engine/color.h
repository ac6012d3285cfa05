// RGBA colour with float channels in 0..1.
#pragma once

#include <cstdint>

#include "engine/mathf.h"
#include "engine/vector4.h"

namespace engine {

// Holds colours in two forms: floats for arithmetic and blending, and bytes for compact exact
// values. The float operators don't clamp, so sums and products may leave 0..1 until conversion to
// Color32 brings each channel back into range. Conversions between the two are explicit, so
// precision is not lost unnoticed.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    // Alpha defaults to opaque here, whereas the default constructor gives fully transparent
    // black.
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.921568632f, 0.0156862754f, 1}; }
    static constexpr Color cyan() { return {0, 1, 1, 1}; }
    static constexpr Color magenta() { return {1, 0, 1, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
    float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }

    friend constexpr Color operator+(Color x, Color y) {
        return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
    }
    friend constexpr Color operator-(Color x, Color y) {
        return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
    }
    friend constexpr Color operator*(Color x, Color y) {
        return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
    }
    // Alpha is scaled along with the rest: opaque white times 0.5 has alpha 0.5.
    friend constexpr Color operator*(Color x, float d) { return {x.r * d, x.g * d, x.b * d, x.a * d}; }
    friend constexpr Color operator/(Color x, float d) { return {x.r / d, x.g / d, x.b / d, x.a / d}; }
    /// Approximate equality, as for vectors.
    friend bool operator==(Color x, Color y) { return Vector4(x) == Vector4(y); }
    friend bool operator!=(Color x, Color y) { return !(x == y); }
    constexpr explicit operator Vector4() const { return {r, g, b, a}; }

    // Clamping t keeps the result between x and y; LerpUnclamped extrapolates beyond them.
    static Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
    static Color LerpUnclamped(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    // The weights add up to 1, so a grey keeps its own value; alpha plays no part.
    float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }
};

/// 8-bit RGBA colour; conversions round to nearest and clamp.
struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_) {}
    explicit Color32(Color c) : r(Channel(c.r)), g(Channel(c.g)), b(Channel(c.b)), a(Channel(c.a)) {}
    // Dividing by 255 maps the full byte to exactly 1, and converting back yields the same byte.
    explicit operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
    // Exact comparison, unlike the approximate one on Color.
    friend bool operator==(Color32, Color32) = default;

private:
    // Clamping before scaling keeps the value within 0..255, so the cast cannot wrap: 0.2 becomes
    // 51 and 1.5 becomes 255.
    static std::uint8_t Channel(float f) {
        return static_cast<std::uint8_t>(Mathf::RoundToInt(Mathf::Clamp01(f) * 255.0f));
    }
};

}  // namespace engine
