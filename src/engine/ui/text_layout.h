// Laying out UI text: UTF-8 decoding, <color=#RRGGBB[AA]> tags, line breaking (at spaces, and
// between CJK characters), vertical truncation, alignment, and one quad per visible glyph.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/color.h"
#include "engine/field_visitor.h"
#include "engine/rect.h"

namespace ui {

class Font;
class Texture;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
FRAY_ENUM(TextAnchor, {TextAnchor::UpperLeft, "UpperLeft"}, {TextAnchor::UpperCenter, "UpperCenter"},
          {TextAnchor::UpperRight, "UpperRight"}, {TextAnchor::MiddleLeft, "MiddleLeft"},
          {TextAnchor::MiddleCenter, "MiddleCenter"}, {TextAnchor::MiddleRight, "MiddleRight"},
          {TextAnchor::LowerLeft, "LowerLeft"}, {TextAnchor::LowerCenter, "LowerCenter"},
          {TextAnchor::LowerRight, "LowerRight"});
enum class HorizontalWrapMode { Wrap, Overflow };
FRAY_ENUM(HorizontalWrapMode, {HorizontalWrapMode::Wrap, "Wrap"}, {HorizontalWrapMode::Overflow, "Overflow"});
enum class VerticalWrapMode { Truncate, Overflow };
FRAY_ENUM(VerticalWrapMode, {VerticalWrapMode::Truncate, "Truncate"},
          {VerticalWrapMode::Overflow, "Overflow"});

struct StyledChar {
    char32_t codePoint;
    engine::Color color;
};

/// Code points of UTF-8 text; each byte of a malformed sequence reads as U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
/// The characters to draw: with rich text, <color=#RRGGBB> and <color=#RRGGBBAA> ... </color>
/// (nested) colour what they enclose and make no characters; anything else, a malformed or
/// unmatched tag included, is text.
std::vector<StyledChar> ParseRichText(std::string_view text, engine::Color base, bool richText);

struct TextSettings {
    int fontSize = 14;
    /// Screen pixels per canvas unit: glyphs are rasterised at fontSize times this.
    float pixelsPerUnit = 1.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.0f;
    bool richText = true;
    engine::Color color = engine::Color::white();
};

struct LaidGlyph {
    char32_t codePoint;
    int line;
    engine::Rect quad;  // in the rectangle's local space
    engine::Rect uv;
    Texture* page;
    engine::Color color;
};

struct TextLayout {
    std::vector<LaidGlyph> glyphs;
    /// Lines kept (after truncation), and their text.
    std::vector<std::u32string> lines;
    /// Width of the widest line and height of all lines, before truncation.
    float preferredWidth = 0.0f;
    float preferredHeight = 0.0f;
};

/// Lays out `text` inside `area` (local space of the text's rectangle).
TextLayout LayOutText(std::string_view text, Font& font, const TextSettings& settings, engine::Rect area);

}  // namespace ui
