// The two forms of the F64 square root: the bitwise digit-by-digit root of raw * 2^32 in two passes
// of 32 result bits (the definition), and a fast form that gives the same bits.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace f64_detail {

/// The defining algorithm, for a non-negative raw value.
std::uint64_t SqrtBitwise(std::uint64_t raw);
/// Same result as SqrtBitwise: the double square root, which already rounds the same way except
/// near a half, where exact 128-bit integer arithmetic decides; the double's own rounding never
/// reaches the result.
inline std::uint64_t SqrtFast(std::uint64_t raw) {
    // From raw 2^62 on, the first pass can leave a remainder above 32 bits, where the definition
    // takes its own path; those values use it directly.
    if (raw >= (std::uint64_t{1} << 62)) return SqrtBitwise(raw);
    // The result is sqrt(n) rounded to nearest, n = raw * 2^32 (no ties: n is an integer). The double
    // root s = sqrt(raw) * 2^16 is within 2^-10 of sqrt(n) while raw is exact in a double (below
    // 2^53), and within 0.025 above, where raw is rounded once; so s rounds the same way unless its
    // fraction lies that close to one half, and only then is the exact remainder needed.
    const double s = std::sqrt(static_cast<double>(raw)) * 65536.0;
    // s is below 2^47, so adding 2^52 rounds it to the nearest integer in the low mantissa bits:
    // r and the residual s - r in [-0.5, 0.5] without a round trip through the integer unit.
    constexpr double kShift = 0x1p52;
    const double shifted = s + kShift;
    auto r = std::bit_cast<std::uint64_t>(shifted) - std::bit_cast<std::uint64_t>(kShift);
    const double residual = s - (shifted - kShift);
    const double margin = raw < (std::uint64_t{1} << 53) ? 0x1p-10 : 0.03;
    if (std::fabs(residual) < 0.5 - margin) return r;
    using U128 = unsigned __int128;
    const U128 n = static_cast<U128>(raw) << 32;
    // r is floor(sqrt(n)) or one off it either way.
    if (static_cast<U128>(r) * r > n) --r;
    if (static_cast<U128>(r + 1) * (r + 1) <= n) ++r;
    // Round up when the remainder n - r^2 exceeds r.
    return n - static_cast<U128>(r) * r > r ? r + 1 : r;
}

}  // namespace f64_detail
