/*
 * Turns UTF-8 text into positioned glyph quads and line strings in canvas units. ParseRichText
 * strips colour tags and decodes the rest through DecodeUtf8 into coloured code points; LayOutText
 * breaks these into index spans, measures them, drops lines that do not fit when truncating, then
 * walks a pen along each kept line. Breaking, measuring and placing use advances from one font at
 * one pixel size, so their widths agree. y grows upward, so with a positive line height later
 * lines sit at smaller y.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/mathf.h"
#include "engine/ui/font.h"

namespace ui {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "<color=#RRGGBB>" or "<color=#RRGGBBAA>" at the start of `text`: its length and colour.
std::size_t OpeningTag(std::string_view text, engine::Color& color) {
    constexpr std::string_view kOpen = "<color=#";
    if (text.substr(0, kOpen.size()) != kOpen) return 0;
    std::size_t digits = 0;
    while (kOpen.size() + digits < text.size() && HexDigit(text[kOpen.size() + digits]) >= 0) ++digits;
    // Exactly 6 or 8 digits must be followed directly by '>'. Returning 0 means "no tag here", and
    // the caller then keeps the '<' as text.
    if ((digits != 6 && digits != 8) || kOpen.size() + digits >= text.size() ||
        text[kOpen.size() + digits] != '>')
        return 0;
    // Alpha keeps its 1 when only six digits are given. Each pair of digits is one channel: "80"
    // is 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < digits / 2; ++i)
        channels[i] = static_cast<float>(HexDigit(text[kOpen.size() + 2 * i]) * 16 +
                                         HexDigit(text[kOpen.size() + 2 * i + 1])) /
                      255.0f;
    color = {channels[0], channels[1], channels[2], channels[3]};
    return kOpen.size() + digits + 1;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start
        // one. For C3 A9 the length is 2, the lead contributes 3, and (3 << 6) | 0x29 gives
        // U+00E9.
        int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        char32_t c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
        bool ok = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; ok && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            ok = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Smallest code point allowed for each length, which rejects overlong forms: C0 80 would
        // decode to 0, below 0x80. Surrogates and values above 0x10FFFF are refused as well.
        static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(kReplacement);
            // Skips one byte, not the claimed length, so valid text after a broken lead survives:
            // C3 followed by 'A' gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

std::vector<StyledChar> ParseRichText(std::string_view text, engine::Color base, bool richText) {
    std::vector<StyledChar> out;
    // The top of the stack is the current colour. The base colour at the bottom is never popped,
    // so a closing tag with nothing open stays text.
    std::vector<engine::Color> stack{base};
    std::size_t i = 0;
    std::size_t plainFrom = 0;
    // Emits the pending run from plainFrom in the current colour, so it has to run before the
    // stack changes. In "a<color=#FF0000>b</color>c", 'a' and 'c' get the base colour and 'b' gets
    // red. Cutting at '<' cannot split a character, because UTF-8 uses ASCII bytes only for ASCII.
    auto flush = [&](std::size_t end) {
        for (char32_t c : DecodeUtf8(text.substr(plainFrom, end - plainFrom)))
            out.push_back({c, stack.back()});
    };
    constexpr std::string_view kClose = "</color>";
    while (richText && i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        engine::Color color;
        if (const std::size_t n = OpeningTag(text.substr(i), color); n > 0) {
            flush(i);
            stack.push_back(color);
            i += n;
            plainFrom = i;
        } else if (text.substr(i, kClose.size()) == kClose && stack.size() > 1) {
            flush(i);
            stack.pop_back();
            i += kClose.size();
            plainFrom = i;
        } else {
            ++i;
        }
    }
    flush(text.size());
    return out;
}

TextLayout LayOutText(std::string_view text, Font& font, const TextSettings& s, engine::Rect area) {
    TextLayout layout;
    // A zero, negative, infinite or NaN scale falls back to 1, which keeps the rounding below
    // meaningful.
    const float ppu = s.pixelsPerUnit > 0.0f && std::isfinite(s.pixelsPerUnit) ? s.pixelsPerUnit : 1.0f;
    const int pixelSize = std::clamp(static_cast<int>(std::lround(static_cast<float>(s.fontSize) * ppu)), 1,
                                     Font::kMaxPixelSize);
    // Brings pixel metrics back to canvas units. Size 14 at 1.5 pixels per unit is rasterised at
    // 21, and unit is 14 / 21. It uses the clamped size, so text keeps its canvas size even when
    // the raster size is capped.
    const float unit =
        static_cast<float>(s.fontSize) / static_cast<float>(pixelSize);  // canvas units per pixel
    const std::vector<StyledChar> chars = ParseRichText(text, s.color, s.richText);
    auto advance = [&](char32_t c) { return font.GetGlyph(c, pixelSize).advance * unit; };

    struct Span {
        std::size_t begin, end;
    };
    std::vector<Span> lines;
    const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
    const float maxWidth = area.width;
    std::size_t start = 0;
    std::size_t breakAt = 0;
    bool canBreak = false;
    float width = 0.0f;
    float widthAtBreak = 0.0f;
    // Greedy line breaking: width is the advance since start, and breakAt is the latest place the
    // line may be cut. A newline ends its span and belongs to neither line.
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i].codePoint;
        if (c == U'\n') {
            lines.push_back({start, i});
            start = i + 1;
            width = 0.0f;
            canBreak = false;
            continue;
        }
        const float a = advance(c);
        // A space never forces a wrap; it may hang past the edge. i > start keeps at least one
        // character on each wrapped line, even in an area narrower than a glyph.
        if (wrap && i > start && width + a > maxWidth && !IsSpace(c)) {
            if (canBreak && breakAt > start) {
                lines.push_back({start, breakAt});
                start = breakAt;
                // Keeps the width of what moves to the new line. With advances of 10 and a limit
                // of 45, "aa bb" overflows at the last 'b': 40 - 30 leaves 10 for the first 'b'.
                width -= widthAtBreak;
            } else {
                // No break point on this line, so a long word is cut before the character that
                // overflows.
                lines.push_back({start, i});
                start = i;
                width = 0.0f;
            }
            canBreak = false;
        }
        // A CJK character may be parted from whatever precedes it, so this break lies before it,
        // at the width without its advance.
        if (IsCjk(c) && i > start) {
            breakAt = i;
            widthAtBreak = width;
            canBreak = true;
        }
        width += a;
        if (IsSpace(c) || IsCjk(c)) {
            breakAt = i + 1;
            widthAtBreak = width;
            canBreak = true;
        }
    }
    // The last line is added even when empty, so empty text still counts as one line in
    // preferredHeight.
    lines.push_back({start, chars.size()});

    // Trailing spaces are left out, so they do not shift centred or right-aligned lines or widen
    // preferredWidth.
    auto lineWidth = [&](const Span& span) {
        std::size_t end = span.end;
        while (end > span.begin && IsSpace(chars[end - 1].codePoint)) --end;
        float w = 0.0f;
        for (std::size_t i = span.begin; i < end; ++i) w += advance(chars[i].codePoint);
        return w;
    };
    const FontMetrics metrics = font.Metrics(pixelSize);
    const float lineHeight = metrics.lineHeight * unit * s.lineSpacing;
    const float ascent = metrics.ascent * unit;
    for (const Span& span : lines) layout.preferredWidth = std::max(layout.preferredWidth, lineWidth(span));
    layout.preferredHeight = lineHeight * static_cast<float>(lines.size());

    std::size_t kept = lines.size();
    if (s.verticalOverflow == VerticalWrapMode::Truncate) {
        kept = 0;
        // The small tolerance keeps rounding from dropping a line that just fits. Lines of 16 in a
        // height of 40 keep 2, since 32 fits and 48 does not.
        while (kept < lines.size() && lineHeight * static_cast<float>(kept + 1) <= area.height + 1e-3f)
            ++kept;
    }
    const float shownHeight = lineHeight * static_cast<float>(kept);
    // Relies on TextAnchor listing its values row by row, left to right: MiddleRight is 5, giving
    // column 2 and row 1.
    const int column = static_cast<int>(s.alignment) % 3;
    const int row = static_cast<int>(s.alignment) / 3;
    const float top = row == 0   ? area.y + area.height
                      : row == 1 ? area.y + area.height - (area.height - shownHeight) * 0.5f
                                 : area.y + shownHeight;
    for (std::size_t l = 0; l < kept; ++l) {
        const Span& span = lines[l];
        const float w = lineWidth(span);
        float pen = column == 0   ? area.x
                    : column == 1 ? area.x + (area.width - w) * 0.5f
                                  : area.x + area.width - w;
        const float baseline = top - ascent - lineHeight * static_cast<float>(l);
        std::u32string lineText;
        for (std::size_t i = span.begin; i < span.end; ++i) {
            const StyledChar& sc = chars[i];
            lineText.push_back(sc.codePoint);
            const Glyph& g = font.GetGlyph(sc.codePoint, pixelSize);
            // Glyphs without a page or with no area get no quad, but they still enter lineText and
            // move the pen.
            if (g.page != nullptr && g.width > 0.0f && g.height > 0.0f) {
                const float x0 = pen + g.left * unit;
                const float y1 = baseline + g.top * unit;
                layout.glyphs.push_back(
                    {sc.codePoint, static_cast<int>(l),
                     engine::Rect(x0, y1 - g.height * unit, g.width * unit, g.height * unit), g.uv, g.page,
                     sc.color});
            }
            pen += g.advance * unit;
        }
        layout.lines.push_back(std::move(lineText));
    }
    return layout;
}

}  // namespace ui
