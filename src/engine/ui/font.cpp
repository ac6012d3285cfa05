/*
 * Rasterises a glyph on first request, packs it into an atlas page for its pixel size and serves
 * it from a cache afterwards. GetGlyph drives this: the subclass's Rasterise fills the metrics and
 * lends a bitmap, which Place must copy before the next Rasterise call reuses that memory.
 * FreeTypeFont takes its coverage from a FreeType face that holds one current size at a time,
 * while FixedMetricsFont makes solid boxes.
 */
#include "engine/ui/font.h"

#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/data_error.h"
#include "engine/log.h"

namespace ui {

const Glyph& Font::GetGlyph(char32_t codePoint, int pixelSize) {
    // Clamped before the key is built, so a request for 300 shares the entries of 256.
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    const auto key = std::make_pair(pixelSize, codePoint);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph glyph;
    Bitmap bitmap;
    // Clears whatever a failed call may have filled in. The empty glyph is cached too, so a
    // missing code point is not tried again.
    if (!Rasterise(codePoint, pixelSize, glyph, bitmap)) glyph = Glyph();
    if (bitmap.width > 0 && bitmap.height > 0) Place(atlases_[pixelSize], pixelSize, glyph, bitmap);
    // Map nodes do not move on insertion, so references handed out earlier stay valid.
    return glyphs_.emplace(key, glyph).first->second;
}

void Font::Place(Atlas& atlas, int pixelSize, Glyph& glyph, const Bitmap& bitmap) {
    constexpr int kPadding = 1;
    if (bitmap.width + kPadding > kPageSize || bitmap.height + kPadding > kPageSize) {
        engine::Debug::LogWarning("glyph of " + std::to_string(bitmap.width) + " x " +
                                  std::to_string(bitmap.height) +
                                  " pixels does not fit an atlas page; it is not drawn");
        glyph.page = nullptr;
        return;
    }
    // Starts a new row below the tallest glyph of the current one: at x = 500 a glyph 20 wide
    // needs 521 of 512 pixels.
    if (atlas.pages.empty() || atlas.x + bitmap.width + kPadding > kPageSize) {
        atlas.x = 0;
        atlas.y += atlas.rowHeight;
        atlas.rowHeight = 0;
    }
    // Must follow the row step, which may have moved y too far down. Only the last page is filled;
    // space left on earlier ones is not used again.
    if (atlas.pages.empty() || atlas.y + bitmap.height + kPadding > kPageSize) {
        atlas.pages.push_back(std::make_unique<Texture>(
            kPageSize, kPageSize, TextureFormat::Alpha8,
            name() + " " + std::to_string(pixelSize) + "px page " + std::to_string(atlas.pages.size())));
        atlas.x = 0;
        atlas.y = 0;
        atlas.rowHeight = 0;
    }
    Texture& page = *atlas.pages.back();
    page.WriteAlphaBlock(atlas.x, atlas.y, bitmap.width, bitmap.height, bitmap.rows, bitmap.pitch);
    // Page rows run from the top, texture coordinates from the bottom.
    const float size = static_cast<float>(kPageSize);
    // The rectangle starts at the glyph's bottom edge: one 10 pixels high at y = 0 gets v = 1 - 10
    // / 512, about 0.98.
    glyph.uv = {atlas.x / size, 1.0f - (atlas.y + bitmap.height) / size, bitmap.width / size,
                bitmap.height / size};
    // Pages are held by pointer, so this address survives growth of the page list.
    glyph.page = &page;
    atlas.x += bitmap.width + kPadding;
    atlas.rowHeight = std::max(atlas.rowHeight, bitmap.height + kPadding);
}

std::vector<const Texture*> Font::pages(int pixelSize) const {
    std::vector<const Texture*> out;
    if (auto it = atlases_.find(pixelSize); it != atlases_.end())
        for (const auto& page : it->second.pages) out.push_back(page.get());
    return out;
}

FixedMetricsFont::FixedMetricsFont(Shape shape, std::string name) : Font(std::move(name)), shape_(shape) {}

FontMetrics FixedMetricsFont::Metrics(int pixelSize) {
    const float size = static_cast<float>(std::clamp(pixelSize, 1, kMaxPixelSize));
    return {shape_.ascent * size, shape_.descent * size, shape_.lineHeight * size};
}

bool FixedMetricsFont::Rasterise(char32_t codePoint, int pixelSize, Glyph& glyph, Bitmap& bitmap) {
    const float size = static_cast<float>(pixelSize);
    glyph.advance = shape_.advance * size;
    // Blanks keep their advance but leave the bitmap empty, so GetGlyph places nothing and the
    // page stays null.
    if (codePoint == U' ' || codePoint == U'\t' || codePoint == 0x3000) return true;
    glyph.left = 0.0f;
    glyph.top = shape_.glyphHeight * size;
    glyph.width = shape_.glyphWidth * size;
    glyph.height = shape_.glyphHeight * size;
    // Truncation could give 0, as with a width of 0.5 at size 1, and an empty bitmap would not be
    // placed.
    bitmap.width = std::max(1, static_cast<int>(glyph.width));
    bitmap.height = std::max(1, static_cast<int>(glyph.height));
    bitmap.pitch = bitmap.width;
    // A member rather than a local, because the bitmap only points at these bytes and is read
    // after the return.
    solid_.assign(static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height), 255);
    bitmap.rows = solid_.data();
    return true;
}

struct FreeTypeFont::Library {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The pixel size last set on the face; 0 means none yet, which no clamped request equals.
    int size = 0;
};

FreeTypeFont::FreeTypeFont() : Font("Font"), ft_(std::make_unique<Library>()) {}

FreeTypeFont::~FreeTypeFont() {
    // The face goes first, since closing the library destroys its faces. The null checks cover a
    // font whose Open threw midway.
    if (ft_->face != nullptr) FT_Done_Face(ft_->face);
    if (ft_->library != nullptr) FT_Done_FreeType(ft_->library);
}

std::unique_ptr<FreeTypeFont> FreeTypeFont::Open(const std::string& file, int faceIndex,
                                                 const std::string& displayName) {
    // Owned from the start, so each throw below still releases what was opened. The private
    // constructor rules out make_unique.
    std::unique_ptr<FreeTypeFont> font(new FreeTypeFont());
    if (FT_Init_FreeType(&font->ft_->library) != 0)
        throw engine::DataError(displayName, "", "FreeType did not start");
    // FreeType gives a negative index a special meaning, so it is refused before the call.
    if (faceIndex < 0 || FT_New_Face(font->ft_->library, file.c_str(), faceIndex, &font->ft_->face) != 0)
        throw engine::DataError(
            displayName, "", "cannot read face " + std::to_string(faceIndex) + " of the font file " + file);
    if (!FT_IS_SCALABLE(font->ft_->face))
        throw engine::DataError(displayName, "", "the font file " + file + " is not a scalable font");
    font->set_name(font->familyName());
    return font;
}

std::string FreeTypeFont::familyName() const {
    const char* family = ft_->face->family_name;
    return family != nullptr ? family : "Font";
}

bool FreeTypeFont::SetSize(int pixelSize) {
    if (ft_->size == pixelSize) return true;
    // A width of 0 means the same as the height. The size is recorded only on success, so a failed
    // one is tried again.
    if (FT_Set_Pixel_Sizes(ft_->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
    ft_->size = pixelSize;
    return true;
}

FontMetrics FreeTypeFont::Metrics(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    if (!SetSize(pixelSize)) return {};
    const FT_Size_Metrics& m = ft_->face->size->metrics;
    // FreeType counts in 1/64 pixel, so 1216 is 19 pixels. Its descender is negative below the
    // baseline, hence the sign change.
    return {m.ascender / 64.0f, -m.descender / 64.0f, m.height / 64.0f};
}

bool FreeTypeFont::Rasterise(char32_t codePoint, int pixelSize, Glyph& glyph, Bitmap& bitmap) {
    if (!SetSize(pixelSize)) return false;
    const FT_UInt index = FT_Get_Char_Index(ft_->face, codePoint);
    // Index 0 is the font's missing-glyph box; failing here draws nothing instead.
    if (index == 0) return false;
    if (FT_Load_Glyph(ft_->face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) return false;
    const FT_GlyphSlot slot = ft_->face->glyph;
    // The atlas copy expects one byte per pixel with rows from the top; a negative pitch means
    // rows from the bottom.
    if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || slot->bitmap.pitch < 0) return false;
    glyph.advance = slot->advance.x / 64.0f;
    glyph.left = static_cast<float>(slot->bitmap_left);
    glyph.top = static_cast<float>(slot->bitmap_top);
    glyph.width = static_cast<float>(slot->bitmap.width);
    glyph.height = static_cast<float>(slot->bitmap.rows);
    bitmap.width = static_cast<int>(slot->bitmap.width);
    bitmap.height = static_cast<int>(slot->bitmap.rows);
    bitmap.pitch = slot->bitmap.pitch;
    // Borrowed from the face's glyph slot, which the next FT_Load_Glyph overwrites.
    bitmap.rows = slot->bitmap.buffer;
    return true;
}

bool IsCjk(char32_t c) {
    // Both ends are included. The first range also covers kana and punctuation such as U+3001;
    // Hangul syllables, from U+AC00, lie outside all four.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x2FA1F);
}

}  // namespace ui
