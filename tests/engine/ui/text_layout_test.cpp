/*
 * Checks the steps from a string to placed glyphs: decoding UTF-8, parsing colour tags, breaking
 * lines, aligning, cutting lines that do not fit, and scaling. The layout tests share Settings and
 * a font with fixed metrics, so each expected number follows from an advance of 5 and a line
 * height of 10 at size 10. Tables of cases run in loops, with the case's name or text in the
 * failure message to tell which one broke.
 */
#include "engine/ui/text_layout.h"

#include <gtest/gtest.h>

#include "engine/ui/font.h"

namespace {

using ui::FixedMetricsFont;
using ui::LayOutText;
using ui::TextAnchor;
using ui::TextLayout;
using ui::TextSettings;

// Size 10 in the fixed font: advance 5, glyph 5 x 7, ascent 8, line height 10.
TextSettings Settings(TextAnchor alignment = TextAnchor::UpperLeft) {
    TextSettings s;
    s.fontSize = 10;
    s.alignment = alignment;
    return s;
}

std::vector<std::string> Lines(const TextLayout& layout) {
    std::vector<std::string> out;
    for (const auto& line : layout.lines) {
        std::string s;
        // Anything outside ASCII becomes '#', so expected lines can be written as plain strings; a
        // line of two Chinese characters reads "##".
        for (char32_t c : line) s += c < 0x80 ? static_cast<char>(c) : '#';
        out.push_back(s);
    }
    return out;
}

TEST(Utf8, MalformedBytesReadAsReplacement) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string expected;
    };
    // Every byte of a malformed sequence gives its own U+FFFD, so the three-byte surrogate case
    // expects three of them and the truncated two-byte case expects two. Valid text after a bad
    // byte, like the z, is still read.
    const Case cases[] = {
        {"ascii and chinese", "a\xE4\xB8\xAD", U"a\u4E2D"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"lone continuation", "\x80z", U"\uFFFDz"},
        {"truncated", "\xE4\xB8", U"\uFFFD\uFFFD"},
        {"overlong", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"beyond unicode", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::DecodeUtf8(c.bytes), c.expected) << c.name;
}

TEST(RichText, ColourTagsMakeNoCharacters) {
    const engine::Color base = engine::Color::white();
    struct Case {
        const char* text;
        const char* shown;
        std::vector<engine::Color> colors;  // per shown character, when given
    };
    // The tag's last two digits are the alpha: hexadecimal 80 is 128, so the expected value is 128
    // / 255.
    const engine::Color red{1, 0, 0, 1}, halfGreen{0, 1, 0, 128 / 255.0f};
    // A closing tag returns to the enclosing colour, not to the base: the second r is red again
    // after the green g. A tag with the wrong number of digits, a closing tag with nothing open
    // and an unknown tag stay as visible text, while a colour left open runs to the end.
    const Case cases[] = {
        {"a<color=#FF0000>b</color>c", "abc", {base, red, base}},
        {"<color=#FF0000>r<color=#00FF0080>g</color>r</color>", "rgr", {red, halfGreen, red}},
        {"<color=#FF00>x</color>", "<color=#FF00>x</color>", {}},
        {"</color>x", "</color>x", {}},
        {"<b>x</b>", "<b>x</b>", {}},
        {"<color=#FF0000>open", "open", {red, red, red, red}},
    };
    for (const Case& c : cases) {
        const auto chars = ui::ParseRichText(c.text, base, true);
        std::string shown;
        for (const auto& sc : chars) shown += static_cast<char>(sc.codePoint);
        EXPECT_EQ(shown, c.shown) << c.text;
        // An empty colour list skips the colour check, and the second bound keeps a result that is
        // too short from being read past its end.
        for (std::size_t i = 0; i < c.colors.size() && i < chars.size(); ++i)
            EXPECT_EQ(chars[i].color, c.colors[i]) << c.text << " at " << i;
    }
    // With rich text off the tags count as text: 15 characters for the opening tag, 1 for x and 8
    // for the closing tag.
    EXPECT_EQ(ui::ParseRichText("<color=#FF0000>x</color>", base, false).size(), 24u);
}

TEST(TextLayout, WrapsAtSpacesAndBetweenChineseCharacters) {
    FixedMetricsFont font;
    struct Case {
        const char* name;
        std::string text;
        float width;
        std::vector<std::string> lines;
    };
    // Each character advances 5, so "ab cd" takes 25 and just fits a width of 25. At 20 it breaks
    // after the space, which stays on the first line. A word of 40 has no space to break at and is
    // cut into pieces of 20.
    const Case cases[] = {
        {"fits", "ab cd", 25, {"ab cd"}},
        {"wraps at the space", "ab cd", 20, {"ab ", "cd"}},
        {"long word is cut", "abcdefgh", 20, {"abcd", "efgh"}},
        {"forced breaks", "a\nb\n\nc", 100, {"a", "b", "", "c"}},
        {"chinese between characters", "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE4\xBD\x93", 10, {"##", "##"}},
        {"latin word before chinese", "ab\xE4\xB8\xAD", 12, {"ab", "#"}},
    };
    for (const Case& c : cases) {
        const TextLayout layout = LayOutText(c.text, font, Settings(), {0, 0, c.width, 100});
        EXPECT_EQ(Lines(layout), c.lines) << c.name;
    }
    TextSettings overflow = Settings();
    overflow.horizontalOverflow = ui::HorizontalWrapMode::Overflow;
    // The text is 8 * 5 = 40 wide in an area of 10, yet stays on one line.
    EXPECT_EQ(Lines(LayOutText("ab cd ef", font, overflow, {0, 0, 10, 100})),
              (std::vector<std::string>{"ab cd ef"}));
}

TEST(TextLayout, PlacesGlyphsByAlignment) {
    FixedMetricsFont font;
    struct Case {
        TextAnchor anchor;
        float x, top;  // left edge and top of the first glyph in the 100 x 50 area from (0, 0)
    };
    // y grows upwards. An upper line has its top at 50, its baseline at 50 - 8 = 42 and its glyph
    // top at 42 + 7 = 49. In the middle the line's top is at 25 + 5 = 30, at the bottom it is at
    // 10. The text is 10 wide, so x is 0, (100 - 10) / 2 = 45 or 90.
    const Case cases[] = {{TextAnchor::UpperLeft, 0, 50 - 8 + 7}, {TextAnchor::UpperCenter, 45, 49},
                          {TextAnchor::UpperRight, 90, 49},       {TextAnchor::MiddleCenter, 45, 30 - 8 + 7},
                          {TextAnchor::LowerLeft, 0, 10 - 8 + 7}, {TextAnchor::LowerRight, 90, 9}};
    for (const Case& c : cases) {
        const TextLayout layout = LayOutText("ab", font, Settings(c.anchor), {0, 0, 100, 50});
        ASSERT_EQ(layout.glyphs.size(), 2u);
        EXPECT_FLOAT_EQ(layout.glyphs[0].quad.x, c.x) << static_cast<int>(c.anchor);
        EXPECT_FLOAT_EQ(layout.glyphs[0].quad.yMax(), c.top) << static_cast<int>(c.anchor);
        EXPECT_FLOAT_EQ(layout.glyphs[1].quad.x, c.x + 5);
        EXPECT_FLOAT_EQ(layout.glyphs[0].quad.height, 7);
    }
}

TEST(TextLayout, TruncatesLinesThatDoNotFitUnlessItOverflows) {
    FixedMetricsFont font;
    const engine::Rect area{0, 0, 10, 25};  // two lines of 10 fit
    const TextLayout cut = LayOutText("aa bb cc", font, Settings(), area);
    EXPECT_EQ(Lines(cut), (std::vector<std::string>{"aa ", "bb "}));
    // The preferred height counts the line that was cut: 3 lines of 10.
    EXPECT_FLOAT_EQ(cut.preferredHeight, 30);
    // The space at the end of a line is left out: "aa " would be 15, but the width is 10.
    EXPECT_FLOAT_EQ(cut.preferredWidth, 10);
    TextSettings overflow = Settings();
    overflow.verticalOverflow = ui::VerticalWrapMode::Overflow;
    const TextLayout all = LayOutText("aa bb cc", font, overflow, area);
    EXPECT_EQ(all.lines.size(), 3u);
    EXPECT_EQ(all.glyphs.size(), 6u);  // spaces make no quads
    // The third line's top is at 25 - 20 = 5 and its baseline at 5 - 8 = -3, below the area.
    EXPECT_LT(all.glyphs.back().quad.y, 0.0f);
    // A height of 5 is less than one line, so even the first line is dropped.
    EXPECT_TRUE(LayOutText("a", font, Settings(), {0, 0, 10, 5}).glyphs.empty());
}

TEST(TextLayout, RasterisesAtTheCanvasScaleAndMeasuresInCanvasUnits) {
    FixedMetricsFont font;
    TextSettings s = Settings();
    s.pixelsPerUnit = 2.0f;
    const TextLayout layout = LayOutText("ab", font, s, {0, 0, 100, 50});
    ASSERT_EQ(layout.glyphs.size(), 2u);
    // Positions stay in canvas units: the second glyph is at 5, not at 10 pixels. The scale shows
    // in the glyph size instead, 10 * 2 = 20 pixels.
    EXPECT_FLOAT_EQ(layout.glyphs[1].quad.x, 5.0f);
    EXPECT_EQ(font.pages(20).size(), 1u);  // glyphs of 20 pixels
    // Nothing may be rasterised at the unscaled size as well.
    EXPECT_TRUE(font.pages(10).empty());
}

}  // namespace
