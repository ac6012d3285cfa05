/*
 * Checks packing two integers into one of twice the width and splitting them again, for signed and
 * unsigned overloads. Literal bit patterns fix the layout of the 64-bit form, and round trips
 * cover the extremes of both widths.
 */
#include "core/misc.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

TEST(MiscTest, EncodeLongPutsFirstInHighHalf) {
    // The second value must be zero-extended before it is merged: sign-extending -1 would fill the
    // high half with ones and lose the 1.
    EXPECT_EQ(static_cast<std::uint64_t>(Misc::EncodeLong(1, -1)), 0x00000001FFFFFFFFull);
    EXPECT_EQ(Misc::EncodeLong(std::uint32_t{2}, std::uint32_t{3}), 0x0000000200000003ull);
    EXPECT_EQ(Misc::EncodeLong(-1, 0), static_cast<std::int64_t>(0xFFFFFFFF00000000ull));
}

TEST(MiscTest, SignedRoundTrips) {
    const std::vector<std::pair<int, int>> longs = {
        {0, 0}, {1, -1}, {-1, -1}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}};
    for (const auto& [a, b] : longs) {
        int ra = 0, rb = 0;
        Misc::DecodeLong(Misc::EncodeLong(a, b), ra, rb);
        EXPECT_EQ(ra, a);
        EXPECT_EQ(rb, b);
    }
    // Negative values in both places show that decoding restores each half's sign.
    const std::vector<std::pair<short, short>> ints = {{-1, -1}, {SHRT_MIN, SHRT_MAX}, {7, -300}};
    for (const auto& [a, b] : ints) {
        std::int16_t ra = 0, rb = 0;
        Misc::DecodeInt(Misc::EncodeInt(a, b), ra, rb);
        EXPECT_EQ(ra, a);
        EXPECT_EQ(rb, b);
    }
    EXPECT_EQ(Misc::EncodeInt(std::int16_t{-1}, std::int16_t{-1}), -1);
}

TEST(MiscTest, UnsignedForms) {
    std::uint16_t a = 0, b = 0;
    // Values with the top bit set, such as 0xABCD, must come back without sign extension.
    Misc::DecodeInt(Misc::EncodeInt(std::uint16_t{0xABCD}, std::uint16_t{0x1234}), a, b);
    EXPECT_EQ(a, 0xABCD);
    EXPECT_EQ(b, 0x1234);
    std::uint32_t la = 0, lb = 0;
    Misc::DecodeLong(std::uint64_t{0xDEADBEEF00C0FFEEull}, la, lb);
    EXPECT_EQ(la, 0xDEADBEEFu);
    EXPECT_EQ(lb, 0x00C0FFEEu);
}

}  // namespace
