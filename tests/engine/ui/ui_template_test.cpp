/*
 * Loads UI templates from JSON and checks the rectangles, the event bindings and the errors
 * reported for bad files. CheckPanel holds the expectations for one panel, and two tests run it:
 * one loads through engine::Resources, the other writes the JSON to a temporary directory and
 * loads through UiTemplates. It checks the template first, then clones it and clicks the clone.
 * The error test feeds in a table of broken files and compares the JSON path and message of each
 * DataError.
 */
#include "engine/ui/ui_template.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/temp_dir.h"
#include "engine/data_error.h"
#include "engine/resources.h"
#include "engine/ui/asset_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/registration.h"
#include "engine/ui/test_pointer.h"
#include "support/ui_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::Node;
using engine::Vector2;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class UiTemplateTest : public uitest::UiTest {};

// The battle-canvas shape: a scaled root canvas, a button in the bottom-right corner whose click
// relays to another button and hides a badge.
void CheckPanel(Node* templ) {
    ASSERT_NE(templ, nullptr);
    EXPECT_TRUE(templ->isTemplate());
    const ui::Rect* hero = templ->Find("Hero")->GetComponent<ui::Rect>();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->anchorMin(), Vector2(1, 0));
    EXPECT_EQ(hero->pivot(), Vector2(1, 0));
    EXPECT_EQ(hero->sizeDelta(), Vector2(120, 60));
    // The rectangle must be the node's first component, ahead of the image and button.
    EXPECT_EQ(templ->Find("Hero")->components().front().get(), hero);

    engine::Screen::SetResolution(2560, 1440);  // the scaler matches the height: scale 2
    Node* panel = engine::Object::Instantiate(*templ);
    Node* heroNode = panel->Find("Hero");
    const auto corners = heroNode->GetComponent<ui::Rect>()->GetWorldCorners();
    // Corner 3 is the bottom-right one. Hero's anchor and pivot are both that corner and its
    // position is (-20, 20), which the scale of 1440 / 720 = 2 turns into 40 pixels from the right
    // and from the bottom.
    EXPECT_FLOAT_EQ(corners[3].x, 2560 - 40);
    EXPECT_FLOAT_EQ(corners[3].y, 40);

    // The clone's bindings name the clone's own objects.
    int relayed = 0;
    // This listener is added to the clone's Relay, so it counts a click only if Hero's binding
    // calls the clone's button.
    panel->Find("Relay")->GetComponent<ui::Button>()->onClick.AddListener([&] { ++relayed; });
    Node* badge = panel->Find("Badge");
    ui::TestPointer::press(0, ui::TestPointer::screen_point(*heroNode));
    ui::TestPointer::release(0, ui::TestPointer::screen_point(*heroNode));
    ui::TestPointer::step();
    // Hero's click must run both bindings in the one step: Relay's Click, once, and hiding Badge.
    EXPECT_EQ(relayed, 1);
    EXPECT_FALSE(badge->activeSelf());
    // Had the clone kept references to the template's nodes, this badge would have been hidden
    // instead.
    EXPECT_TRUE(templ->Find("Badge")->activeSelf());
}

TEST_F(UiTemplateTest, RectangleComponentsLoadThroughTheEngine) {
    // Comes before the load, which needs the UI component types to be known to the engine.
    ui::RegisterTypes();
    Node* templ = engine::Resources::Load<Node>("UI/Test/Panel");
    CheckPanel(templ);
    EXPECT_EQ(templ->Find("Hero")->GetComponent<ui::Image>()->sprite(),
              ui::AssetStore::LoadSprite("UI/Test/Digits#3"));
}

TEST_F(UiTemplateTest, RectBlocksBecomeRectangles) {
    testsupport::TempDir dir;
    engine::Resources::SetRoot(dir.path());
    // An ofstream creates no directories, so the folder must exist before the file is opened.
    fs::create_directories(dir.path() / "UI");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before Load reads it. Hero refers to ids 20 and 30, which belong to nodes further down, so
    // references have to be resolved after the nodes they name exist.
    std::ofstream(dir.path() / "UI/Panel.prefab.json") << R"({"nodes": [{
        "name": "Panel", "id": 1,
        "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
        "components": [
          {"$type": "UI.Canvas", "id": 2},
          {"$type": "UI.CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
           "matchWidthOrHeight": 1}],
        "children": [
          {"name": "Hero", "rect": {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "pos": [-20, 20],
                                    "size": [120, 60]},
           "components": [
             {"$type": "UI.Image"},
             {"$type": "UI.Button", "onClick": [{"target": {"$ref": 20}, "method": "Click"},
                                                {"target": {"$ref": 30}, "method": "SetActive", "arg": false}]}]},
          {"name": "Relay", "rect": {"size": [10, 10]}, "components": [{"$type": "UI.Button", "id": 20}]},
          {"name": "Badge", "id": 30, "rect": {"size": [8, 8]}}]}]})";
    Node* templ = ui::UiTemplates::Load("UI/Panel");
    CheckPanel(templ);
    // A second load returns the same template, and cloning and clicking in between has not
    // replaced it.
    EXPECT_EQ(ui::UiTemplates::Load("UI/Panel"), templ);
}

TEST_F(UiTemplateTest, BadTemplatesAreLocatedErrors) {
    testsupport::TempDir dir;
    engine::Resources::SetRoot(dir.path());
    fs::create_directories(dir.path() / "UI");
    // Leaves the root node, the array and the document open. Each body goes on from here and must
    // close them with "}]}".
    const std::string head = R"({"nodes": [{"name": "Root", "id": 1, )";
    struct Case {
        const char* name;
        std::string body;
        const char* path;
        const char* message;
    };
    // The path names the innermost value at fault, or its container when no single value is: a
    // misspelt key points at the rect block, a missing target at the binding entry, and a fill
    // origin that does not suit the fill method at the component. In the crossed anchors both
    // values lie within 0..1, so only their order, 0.6 above 0.4, is wrong.
    const Case cases[] = {
        {"anchor out of range", R"("rect": {"anchorMin": [0, 0], "anchorMax": [1.5, 1]}}]})",
         "/nodes/0/rect/anchorMax", "anchorMax.x is 1.5, outside 0..1"},
        {"anchors crossed", R"("rect": {"anchorMin": [0.6, 0], "anchorMax": [0.4, 1]}}]})",
         "/nodes/0/rect/anchorMin", "is above anchorMax.x"},
        {"huge size", R"("rect": {"size": [1e9, 10]}}]})", "/nodes/0/rect/size", "outside -1e6..1e6"},
        {"wrong kind", R"("rect": {"pos": "left"}}]})", "/nodes/0/rect/pos", "expected [x, y]"},
        {"misspelt key", R"("rect": {"anchorMn": [0, 0]}}]})", "/nodes/0/rect", "unknown field 'anchorMn'"},
        {"not an object", R"("rect": [0, 0, 1, 1]}]})", "/nodes/0/rect", "expected a rect block"},
        {"deep child",
         R"("children": [{"name": "A", "children": [{"name": "B", "rect": {"pivot": ["x", 0]}}]}]}]})",
         "/nodes/0/children/0/children/0/rect/pivot", "expected a number"},
        {"unknown method",
         R"("components": [{"$type": "UI.Button", "id": 2, "onClick": [{"target": {"$ref": 2}, "method": "Explode"}]}]}]})",
         "/nodes/0/components/0/onClick/0/method", "unknown method 'Explode' of UI.Button"},
        {"wrong argument",
         R"("components": [{"$type": "UI.Button", "id": 2, "onClick": [{"target": {"$ref": 1}, "method": "SetActive", "arg": 3}]}]}]})",
         "/nodes/0/components/0/onClick/0/arg", "expected a boolean"},
        {"argument for none",
         R"("components": [{"$type": "UI.Button", "id": 2, "onClick": [{"target": {"$ref": 2}, "method": "Click", "arg": true}]}]}]})",
         "/nodes/0/components/0/onClick/0/arg", "takes no argument"},
        {"no target", R"("components": [{"$type": "UI.Button", "onClick": [{"method": "Click"}]}]}]})",
         "/nodes/0/components/0/onClick/0", "names no target"},
        {"fill origin",
         R"("components": [{"$type": "UI.Image", "fillMethod": "Horizontal", "fillOrigin": 3}]}]})",
         "/nodes/0/components/0", "fillOrigin 3 is not an origin of Horizontal"},
    };
    int i = 0;
    for (const Case& c : cases) {
        // A new name for each case, since a repeated load of one path can return an earlier
        // template.
        const std::string path = "UI/Bad" + std::to_string(i++);
        std::ofstream(dir.path() / (path + ".prefab.json")) << head << c.body;
        try {
            ui::UiTemplates::Load(path);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const engine::DataError& e) {
            // The path must match exactly, while the message need only contain the expected words.
            EXPECT_EQ(e.path(), c.path) << c.name << ": " << e.what();
            EXPECT_NE(e.message().find(c.message), std::string::npos) << c.name << ": " << e.what();
            EXPECT_NE(e.file().find(path + ".prefab.json"), std::string::npos);
        }
    }
    std::string error;
    // A missing file is not an exception here: with an error string passed in, Load returns null
    // and puts the reason there.
    EXPECT_EQ(ui::UiTemplates::Load("UI/Absent", &error), nullptr);
    EXPECT_NE(error.find("no template 'UI/Absent'"), std::string::npos);
}

}  // namespace
