/*
 * Runs the action player's interface tasks against real canvas controls and checks that each one
 * changes the property it is meant to. The single test builds a control per kind, fills a task
 * with constant inputs and target lists, calls Do and reads the control back. The same image
 * serves several tasks, which works because they write different properties: colour, fill amount
 * and sprite.
 */
#include "ui/battle/ui_task_targets.h"

#include <gtest/gtest.h>

#include "actionplayer/tasks/ui_tasks.h"
#include "engine/ui/asset_store.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/line_renderer.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "ui/battle/progress_bars.h"
#include "ui/battle/support/hud_fixture.h"
#include "variables/value_sources.h"

namespace {

using engine::Node;

// Wraps a plain value as a constant task input. It covers Struct types only; the string and the
// sprite pointer below are built through Class<T>::Const instead.
template <class T>
ValuePtr<T> Const(T value) {
    return std::make_shared<typename Struct<T>::Const>(value);
}

class UITaskTargetsTest : public hudtest::HudTest {
protected:
    // Makes a parentless 10 x 10 node carrying one C and returns that component, which belongs to
    // the node.
    template <class C>
    C* Control(const std::string& name) {
        return MakeChild(nullptr, name, {}, {10, 10}, [](Node& n) { n.AddComponent<C>(); })
            ->template GetComponent<C>();
    }
};

TEST_F(UITaskTargetsTest, InterfaceTasksWriteTheTreesControls) {
    auto* image = Control<ui::Image>("Image");
    // Opaque red makes the two outcomes distinct: replacing only alpha gives (1, 0, 0, 0.5), while
    // overwriting the colour would lose the red.
    image->set_color({1, 0, 0, 1});
    auto* text = Control<ui::Text>("Text");
    auto* group = Control<ui::CanvasGroup>("Group");
    auto* raw = Control<ui::RawImage>("Raw");
    auto* line = Control<ui::LineRenderer>("Line");

    ActionPlayer::SetAlpha alpha;
    alpha.alpha = Const(0.5f);
    alpha.graphics = {image, text};
    // Do gets null here and in the calls below, so the tasks have to work from their constant
    // inputs alone.
    alpha.Do(nullptr);
    EXPECT_EQ(image->color(), (engine::Color{1, 0, 0, 0.5f})) << "red kept, alpha replaced";

    ActionPlayer::SetUITextTask setText;
    setText.str = std::make_shared<Class<std::string>::Const>(std::string("ready"));
    setText.texts = {text, image};  // the image is no label: skipped
    setText.Do(nullptr);
    EXPECT_EQ(text->text(), "ready");

    ActionPlayer::SetCanvasGroupAlpha groupAlpha;
    groupAlpha.alpha = Const(0.25f);
    groupAlpha.canvsGroups = {group};
    groupAlpha.Do(nullptr);
    EXPECT_FLOAT_EQ(group->alpha(), 0.25f);

    ActionPlayer::SetLineRenderColor lineColour;
    lineColour.color = Const(engine::Color{0, 1, 0, 1});
    lineColour.graphics = {line};
    lineColour.Do(nullptr);
    EXPECT_EQ(line->color(), (engine::Color{0, 1, 0, 1}));

    auto* hpBar = MakeChild(nullptr, "Split", {}, {10, 10}, [](Node& n) {
                      n.AddComponent<MultiProgressBar>();
                  })->GetComponent<MultiProgressBar>();
    // The bar gets one part before the task runs, so its progress has an image to act on.
    hpBar->bars.emplace_back(Control<ui::Image>("Part"));
    ActionPlayer::SetUIProgressTask progress;
    progress.progress = Const(0.4f);
    progress.images = {image};
    progress.progressBars = {hpBar};
    progress.Do(nullptr);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.4f);
    EXPECT_FLOAT_EQ(hpBar->progress(), 0.4f) << "the HUD's bars take progress themselves";

    ui::Sprite* sprite = ui::AssetStore::LoadSprite("UI/Test/Digits#5");
    ActionPlayer::SetUISpriteTask setSprite;
    // The sprite travels as a plain engine::Object pointer, so the task must narrow it back to a
    // sprite; the check below compares identity, not content.
    setSprite.sprite = std::make_shared<Class<engine::Object*>::Const>(sprite);
    setSprite.images = {image};
    setSprite.Do(nullptr);
    EXPECT_EQ(image->sprite(), sprite);
    (void)raw;
}

}  // namespace
