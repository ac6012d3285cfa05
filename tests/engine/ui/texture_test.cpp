/*
 * Checks that PNG bytes decode to the right pixels, that bad files end in a DataError naming the
 * file, and that textures made in code keep to their limits and format. No image files are needed:
 * MakePng encodes a picture whose colours tell their own coordinates, and HeaderOnly and the
 * corrupt cases are made by altering its output. Rows are stored top first while GetPixel counts
 * from the bottom, which the expected values depend on.
 */
#include "engine/ui/texture.h"

#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstring>
#include <string>

#include "engine/data_error.h"
#include "engine/exception.h"

namespace {

using ui::Texture;

// A PNG of w x h whose pixel (x, y from the top) is (x, y, 7, 255).
std::string MakePng(int w, int h) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rgba[static_cast<std::size_t>((y * w + x) * 4)];
            // The coordinates are stored in one byte each, so they identify a pixel only up to 256
            // columns and rows; the tests use far smaller pictures.
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            p[2] = 7;
            p[3] = 255;
        }
    std::string bytes;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            // stb hands over the encoded bytes through this callback, and the context pointer is
            // the string passed below. Appending keeps the result right however many pieces
            // arrive.
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<std::size_t>(size));
        },
        &bytes, w, h, 4, rgba.data(), w * 4);
    return bytes;
}

// The PNG header with a declared size (and a CRC the decoder does not check first).
std::string HeaderOnly(std::uint32_t w, std::uint32_t h) {
    std::string png = MakePng(2, 2);
    // Writes a big-endian number, as PNG stores them: 100000 becomes the bytes 00 01 86 A0.
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            png[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    };
    // Width and height follow the 8-byte signature and the header chunk's 4-byte length and 4-byte
    // type, at offsets 16 and 20.
    put(16, w);
    put(20, h);
    return png;
}

TEST(TextureTest, DecodesToRgbaWithTheBottomRowAtYZero) {
    const auto texture = Texture::DecodePng(MakePng(5, 3), "five.png");
    EXPECT_EQ(texture->width(), 5);
    EXPECT_EQ(texture->height(), 3);
    EXPECT_EQ(texture->format(), ui::TextureFormat::RGBA8);
    EXPECT_EQ(texture->pixels().size(), 5u * 3u * 4u);
    // Rows are kept as the file stores them (top first); GetPixel counts from the bottom.
    EXPECT_EQ(texture->GetPixel(4, 0), engine::Color32(4, 2, 7, 255));
    // In a texture 3 high, y 2 is stored row 3 - 1 - 2 = 0, the top one, so the green value is 0.
    EXPECT_EQ(texture->GetPixel(1, 2), engine::Color32(1, 0, 7, 255));
    // Valid x runs from 0 to 4, so the width itself is the first value refused.
    EXPECT_THROW(texture->GetPixel(5, 0), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(texture->GetPixel(0, -1), engine::ArgumentOutOfRangeException);
}

TEST(TextureTest, HostileFilesAreLocatedErrors) {
    const std::string good = MakePng(4, 4);
    std::string corruptData = good;
    // Leaves the structure intact and overwrites the pixel data with its checksum: 41 is the
    // signature (8), the header chunk (25) and the data chunk's length and type (8), and the last
    // 12 bytes are the end chunk.
    for (std::size_t i = 41; i < corruptData.size() - 12; ++i) corruptData[i] = static_cast<char>(0x5A);
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // The two oversized headers sit on the data of a 2 x 2 picture. Expecting "outside the limits"
    // instead of "corrupt PNG" means that the declared size is judged before the pixel data. A
    // zero size counts as corrupt.
    const Case cases[] = {
        {"empty", "", "not a PNG file"},
        {"jpeg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(100, 'x'), "not a PNG file"},
        {"signature only", good.substr(0, 8), "corrupt PNG"},
        {"truncated", good.substr(0, good.size() / 2), "corrupt PNG"},
        {"garbage pixels", corruptData, "corrupt PNG"},
        {"too wide", HeaderOnly(100000, 1), "outside the limits"},
        {"too many pixels", HeaderOnly(8000, 8000), "outside the limits"},
        {"zero size", HeaderOnly(0, 4), "corrupt PNG"},
    };
    for (const Case& c : cases) {
        try {
            Texture::DecodePng(c.bytes, "UI/Bad.png");
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const engine::DataError& e) {
            EXPECT_EQ(e.file(), "UI/Bad.png") << c.name;
            EXPECT_NE(e.message().find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST(TextureTest, MadeInCodeWithinLimits) {
    Texture t(3, 2, ui::TextureFormat::Alpha8);
    t.SetPixel(2, 1, {9, 9, 9, 200});
    // Alpha8 keeps the alpha alone: the 9s are lost and the colour reads back as white.
    EXPECT_EQ(t.GetPixel(2, 1), engine::Color32(255, 255, 255, 200));
    const std::uint64_t before = t.version();
    const std::uint8_t block[2] = {1, 2};
    t.WriteAlphaBlock(0, 0, 2, 1, block, 2);
    EXPECT_GT(t.version(), before);
    // The block was written to row 0, the top row, which GetPixel calls y 1 in a texture 2 high; x
    // 1 holds the second byte.
    EXPECT_EQ(t.GetPixel(1, 1), engine::Color32(255, 255, 255, 2));
    // Columns 2 and 3 are asked for, but the last column is 2.
    EXPECT_THROW(t.WriteAlphaBlock(2, 0, 2, 1, block, 2), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(Texture(0, 5), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(Texture(Texture::kMaxSide + 1, 1), engine::ArgumentOutOfRangeException);
    Texture rgba(1, 1);
    EXPECT_THROW(rgba.WriteAlphaBlock(0, 0, 1, 1, block, 1), engine::InvalidOperationException);
}

}  // namespace
