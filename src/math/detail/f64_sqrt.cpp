#include "math/detail/f64_sqrt.h"

#include <cmath>

namespace f64_detail {

std::uint64_t SqrtBitwise(std::uint64_t raw) {
    std::uint64_t num = raw;
    std::uint64_t result = 0;
    std::uint64_t bit = std::uint64_t{1} << 62;
    while (bit > num) bit >>= 2;
    for (int pass = 0; pass < 2; ++pass) {
        while (bit != 0) {
            if (num >= result + bit) {
                num -= result + bit;
                result = (result >> 1) + bit;
            } else {
                result >>= 1;
            }
            bit >>= 2;
        }
        if (pass == 0) {
            // Shifting the remainder up by 32 would lose bits: pre-subtract the first step of the
            // second pass instead.
            if (num > 0xFFFFFFFFu) {
                num = ((num - result) << 32) - 0x80000000u;
                result = (result << 32) + 0x80000000u;
            } else {
                num <<= 32;
                result <<= 32;
            }
            bit = std::uint64_t{1} << 30;
        }
    }
    if (num > result) ++result;
    return result;
}

std::uint64_t SqrtFast(std::uint64_t raw) {
    // From raw 2^62 on, the first pass can leave a remainder above 32 bits, where the definition
    // takes its own path; those values use it directly.
    if (raw >= (std::uint64_t{1} << 62)) return SqrtBitwise(raw);
    using U128 = unsigned __int128;
    const U128 n = static_cast<U128>(raw) << 32;
    // sqrt(raw * 2^32) = sqrt(raw) * 2^16; the estimate is off by at most one.
    std::uint64_t r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(raw)) * 65536.0);
    while (static_cast<U128>(r) * r > n) --r;
    while (static_cast<U128>(r + 1) * (r + 1) <= n) ++r;
    // Round to nearest: up when the remainder n - r^2 exceeds r (no ties: n is an integer).
    if (n - static_cast<U128>(r) * r > r) ++r;
    return r;
}

}  // namespace f64_detail
