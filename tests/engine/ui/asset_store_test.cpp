/*
 * Loads sprites, sheets, textures and fonts by resource path, and checks what comes back for good,
 * missing and hostile input. A reference is a path, with "#name" added to pick a sprite from a
 * sheet; loads are cached, so equal references can be compared by pointer. The tests either use
 * the real assets folder or switch the root to a temporary one and write sheets there. The last
 * test takes the same references through the serializer into component fields.
 */
#include "engine/ui/asset_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/temp_dir.h"
#include "engine/data_error.h"
#include "engine/exception.h"
#include "engine/resources.h"
#include "engine/serializer.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "support/ui_fixture.h"

namespace {

namespace fs = std::filesystem;
using ui::AssetStore;

class AssetStoreTest : public uitest::UiTest {
protected:
    // A temporary assets folder holding a copy of the digit strip.
    void UseTempAssets() {
        // Changes the root for the whole resource loader, so paths such as "UI/Digits" now resolve
        // inside the temporary folder. The picture is copied from a full path and does not depend
        // on the root.
        engine::Resources::SetRoot(dir.path());
        fs::create_directories(dir.path() / "UI");
        fs::copy_file(fs::path(FRAY_ASSETS_DIR) / "UI/Test/Digits.png", dir.path() / "UI/Digits.png");
    }
    // Creates the parent folders first, because opening an output stream does not create them.
    void Write(const std::string& relative, const std::string& text) {
        fs::create_directories((dir.path() / relative).parent_path());
        std::ofstream(dir.path() / relative, std::ios::binary) << text;
    }
    // A member rather than a local, so the folder lasts for the whole test body after
    // UseTempAssets returns.
    testsupport::TempDir dir;
};

TEST_F(AssetStoreTest, SheetsWholePicturesAndCaching) {
    ui::Sprite* three = AssetStore::LoadSprite("UI/Test/Digits#3");
    ASSERT_NE(three, nullptr);
    // Digits are 4 pixels wide and side by side, so digit 3 starts at x = 3 * 4 = 12.
    EXPECT_EQ(three->rect(), engine::Rect(12, 0, 4, 8));
    EXPECT_EQ(three->pivot(), engine::Vector2(0.5f, 0));
    EXPECT_EQ(three->assetPath(), "UI/Test/Digits#3");
    // Sheet rectangles count from the picture's top: "top" is its first row, y 7 from the bottom.
    ui::Sprite* top = AssetStore::LoadSprite("UI/Test/Digits#top");
    // The picture is 8 high, so a row of height 1 at the top has y = 8 - 0 - 1 = 7.
    EXPECT_EQ(top->rect(), engine::Rect(0, 7, 40, 1));
    EXPECT_EQ(top->texture()->GetPixel(0, 7), engine::Color32(255, 255, 255, 255));
    // Pixel x = 13 lies within digit 3, which spans 12 to 15.
    EXPECT_EQ(three->texture()->GetPixel(13, 0), engine::Color32(60, 0, 0, 255));
    // The same pointer, not just an equal sprite: the second load must come from the cache.
    EXPECT_EQ(AssetStore::LoadSprite("UI/Test/Digits#3"), three);
    EXPECT_EQ(AssetStore::LoadSheet("UI/Test/Digits")->names().size(), 11u);
    // Without a "#name" the whole picture becomes one sprite, on the same texture object that
    // LoadTexture gives.
    ui::Sprite* icon = AssetStore::LoadSprite("UI/Test/Icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->size(), engine::Vector2(16, 16));
    EXPECT_EQ(icon->texture(), AssetStore::LoadTexture("UI/Test/Icon"));
    EXPECT_EQ(icon->texture()->GetPixel(0, 0), engine::Color32(0, 255, 0, 255));
    std::string error;
    // An asset that is well named but absent gives null and fills `error`.
    EXPECT_EQ(AssetStore::LoadSprite("UI/Test/Digits#42", &error), nullptr);
    EXPECT_EQ(error, "the sheet 'UI/Test/Digits' has no sprite '42'");
    EXPECT_EQ(AssetStore::LoadSprite("UI/Test/Nothing", &error), nullptr);
    EXPECT_NE(error.find("UI/Test/Nothing.png"), std::string::npos);
    // A path that climbs with ".." or has nothing after "#" is refused as a bad argument and
    // throws, instead of giving null.
    EXPECT_THROW(AssetStore::LoadSprite("UI/../secret"), engine::ArgumentException);
    EXPECT_THROW(AssetStore::LoadSprite("UI/Test/Digits#"), engine::ArgumentException);
}

// Each sheet here is wrong in one way and must raise a DataError whose path leads to the faulty
// value, so that an author can find it.
TEST_F(AssetStoreTest, HostileSheetsAreLocatedErrors) {
    UseTempAssets();
    // Begins with the PNG signature, so the failure has to come from decoding the rest.
    Write("UI/Corrupt.png", "\x89PNG\r\n\x1a\n-not-really-");
    struct Case {
        // `name` labels failures, `json` is the sheet's text, `path` is the expected location in
        // it, and `message` is a part of the expected error text.
        const char* name;
        std::string json;
        const char* path;
        const char* message;
    };
    // The limits follow from the 40 x 8 picture: x 36 plus width 8 ends at 44, beyond 40. For the
    // border, left 3 plus right 3 makes 6, more than the sprite's width of 4.
    const Case cases[] = {
        {"outside the picture", R"({"texture": "UI/Digits", "sprites": {"a": {"rect": [36, 0, 8, 8]}}})",
         "/sprites/a/rect", "lies outside the 40 x 8 texture"},
        {"above the picture", R"({"texture": "UI/Digits", "sprites": {"a": {"rect": [0, -1, 4, 4]}}})",
         "/sprites/a/rect", "starts above"},
        {"empty rect", R"({"texture": "UI/Digits", "sprites": {"a": {"rect": [0, 0, 0, 8]}}})",
         "/sprites/a/rect", "lies outside"},
        {"not a number", R"({"texture": "UI/Digits", "sprites": {"a": {"rect": [0, 0, "NaN", 8]}}})",
         "/sprites/a/rect", "must be finite"},
        {"border too wide",
         R"({"texture": "UI/Digits", "sprites": {"a": {"rect": [0, 0, 4, 8], "border": [3, 0, 3, 0]}}})",
         "/sprites/a/border", "fit inside"},
        {"no rect", R"({"texture": "UI/Digits", "sprites": {"a": {"pivot": [0, 0]}}})", "/sprites/a/rect",
         "needs a rect"},
        {"wrong kind", R"({"texture": "UI/Digits", "sprites": {"a": {"rect": "all"}}})", "/sprites/a/rect",
         "expected [x, y, width, height]"},
        {"unknown field",
         R"({"texture": "UI/Digits", "sprites": {"a": {"rect": [0, 0, 1, 1], "pivit": [0, 0]}}})",
         "/sprites/a", "unknown field 'pivit'"},
        {"missing texture", R"({"texture": "UI/None", "sprites": {}})", "/texture", "no png file"},
        {"unsafe texture", R"({"texture": "/etc/passwd", "sprites": {}})", "/texture",
         "the path is absolute"},
        {"corrupt texture", R"({"texture": "UI/Corrupt", "sprites": {}})", "", "corrupt PNG"},
        {"no sprites", R"({"texture": "UI/Digits"})", "/sprites", "expected an object of named sprites"},
        {"not json", R"({"texture": )", "", "not valid JSON"},
    };
    int i = 0;
    for (const Case& c : cases) {
        // A new path for each case keeps a cached sheet from answering for a later one.
        const std::string path = "UI/Sheet" + std::to_string(i++);
        Write(path + ".sprites.json", c.json);
        try {
            // Returning normally is the failure here. An exception of another type is not caught
            // below and fails the test as well.
            AssetStore::LoadSheet(path);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const engine::DataError& e) {
            // An empty `path` in the table leaves the location unchecked; the message is compared
            // regardless.
            if (std::string(c.path).size() > 0) {
                EXPECT_EQ(e.path(), c.path) << c.name << ": " << e.what();
            }
            // Looks for a part of the text, so the wording around it may change.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST_F(AssetStoreTest, LinksOutOfTheAssetsFolderAreRefused) {
    UseTempAssets();
    testsupport::TempDir outside;
    // The link's target is a valid picture, so a refusal cannot be blamed on its content. The link
    // itself sits inside the root under a harmless name; only following it shows that it leads
    // elsewhere.
    fs::copy_file(dir.path() / "UI/Digits.png", outside.path() / "Secret.png");
    fs::create_symlink(outside.path() / "Secret.png", dir.path() / "UI/Linked.png");
    std::string error;
    EXPECT_EQ(AssetStore::LoadTexture("UI/Linked", &error), nullptr);
    EXPECT_NE(error.find("a symbolic link leads out of the assets folder"), std::string::npos) << error;
}

TEST_F(AssetStoreTest, FieldsReferToAssetsAndReportWhatTheyMiss) {
    engine::Node* node = MakeImage(MakeCanvas(), "Image", {}, {10, 10});
    ui::Image* image = node->GetComponent<ui::Image>();
    // The last two arguments name the source and the position within it, for use in error reports.
    engine::ReadFields(*image, nlohmann::json::parse(R"({"sprite": {"$asset": "UI/Test/Digits#7"}})"),
                       "test.json", "");
    EXPECT_EQ(image->sprite(), AssetStore::LoadSprite("UI/Test/Digits#7"));
    // Written back as the same reference; a sprite made in code is written as a live reference.
    EXPECT_EQ(engine::WriteFields(*image)["sprite"],
              nlohmann::json::parse(R"({"$asset": "UI/Test/Digits#7"})"));
    // These are locals and the image keeps the sprite's address, so the field has to be cleared
    // before they go out of scope.
    ui::Texture texture(2, 2);
    ui::Sprite made(texture, {0, 0, 2, 2});
    image->set_sprite(&made);
    const nlohmann::json written = engine::WriteFields(*image);
    // Cleared first, so that the next check passes only if reading restores the pointer.
    image->set_sprite(nullptr);
    engine::ReadFields(*image, written, "clone", "");
    EXPECT_EQ(image->sprite(), &made);
    // An explicit null is a valid value that clears the field, unlike the empty object among the
    // cases below.
    engine::ReadFields(*image, nlohmann::json::parse(R"({"sprite": null})"), "test.json", "");
    EXPECT_EQ(image->sprite(), nullptr);
    struct Case {
        const char* json;
        const char* message;
    };
    // In turn: an unknown sprite, a missing picture, a path out of the root, a live id that
    // belongs to no asset, a bare string, and an object without a known key.
    const Case cases[] = {
        {R"({"sprite": {"$asset": "UI/Test/Digits#42"}})", "has no sprite '42'"},
        {R"({"sprite": {"$asset": "UI/Test/Missing"}})", "no png file"},
        {R"({"sprite": {"$asset": "../x#1"}})", "refused resource path"},
        {R"({"sprite": {"$live": 123456789}})", "names no live asset"},
        {R"({"sprite": "UI/Test/Digits#1"})", "expected an object"},
        {R"({"sprite": {}})", "expected {\"$asset\": path} or null"},
    };
    for (const Case& c : cases) {
        try {
            // The position given here is a prefix; the reader adds the field's name to it.
            engine::ReadFields(*image, nlohmann::json::parse(c.json), "Prefabs/UI/Hud.prefab.json",
                               "/nodes/0/components/1");
            ADD_FAILURE() << c.json << ": accepted";
        } catch (const engine::DataError& e) {
            // rfind with position 0 can match only at the start, so this is a prefix test: a
            // longer path below "sprite" passes too.
            EXPECT_EQ(e.path().rfind("/nodes/0/components/1/sprite", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A text's font by reference.
    ui::Text* text = MakeRect(node, "Label", {0, 0}, {1, 1}, {}, {})->AddComponent<ui::Text>();
    // Fonts take the same "$asset" form, and the result is again compared by pointer with a direct
    // load.
    engine::ReadFields(
        *text, nlohmann::json::parse(R"({"font": {"$asset": "UI/Fonts/TestFixed"}, "text": "x"})"), "t", "");
    EXPECT_EQ(text->font(), AssetStore::LoadFont("UI/Fonts/TestFixed"));
}

}  // namespace
