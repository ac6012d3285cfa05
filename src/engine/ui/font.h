// Fonts for UI text: metrics and glyphs at a pixel size, rasterised on first use into an 8-bit
// atlas (pages of 512 x 512) per pixel size. FreeTypeFont reads a font file (hinting off);
// FixedMetricsFont is the fixed-metrics font of layout tests (every glyph one box).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/rect.h"
#include "engine/ui/texture.h"
#include "engine/ui/ui_asset.h"

namespace ui {

/// Line metrics at a pixel size, in pixels.
struct FontMetrics {
    float ascent = 0.0f;   // baseline to the top of the line
    float descent = 0.0f;  // baseline to the bottom of the line (positive)
    float lineHeight = 0.0f;
};

/// A glyph at a pixel size, in pixels: the quad lies from (left, top - height) to
/// (left + width, top) relative to the pen on the baseline.
struct Glyph {
    float advance = 0.0f;
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    engine::Rect uv;
    Texture* page = nullptr;  // nullptr: nothing to draw (space, missing glyph)
};

class Font : public UiAsset {
public:
    /// Pixel sizes a font renders (larger requests are cut to this).
    static constexpr int kMaxPixelSize = 256;
    static constexpr int kPageSize = 512;

    virtual FontMetrics Metrics(int pixelSize) = 0;
    /// The glyph of a code point; a code point the font lacks has no quad and no advance.
    const Glyph& GetGlyph(char32_t codePoint, int pixelSize);
    /// Atlas pages made so far at a pixel size.
    std::vector<const Texture*> pages(int pixelSize) const;

protected:
    explicit Font(std::string name) : UiAsset(std::move(name)) {}
    struct Bitmap {
        int width = 0;
        int height = 0;
        int pitch = 0;
        const std::uint8_t* rows = nullptr;  // 8-bit coverage, rows from the top
    };
    /// Fills the glyph's metrics and its coverage bitmap; false when the font lacks it.
    virtual bool Rasterise(char32_t codePoint, int pixelSize, Glyph& glyph, Bitmap& bitmap) = 0;

private:
    struct Atlas {
        std::vector<std::unique_ptr<Texture>> pages;
        int x = 0;
        int y = 0;
        int rowHeight = 0;
    };
    void Place(Atlas& atlas, int pixelSize, Glyph& glyph, const Bitmap& bitmap);
    std::map<int, Atlas> atlases_;
    std::map<std::pair<int, char32_t>, Glyph> glyphs_;
};

/// The metrics of a FixedMetricsFont, as fractions of the pixel size.
struct FixedFontShape {
    float advance = 0.5f;
    float glyphWidth = 0.5f;
    float glyphHeight = 0.7f;
    float ascent = 0.8f;
    float descent = 0.2f;
    float lineHeight = 1.0f;
};

class FixedMetricsFont : public Font {
public:
    using Shape = FixedFontShape;
    explicit FixedMetricsFont(Shape shape = {}, std::string name = "FixedMetricsFont");
    FontMetrics Metrics(int pixelSize) override;
    const Shape& shape() const { return shape_; }

protected:
    bool Rasterise(char32_t codePoint, int pixelSize, Glyph& glyph, Bitmap& bitmap) override;

private:
    Shape shape_;
    std::vector<std::uint8_t> solid_;
};

class FreeTypeFont : public Font {
public:
    /// Opens face `faceIndex` of a font file. Throws DataError naming `displayName` when FreeType
    /// cannot read it.
    static std::unique_ptr<FreeTypeFont> Open(const std::string& file, int faceIndex,
                                              const std::string& displayName);
    ~FreeTypeFont() override;
    FontMetrics Metrics(int pixelSize) override;
    std::string familyName() const;

protected:
    bool Rasterise(char32_t codePoint, int pixelSize, Glyph& glyph, Bitmap& bitmap) override;

private:
    FreeTypeFont();
    bool SetSize(int pixelSize);
    struct Library;
    std::unique_ptr<Library> ft_;
};

/// Whether a code point may start or end a line by itself (CJK ideographs and punctuation).
bool IsCjk(char32_t codePoint);

}  // namespace ui
