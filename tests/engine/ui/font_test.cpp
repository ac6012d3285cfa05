/*
 * Checks how fonts hand out glyphs and how font descriptions are loaded. A fixed-metrics font
 * makes atlas packing predictable, the shipped main font shows that real outlines are rendered,
 * and broken descriptions written to a temporary resource root must fail with a message that says
 * what is wrong and in which file.
 */
#include "engine/ui/font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "common/temp_dir.h"
#include "engine/data_error.h"
#include "engine/resources.h"
#include "engine/ui/asset_store.h"
#include "support/ui_fixture.h"

namespace {

class FontTest : public uitest::UiTest {};

TEST_F(FontTest, AtlasOpensAnotherPageWhenOneIsFull) {
    ui::FixedMetricsFont font;
    // Glyphs of 100 pixels are 50 x 70 (51 x 71 with padding): ten per row and seven rows, so 70
    // to a page of 512.
    std::set<const ui::Texture*> pages;
    // Eighty different code points are ten more than a page holds, so the first 70 fill one page
    // and the rest open a second.
    for (char32_t c = 0x4E00; c < 0x4E00 + 80; ++c) {
        // The size is part of the request: glyphs and pages belong to a pixel size, which is why
        // the pages are asked for by size below.
        const ui::Glyph& g = font.GetGlyph(c, 100);
        ASSERT_NE(g.page, nullptr);
        pages.insert(g.page);
        EXPECT_GE(g.uv.x, 0.0f);
        EXPECT_LE(g.uv.x + g.uv.width, 1.0f);
        EXPECT_GE(g.uv.y, 0.0f);
    }
    EXPECT_EQ(pages.size(), 2u);
    EXPECT_EQ(font.pages(100).size(), 2u);
    // The same glyph again comes from the cache.
    EXPECT_EQ(&font.GetGlyph(0x4E00, 100), &font.GetGlyph(0x4E00, 100));
    // Its coverage was written to the page.
    const ui::Glyph& first = font.GetGlyph(0x4E00, 100);
    // The first glyph is packed into the corner at x 0 in the last row of the page, so that pixel
    // must be fully opaque.
    EXPECT_EQ(first.page->GetPixel(0, ui::Font::kPageSize - 1).a, 255);
    // A null page is how a glyph says it has nothing to draw, and callers must test for it before
    // using the page.
    EXPECT_EQ(font.GetGlyph(U' ', 100).page, nullptr);
}

TEST_F(FontTest, MainFontRendersLatinAndChinese) {
    ui::Font* font = ui::AssetStore::LoadFont("UI/Fonts/Main");
    ASSERT_NE(font, nullptr);
    const ui::FontMetrics m = font->Metrics(24);
    EXPECT_GT(m.ascent, 15.0f);
    EXPECT_GT(m.lineHeight, m.ascent);
    for (char32_t c : {U'A', U'\u4E2D'}) {
        const ui::Glyph& g = font->GetGlyph(c, 24);
        ASSERT_NE(g.page, nullptr) << static_cast<int>(c);
        EXPECT_GT(g.width, 5.0f);
        EXPECT_GT(g.advance, 5.0f);
    }
    // A code point outside the font draws nothing and takes no room.
    const ui::Glyph& missing = font->GetGlyph(0x10FFFD, 24);
    EXPECT_EQ(missing.page, nullptr);
    EXPECT_EQ(missing.advance, 0.0f);
    // Loading the same name twice returns the same font object, so its glyph cache is shared
    // between users.
    EXPECT_EQ(ui::AssetStore::LoadFont("UI/Fonts/Main"), font);
}

TEST_F(FontTest, BadDescriptionsAreLocatedErrors) {
    testsupport::TempDir dir;
    engine::Resources::SetRoot(dir.path());
    std::filesystem::create_directories(dir.path() / "Fonts");
    std::filesystem::create_directories(dir.path() / "fonts-outside");
    // This file exists but holds no font, so its case gets past the file lookup and fails when the
    // face is read.
    std::ofstream(dir.path() / "Fonts/NotAFont.ttf") << "plain text";
    struct Case {
        const char* name;
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {"unknown kind", R"({"kind": "Bitmap"})", "/kind: expected \"FreeType\" or \"FixedMetrics\""},
        {"no file", R"({"kind": "FreeType"})", "names exactly one of"},
        {"escaping path", R"({"kind": "FreeType", "systemFont": "../../etc/passwd"})", "refused font path"},
        {"absolute path", R"({"kind": "FreeType", "file": "/etc/passwd"})", "the path is absolute"},
        {"missing system font", R"({"kind": "FreeType", "systemFont": "truetype/none/none.ttf"})",
         "no font file"},
        {"not a font", R"({"kind": "FreeType", "file": "Fonts/NotAFont.ttf"})", "cannot read face 0"},
        {"wrong type", R"({"kind": "FixedMetrics", "advance": "wide"})", "/advance: expected a number"},
        {"metric out of range", R"({"kind": "FixedMetrics", "advance": 9})", "fractions of the size"},
        {"misspelt field", R"({"kind": "FixedMetrics", "advanse": 1})", "unknown field 'advanse'"},
        {"bad json", R"({"kind": )", "not valid JSON"},
    };
    int i = 0;
    for (const Case& c : cases) {
        // A fresh name for each case keeps a result loaded earlier under the same name from
        // answering for this one.
        const std::string name = "Fonts/Bad" + std::to_string(i++);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the font is loaded.
        std::ofstream(dir.path() / (name + ".font.json")) << c.json;
        // The exception is caught by hand rather than with a macro because its text is checked
        // too. A failure recorded here does not stop the loop, so the remaining cases still run.
        try {
            ui::AssetStore::LoadFont(name);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const engine::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(name + ".font.json"), std::string::npos) << e.what();
        }
    }
    std::string error;
    // A missing description is not an exception, unlike a broken one: the result is null and the
    // reason goes into the string passed in.
    EXPECT_EQ(ui::AssetStore::LoadFont("Fonts/Absent", &error), nullptr);
    EXPECT_NE(error.find("Fonts/Absent.font.json"), std::string::npos);
}

}  // namespace
