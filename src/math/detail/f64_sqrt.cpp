#include "math/detail/f64_sqrt.h"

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

}  // namespace f64_detail
