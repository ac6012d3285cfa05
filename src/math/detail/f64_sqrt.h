// The two forms of the F64 square root: the bitwise digit-by-digit root of raw * 2^32 in two passes
// of 32 result bits (the definition), and a fast form that gives the same bits.
#pragma once

#include <cstdint>

namespace f64_detail {

/// The defining algorithm, for a non-negative raw value.
std::uint64_t SqrtBitwise(std::uint64_t raw);
/// Same result as SqrtBitwise: an estimate from the double square root, corrected with exact
/// 128-bit integer arithmetic, so the estimate's own rounding never reaches the result.
std::uint64_t SqrtFast(std::uint64_t raw);

}  // namespace f64_detail
