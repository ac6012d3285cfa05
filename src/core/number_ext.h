// Number helpers for 32-bit integers and floats. Integer forms wrap on overflow (two's complement).
#pragma once

#include <cstdint>
#include <limits>

namespace NumberExt {

inline int Squared(int n) {
    return static_cast<int>(static_cast<std::uint32_t>(n) * static_cast<std::uint32_t>(n));
}
inline float Squared(float n) {
    return n * n;
}

/// n * |n|: the square with the sign of n. |INT_MIN| is INT_MIN, so AbsSquared(INT_MIN) wraps to 0.
inline int AbsSquared(int n) {
    const std::uint32_t magnitude =
        n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
    return static_cast<int>(static_cast<std::uint32_t>(n) * magnitude);
}
inline float AbsSquared(float n) {
    return n * (n < 0.0f ? -n : n);
}

/// n * n * n, multiplied left to right.
inline int Cubed(int n) {
    const auto u = static_cast<std::uint32_t>(n);
    return static_cast<int>(u * u * u);
}
inline float Cubed(float n) {
    return n * n * n;
}

/// min <= n < max: the lower bound inclusive, the upper exclusive.
inline bool IsBetween(int n, int min, int max) {
    return min <= n && n < max;
}
inline bool IsBetween(float n, float min, float max) {
    return min <= n && n < max;
}

}  // namespace NumberExt
