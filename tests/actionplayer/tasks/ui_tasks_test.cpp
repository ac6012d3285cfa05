// Interface tasks write through the UI-facing interfaces to every element of their lists.
#include "actionplayer/tasks/ui_tasks.h"

#include <gtest/gtest.h>

#include "actionplayer/tasks/support/task_fixture.h"
#include "actionplayer/tasks/ui_targets.h"
#include "engine/node.h"
#include "engine/player_loop.h"

namespace {

using namespace tasktest;

/// An interface element that is everything at once: graphic, group, label, image, raw image, line
/// and progress bar.
class FakeWidget : public engine::Component,
                   public IUIGraphic,
                   public IUICanvasGroup,
                   public IUIText,
                   public IUIImage,
                   public IUIRawImage,
                   public IUILineRenderer,
                   public IUIProgressBar {
public:
    engine::Color colour{1, 1, 1, 1};
    float groupAlpha = 1.0f;
    std::string text;
    // The widget does not own the sprite or the texture; the tests compare only which object was
    // set.
    engine::Object* sprite = nullptr;
    engine::Object* texture = nullptr;
    // Starts full, so that writing the default progress of 0 is visible.
    float fill = 1.0f;
    // Kept apart from the graphic's colour, so a line colour written to the wrong interface would
    // be noticed.
    engine::Color lineColour{1, 1, 1, 1};
    // Starts outside the values the tests write, so a bar that was never written cannot pass for
    // one that was.
    float progress = -1.0f;

    engine::Color color() const override { return colour; }
    void set_color(engine::Color value) override { colour = value; }
    float alpha() const override { return groupAlpha; }
    void set_alpha(float value) override { groupAlpha = value; }
    void set_text(const std::string& value) override { text = value; }
    void set_sprite(engine::Object* value) override { sprite = value; }
    void set_fillAmount(float value) override { fill = value; }
    void set_texture(engine::Object* value) override { texture = value; }
    void set_materialColor(engine::Color value) override { lineColour = value; }
    void set_progress(float value) override { progress = value; }
};

// Implements none of the interface types. Tasks that write through such an interface have to pass
// over it, while tasks that only switch components on and off can use it.
class PlainComponent : public engine::Component {};

// Provides two widgets and a plain component on one node. Two widgets are needed to show that a
// task goes through its whole list and does not stop after the first element.
class UITasksTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PlayerLoop::Reset();
        node = engine::Node::Create("ui");
        first = node->AddComponent<FakeWidget>();
        second = node->AddComponent<FakeWidget>();
        plain = node->AddComponent<PlainComponent>();
        both = {first, second};
    }
    void TearDown() override { engine::PlayerLoop::Reset(); }

    engine::Node* node = nullptr;
    FakeWidget* first = nullptr;
    FakeWidget* second = nullptr;
    PlainComponent* plain = nullptr;
    UIElements both;
};

// Reads each graphic's colour, changes the alpha and writes it back. The second widget goes from
// (0, 0.5, 1, 0.25) to (0, 0.5, 1, 0.5), which also shows that the skipped entries before it do
// not end the loop.
TEST_F(UITasksTest, SetAlphaKeepsTheColourAndReplacesTheAlpha) {
    first->colour = {1, 0, 0, 1};
    second->colour = {0, 0.5f, 1, 0.25f};
    SetAlpha task;
    task.alpha = Constant(0.5f);
    task.graphics = {first, plain, nullptr, second};  // a plain component and a gap are skipped
    task.Do(nullptr);
    EXPECT_EQ(first->colour, (engine::Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(second->colour, (engine::Color{0, 0.5f, 1, 0.5f}));
}

TEST_F(UITasksTest, EachTaskWritesItsValueToEveryElement) {
    // Serves only as an object to point to; a node can stand in for a sprite or a texture because
    // both are passed as plain engine objects.
    engine::Node* asset = engine::Node::Create("asset");
    // Pairs an action with its check: run builds a task and executes it, and written tells whether
    // a widget received the value. The cases share the two widgets, so each one checks the field
    // that its own task writes.
    struct Case {
        const char* label;
        std::function<void()> run;
        std::function<bool(const FakeWidget&)> written;
    };
    const Case cases[] = {
        {"group alpha",
         [&] {
             SetCanvasGroupAlpha t;
             t.alpha = Constant(0.25f);
             t.canvsGroups = both;
             t.Do(nullptr);
         },
         [](const FakeWidget& w) { return w.groupAlpha == 0.25f; }},
        {"text",
         [&] {
             SetUITextTask t;
             // The string is spelled out because a bare literal would make a constant of a
             // character pointer.
             t.str = Constant(std::string("3:00"));
             t.texts = both;
             t.Do(nullptr);
         },
         [](const FakeWidget& w) { return w.text == "3:00"; }},
        {"colour",
         [&] {
             SetUIColorTask t;
             t.color = Constant(engine::Color{0, 1, 0, 1});
             t.graphics = both;
             t.Do(nullptr);
         },
         [](const FakeWidget& w) {
             return w.colour == engine::Color{0, 1, 0, 1};
         }},
        {"line colour",
         [&] {
             SetLineRenderColor t;
             t.color = Constant(engine::Color{0, 0, 1, 1});
             t.graphics = both;
             t.Do(nullptr);
         },
         [](const FakeWidget& w) {
             return w.lineColour == engine::Color{0, 0, 1, 1};
         }},
        {"sprite",
         [&] {
             SetUISpriteTask t;
             // The type is given explicitly, since deducing it from the argument would yield a
             // constant holding a node pointer instead of an object pointer.
             t.sprite = Constant<engine::Object*>(asset);
             t.images = both;
             t.Do(nullptr);
         },
         [&](const FakeWidget& w) { return w.sprite == asset; }},
        {"texture",
         [&] {
             SetTextureTextureTask t;
             t.texture = Constant<engine::Object*>(asset);
             t.rawImages = both;
             t.Do(nullptr);
         },
         [&](const FakeWidget& w) { return w.texture == asset; }},
        {"progress fills images, then bars",
         [&] {
             SetUIProgressTask t;
             t.progress = Constant(0.75f);
             // Each widget is put in just one list, although it could serve in both. The first
             // must then receive the value as its fill amount and the second as its bar progress.
             t.images = {first};
             t.progressBars = {second};
             t.Do(nullptr);
         },
         [&](const FakeWidget& w) { return &w == first ? w.fill == 0.75f : w.progress == 0.75f; }},
    };
    // The order matters little, as no case depends on a value written by an earlier one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.run();
        EXPECT_TRUE(c.written(*first));
        EXPECT_TRUE(c.written(*second));
    }
}

// Switching needs nothing beyond the base component, so the plain component is affected here,
// unlike in SetAlpha.
TEST_F(UITasksTest, EnableTasksSwitchAnyComponentAndSkipDestroyedOnes) {
    SetGraphicEnable graphics;
    graphics.enable = Constant(false);
    engine::Node* other = engine::Node::Create("gone");
    auto* gone = other->AddComponent<FakeWidget>();
    graphics.graphics = {first, gone, plain};
    // Destroyed after it was put in the list, so the task meets an entry that was valid when set.
    // It sits between two live entries, and the one after it must still be switched.
    engine::Object::DestroyImmediate(other);
    graphics.Do(nullptr);
    EXPECT_FALSE(first->enabled());
    EXPECT_FALSE(plain->enabled());
    // Uses the widget that was just disabled, so the check below proves a real change from off to
    // on.
    SetCanvasEnable canvas;
    canvas.enable = Constant(true);
    canvas.canvas = {first};
    canvas.Do(nullptr);
    EXPECT_TRUE(first->enabled());
}

// Leaves the value fields unset and sets only the targets. Each widget field is first given, or
// already has, a value other than the expected default, so a task that wrote nothing would fail.
TEST_F(UITasksTest, DefaultsAreTheAuthoredOnes) {
    SetAlpha alpha;
    alpha.graphics = {first};
    // Alpha starts at 0 and must become 1, the default of SetAlpha.
    first->colour = {1, 1, 1, 0};
    alpha.Do(nullptr);
    EXPECT_EQ(first->colour.a, 1.0f);
    SetUIColorTask colour;
    colour.graphics = {first};
    // Transparent black must turn into opaque white.
    first->colour = {0, 0, 0, 0};
    colour.Do(nullptr);
    EXPECT_EQ(first->colour, engine::Color::white());
    SetUIProgressTask progress;
    progress.images = {first};
    progress.Do(nullptr);
    // The fill amount started at 1, so 0 can only come from the task.
    EXPECT_EQ(first->fill, 0.0f);
}

}  // namespace
