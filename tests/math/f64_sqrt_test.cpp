#include "math/detail/f64_sqrt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

using f64_detail::SqrtBitwise;
using f64_detail::SqrtFast;

TEST(F64Sqrt, FastFormMatchesTheBitwiseDefinitionOnSpreadValues) {
    std::mt19937_64 rng(99);
    for (int i = 0; i < 300000; ++i) {
        const std::uint64_t raw = (rng() >> 1) >> (rng() % 63);
        ASSERT_EQ(SqrtFast(raw), SqrtBitwise(raw)) << raw;
    }
}

// The rounding decides at n = r^2 + r (stays r) against r^2 + r + 1 (goes up), with n = raw * 2^32.
// Raw values whose n lands right around those points, and around exact squares, are the ones an
// estimate off by one would get wrong.
TEST(F64Sqrt, FastFormMatchesAtRoundingAndSquareBoundaries) {
    using U128 = unsigned __int128;
    std::mt19937_64 rng(5);
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t r = rng() >> (17 + rng() % 40);  // roots below 2^47
        for (const U128 n :
             {static_cast<U128>(r) * r, static_cast<U128>(r) * r + r, static_cast<U128>(r) * r + r + 1}) {
            const auto raw = static_cast<std::uint64_t>(n >> 32);
            for (const std::uint64_t candidate : {raw - 1, raw, raw + 1}) {
                if (candidate >= (std::uint64_t{1} << 63)) continue;
                ASSERT_EQ(SqrtFast(candidate), SqrtBitwise(candidate)) << candidate;
            }
        }
    }
}

TEST(F64Sqrt, FastFormMatchesWhereTheRootIsNearAHalf) {
    // n = raw * 2^32 close to (r + 1/2)^2: the double root's fraction is near one half, and only the
    // exact remainder decides.
    std::mt19937_64 rng(23);
    for (int i = 0; i < 100000; ++i) {
        const double root = static_cast<double>(rng() >> (20 + rng() % 35)) + 0.5;
        const auto raw = static_cast<std::uint64_t>(root * root / 4294967296.0);
        for (const std::uint64_t candidate : {raw - 1, raw, raw + 1}) {
            if (candidate >= (std::uint64_t{1} << 62)) continue;
            ASSERT_EQ(SqrtFast(candidate), SqrtBitwise(candidate)) << candidate;
        }
    }
}

TEST(F64Sqrt, FastFormMatchesAroundTheWideRemainderThreshold) {
    constexpr std::uint64_t kThreshold = std::uint64_t{1} << 62;
    for (std::uint64_t d = 0; d < 4096; ++d) {
        ASSERT_EQ(SqrtFast(kThreshold - 1 - d), SqrtBitwise(kThreshold - 1 - d));
        ASSERT_EQ(SqrtFast(kThreshold + d), SqrtBitwise(kThreshold + d));
    }
    for (const std::uint64_t raw :
         {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3}, std::uint64_t{0xFFFFFFFF},
          std::uint64_t{0x100000000}, std::uint64_t{INT64_MAX}})
        EXPECT_EQ(SqrtFast(raw), SqrtBitwise(raw)) << raw;
}

TEST(F64Sqrt, BitwiseDefinitionRoundsToNearest) {
    // raw 2 is 2^-31: its root is 2^-15.5, 92681.9 raw steps.
    EXPECT_EQ(SqrtBitwise(2), 92682u);
    EXPECT_EQ(SqrtBitwise(std::uint64_t{2} << 32), 0x16A09E668u);
    EXPECT_EQ(SqrtBitwise(std::uint64_t{9} << 32), std::uint64_t{3} << 32);
}

}  // namespace
