/*
 * Pins the text form of floating-point values: the uppercase hex digits of their bytes in memory
 * order, lowest byte first on a little-endian machine. Vectors and quaternions join the same
 * component text inside parentheses.
 */
#include "math/hex_printer.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(HexPrinter, BytesInMemoryOrder) {
    EXPECT_EQ(HexPrinter::ToHex(1.0f), "0000803F");
    // Negative zero compares equal to zero, so only its bytes tell them apart: the bits 0x80000000
    // come out as 00000080.
    EXPECT_EQ(HexPrinter::ToHex(-0.0f), "00000080");
    EXPECT_EQ(HexPrinter::ToHex(0.1f), "CDCCCC3D");
    EXPECT_EQ(HexPrinter::ToHex(std::numeric_limits<float>::quiet_NaN()), "0000C07F");
    EXPECT_EQ(HexPrinter::ToHex(1.0), "000000000000F03F");
    EXPECT_EQ(HexPrinter::ToHex(-2.5), "00000000000004C0");
}

TEST(HexPrinter, VectorsListTheirComponents) {
    EXPECT_EQ(HexPrinter::ToHex(engine::Vector2(1.0f, 0.0f)), "(0000803F, 00000000)");
    EXPECT_EQ(HexPrinter::ToHex(engine::Vector3(1.0f, 0.0f, -0.0f)), "(0000803F, 00000000, 00000080)");
    EXPECT_EQ(HexPrinter::ToHex(engine::Vector4(0.0f, 0.0f, 0.0f, 1.0f)),
              "(00000000, 00000000, 00000000, 0000803F)");
    EXPECT_EQ(HexPrinter::ToHex(engine::Quaternion(0.0f, 0.0f, 1.0f, 0.0f)),
              "(00000000, 00000000, 0000803F, 00000000)");
}

}  // namespace
