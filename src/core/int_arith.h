// Integer and float-to-int rules that must give the same answer on every client and never trap.
// Division by 0 gives 0; INT_MIN / -1 gives INT_MIN with remainder 0; float-to-int truncates toward
// zero, saturates at the int range and maps NaN to 0; abs(INT_MIN) is INT_MIN; +, -, * and negation
// wrap in two's complement.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace intarith {

inline constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

inline constexpr std::int32_t Add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline constexpr std::int32_t Sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline constexpr std::int32_t Mul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
inline constexpr std::int32_t Neg(std::int32_t a) {
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a));
}
inline constexpr std::int32_t Abs(std::int32_t a) {
    return a < 0 ? Neg(a) : a;
}

/// Truncating division; 0 for a zero divisor, INT_MIN for INT_MIN / -1.
inline constexpr std::int32_t Div(std::int32_t a, std::int32_t b) {
    if (b == 0) return 0;
    if (b == -1) return Neg(a);
    return a / b;
}
/// Remainder with the sign of the dividend; 0 for a zero divisor and for INT_MIN % -1.
inline constexpr std::int32_t Mod(std::int32_t a, std::int32_t b) {
    if (b == 0 || b == -1) return 0;
    return a % b;
}

/// (int) of a float: truncation toward zero, saturating, NaN gives 0.
inline std::int32_t FloatToInt(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return kMax;
    if (v <= -2147483648.0f) return kMin;
    return static_cast<std::int32_t>(v);
}
inline std::int32_t DoubleToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return kMax;
    if (v <= -2147483648.0) return kMin;
    return static_cast<std::int32_t>(v);
}

/// Nearest int with halves to the even neighbour, saturating, NaN gives 0.
inline std::int32_t RoundHalfEvenToInt(float v) {
    if (std::isnan(v)) return 0;
    // nearbyint rounds half to even in the default rounding mode, which we never change.
    return FloatToInt(std::nearbyint(v));
}

}  // namespace intarith
