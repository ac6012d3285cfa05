/*
 * Stores pixels in CPU memory and fills them from PNG data, single pixels or blocks of coverage.
 * Sizes pass CheckSize before storage is allocated, and DecodePng also checks the declared size
 * before decoding. Rows are stored from the top down, while GetPixel and SetPixel count y from the
 * bottom, with Offset converting between the two. SetPixel and WriteAlphaBlock raise version_
 * after writing, which is how a change to the pixels is noticed.
 */
#include "engine/ui/texture.h"

#include <cstring>
#include <string>

#include <stb_image.h>

#include "engine/data_error.h"
#include "engine/exception.h"

namespace ui {
namespace {

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void CheckSize(int width, int height) {
    // The side and area limits apply together: 8192 x 2048 is exactly kMaxPixels and passes, while
    // 8192 x 4096 is refused although both sides are allowed.
    if (width < 1 || height < 1 || width > Texture::kMaxSide || height > Texture::kMaxSide ||
        static_cast<std::int64_t>(width) * height > Texture::kMaxPixels)
        throw engine::ArgumentOutOfRangeException(
            "texture size " + std::to_string(width) + " x " + std::to_string(height) +
            " is outside the limits (sides 1.." + std::to_string(Texture::kMaxSide) + ", at most " +
            std::to_string(Texture::kMaxPixels) + " pixels)");
}

}  // namespace

Texture::Texture(int width, int height, TextureFormat format, std::string name)
    : UiAsset(std::move(name)), width_(width), height_(height), format_(format) {
    // Must come before the assign, where a negative side cast to size_t would become a huge
    // number.
    CheckSize(width, height);
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                       static_cast<std::size_t>(bytesPerPixel()),
                   0);
}

std::unique_ptr<Texture> Texture::DecodePng(std::string_view bytes, const std::string& file) {
    if (bytes.size() < sizeof(kPngSignature) ||
        std::memcmp(bytes.data(), kPngSignature, sizeof(kPngSignature)) != 0)
        throw engine::DataError(file, "", "not a PNG file (no PNG signature)");
    if (bytes.size() > kMaxPngBytes)
        throw engine::DataError(file, "",
                                "PNG file of " + std::to_string(bytes.size()) + " bytes is larger than " +
                                    std::to_string(kMaxPngBytes));
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    // The kMaxPngBytes check above guarantees that the size fits in an int.
    const int length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    // The header first, so that a huge declared size is refused before anything is allocated.
    if (stbi_info_from_memory(data, length, &width, &height, &channels) == 0)
        throw engine::DataError(file, "", std::string("corrupt PNG: ") + stbi_failure_reason());
    // Rethrown as DataError, so a bad size is reported with the file's name like the other
    // decoding failures.
    try {
        CheckSize(width, height);
    } catch (const engine::ArgumentOutOfRangeException& e) {
        throw engine::DataError(file, "", std::string("PNG ") + e.what());
    }
    // The final 4 asks stb_image for four channels whatever the file holds, which matches the
    // RGBA8 buffer copied into below.
    stbi_uc* decoded = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (decoded == nullptr)
        throw engine::DataError(file, "", std::string("corrupt PNG: ") + stbi_failure_reason());
    // Takes ownership at once, so the decoded pixels are freed even if creating the texture
    // throws.
    std::unique_ptr<stbi_uc, void (*)(void*)> owned(decoded, stbi_image_free);
    auto texture = std::make_unique<Texture>(width, height, TextureFormat::RGBA8);
    std::memcpy(texture->pixels_.data(), decoded, texture->pixels_.size());
    return texture;
}

std::size_t Texture::Offset(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw engine::ArgumentOutOfRangeException("pixel " + std::to_string(x) + ", " + std::to_string(y) +
                                                  " is outside the texture");
    // Turns y from the bottom into a row from the top. In a 10 x 4 RGBA8 texture, pixel 2, 0 lies
    // in row 3, at byte (3 * 10 + 2) * 4 = 128.
    const std::size_t row = static_cast<std::size_t>(height_ - 1 - y);
    return (row * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) *
           static_cast<std::size_t>(bytesPerPixel());
}

engine::Color32 Texture::GetPixel(int x, int y) const {
    const std::size_t at = Offset(x, y);
    if (format_ == TextureFormat::Alpha8) return {255, 255, 255, pixels_[at]};
    return {pixels_[at], pixels_[at + 1], pixels_[at + 2], pixels_[at + 3]};
}

void Texture::SetPixel(int x, int y, engine::Color32 color) {
    const std::size_t at = Offset(x, y);
    if (format_ == TextureFormat::Alpha8) {
        // Only alpha is kept, so any colour written here reads back as white with that alpha.
        pixels_[at] = color.a;
    } else {
        pixels_[at] = color.r;
        pixels_[at + 1] = color.g;
        pixels_[at + 2] = color.b;
        pixels_[at + 3] = color.a;
    }
    ++version_;
}

// Here y counts from the top and does not go through Offset: row 0 of a texture 4 high is y = 3
// for GetPixel. pitch is the distance in bytes between source rows and may differ from width. A
// block of height 0 copies nothing but still raises the version.
void Texture::WriteAlphaBlock(int x, int y, int width, int height, const std::uint8_t* rows, int pitch) {
    if (format_ != TextureFormat::Alpha8)
        throw engine::InvalidOperationException("WriteAlphaBlock needs an Alpha8 texture");
    if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > width_ || y + height > height_)
        throw engine::ArgumentOutOfRangeException("the block lies outside the texture");
    for (int row = 0; row < height; ++row)
        std::memcpy(&pixels_[static_cast<std::size_t>(y + row) * static_cast<std::size_t>(width_) +
                             static_cast<std::size_t>(x)],
                    rows + static_cast<std::ptrdiff_t>(row) * pitch, static_cast<std::size_t>(width));
    ++version_;
}

}  // namespace ui
