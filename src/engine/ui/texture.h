// A texture kept on the CPU: RGBA8 pixels (decoded PNGs, pictures made in code) or 8-bit coverage
// (glyph pages). Native sizes need no GPU; the renderer uploads lazily (premultiplying alpha) and
// re-uploads when version() changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/color.h"
#include "engine/ui/ui_asset.h"

namespace ui {

enum class TextureFormat { RGBA8, Alpha8 };

class Texture : public UiAsset {
public:
    /// Largest side and pixel count a texture may have (decoded or made).
    static constexpr int kMaxSide = 8192;
    static constexpr std::int64_t kMaxPixels = 4096LL * 4096LL;
    /// Largest PNG file read.
    static constexpr std::size_t kMaxPngBytes = 64u * 1024u * 1024u;

    /// A cleared texture; throws ArgumentOutOfRangeException for a size outside the limits.
    Texture(int width, int height, TextureFormat format = TextureFormat::RGBA8, std::string name = "Texture");

    /// Decodes a PNG file's bytes to RGBA8. Throws DataError naming `file` for anything that is
    /// not a PNG within the limits.
    static std::unique_ptr<Texture> DecodePng(std::string_view bytes, const std::string& file);

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    int bytesPerPixel() const { return format_ == TextureFormat::RGBA8 ? 4 : 1; }
    /// Rows from the top of the picture down, as stored in image files.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    /// The pixel at x, y counted from the bottom-left (texture space); Alpha8 reads as white with
    /// that alpha. Throws ArgumentOutOfRangeException outside the texture.
    engine::Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, engine::Color32 color);
    /// Copies a block of 8-bit coverage into an Alpha8 texture (rows from the top).
    void WriteAlphaBlock(int x, int y, int width, int height, const std::uint8_t* rows, int pitch);
    /// Changes whenever the pixels change.
    std::uint64_t version() const { return version_; }

    /// Drawn from a render target (the renderer flips v for it).
    bool isRenderTexture = false;

private:
    std::size_t Offset(int x, int y) const;
    int width_;
    int height_;
    TextureFormat format_;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t version_ = 0;
};

}  // namespace ui
