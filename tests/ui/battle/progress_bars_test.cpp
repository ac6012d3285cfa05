/*
 * Checks the health bar above an actor and two smaller bars, one split into several images and one
 * with a marker at the end of its fill. The health bar has a front fill that jumps to the new
 * value and a trailing fill that waits 1 s and then slides at 0.5 per second, so its tests count
 * frames of 0.125 s. Segment lines come from a pool of clones, of which only those needed for the
 * actor's maximum health are active. The smaller bars react within set_progress, without a frame.
 */
#include "ui/battle/progress_bars.h"

#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect.h"
#include "ui/battle/support/hud_fixture.h"
#include "units/actor.h"

namespace {

using engine::Node;

constexpr float kFrame = 0.125f;  // exact on the manual clock

// Builds one actor with a complete bar per test. Build has to run first, since the other helpers
// read bar.
class HPBarTest : public hudtest::HudTest {
protected:
    // An actor with a status canvas and a bar: front and trailing fills and one segment template.
    void Build(std::int32_t maxHp, bool withSettings = true) {
        // The settings object has to exist before the bar starts up. Without it the bar falls back
        // to other values, which one of the tests relies on.
        if (withSettings) MakeNode("Stats")->AddComponent<StatsUIManager>();
        actor = MakeUnit<Actor>("Hero");
        actor->m_maxHp = maxHp;
        actor->m_hp = maxHp;
        Node* canvas = MakeChild(&actor->node(), "Status", {}, {100, 20}, [](Node& n) {
            n.AddComponent<ui::Canvas>()->renderMode = ui::RenderMode::WorldSpace;
            n.AddComponent<StatsUI>();
        });
        canvas->GetComponent<StatsUI>()->canvas = canvas->GetComponent<ui::Canvas>();
        Node* front = MakeChild(canvas, "Front", {}, {100, 20}, [](Node& n) { n.AddComponent<ui::Image>(); });
        Node* back = MakeChild(canvas, "Back", {}, {100, 20}, [](Node& n) { n.AddComponent<ui::Image>(); });
        MakeChild(canvas, "Bar", {}, {100, 20}, [&](Node& n) {
            bar = n.AddComponent<HPBarUI>();
            bar->HPBar = front->GetComponent<ui::Image>();
            bar->reducedHPBar = back->GetComponent<ui::Image>();
            Node* line = engine::Node::Create("Line", &n);
            line->AddComponent<ui::Rect>();
            bar->splitterTemplate = line->AddComponent<ui::Image>();
        });
        // Set before the first frame, so the bar starts full and the trailing fill has nothing to
        // catch up with.
        bar->set_progress(1.0f);
        Frame(kFrame);  // start-up
    }
    float Back() const { return bar->reducedHPBar->fillAmount(); }
    // Gives the position of each active line as a share of the bar's width. Unused clones in the
    // pool are inactive and skipped.
    std::vector<float> ActiveLineFractions() const {
        std::vector<float> out;
        for (const auto& l : bar->splitters())
            if (l->node().activeSelf()) out.push_back(l->rect()->anchorMin().x);
        return out;
    }
    // An active line can still have its image disabled, when it lies at or beyond the end of the
    // fill. This gives that flag per active line, in pool order.
    std::vector<bool> DrawnLines() const {
        std::vector<bool> out;
        for (const auto& l : bar->splitters())
            if (l->node().activeSelf()) out.push_back(l->enabled());
        return out;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame(kFrame);
    }

    Actor* actor = nullptr;
    HPBarUI* bar = nullptr;
};

TEST_F(HPBarTest, SegmentLinesFollowTheMaximum) {
    Build(2000);
    EXPECT_EQ(bar->splitters().size(), 50u) << "20000 / 400 clones";
    EXPECT_FALSE(bar->splitterTemplate->node().activeSelf());
    // 2000 health in blocks of 400 gives 5 lines, one every 0.2 of the width.
    const std::vector<float> five = ActiveLineFractions();
    ASSERT_EQ(five.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(five[static_cast<std::size_t>(i)], 0.2f * static_cast<float>(i + 1), 1e-5f);
    EXPECT_EQ(DrawnLines(), (std::vector<bool>{true, true, true, true, false}))
        << "full: the line at 1.0 is not drawn";
    EXPECT_FLOAT_EQ(bar->splitters()[0]->rect()->offsetMax().x, 2.0f);

    bar->set_progress(0.5f);
    // 20 frames are 2.5 s: 1 s of delay and 1 s to slide from 1.0 to 0.5, with time to spare.
    // Lines at 0.6 and above then lie outside the fill.
    Frames(20);  // the trailing bar catches up
    EXPECT_FLOAT_EQ(Back(), 0.5f);
    EXPECT_EQ(DrawnLines(), (std::vector<bool>{true, true, false, false, false}));

    // 1000 / 400 = 2.5, so two full blocks, with lines at 400 / 1000 and 800 / 1000. The bar
    // notices the new maximum by itself on the next frame.
    actor->m_maxHp = 1000;
    Frame(kFrame);
    const std::vector<float> two = ActiveLineFractions();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NEAR(two[0], 0.4f, 1e-5f);
    EXPECT_NEAR(two[1], 0.8f, 1e-5f);
}

TEST_F(HPBarTest, TrailingBarWaitsThenSlides) {
    Build(2000);
    bar->set_progress(0.6f);
    EXPECT_FLOAT_EQ(bar->HPBar->fillAmount(), 0.6f) << "the front bar at once";
    // 8 frames are exactly the 1 s delay. The next 4 take off 0.5 * 0.5 s = 0.25, and 4 more would
    // reach 0.5 but stop at the front value 0.6.
    Frames(8);
    EXPECT_FLOAT_EQ(Back(), 1.0f) << "still during the 1 s delay";
    Frames(4);
    EXPECT_FLOAT_EQ(Back(), 0.75f) << "0.5 per second once the delay has passed";
    Frames(4);
    EXPECT_FLOAT_EQ(Back(), 0.6f) << "and no further";

    // A second hit during the delay restarts it.
    bar->set_progress(0.5f);
    // 6 and 7 frames are 0.75 s and 0.875 s. Together they exceed the delay, so the trailing bar
    // would have moved if the second hit had not started the wait again.
    Frames(6);
    bar->set_progress(0.4f);
    Frames(7);
    EXPECT_FLOAT_EQ(Back(), 0.6f);
}

TEST_F(HPBarTest, HealsLiftTheTrailingBarOnceTheDelayHasPassed) {
    Build(2000);
    bar->set_progress(0.6f);
    Frames(20);
    bar->set_progress(0.8f);
    Frame(kFrame);
    EXPECT_FLOAT_EQ(Back(), 0.8f) << "lifted on the next frame";

    bar->set_progress(0.9f);
    // 1.25 s lets the delay run out, so the loss that follows starts a fresh one from 0.9.
    Frames(10);
    bar->set_progress(0.5f);  // a loss: the trailing bar stays at 0.9 for the delay
    bar->set_progress(0.7f);  // a heal below it while it waits
    // 9 frames are one more than the delay, so the slide has just begun. The 0.2 down to 0.7 takes
    // 0.4 s, well within the 10 frames after that.
    Frames(9);
    EXPECT_LT(Back(), 0.9f);
    Frames(10);
    EXPECT_FLOAT_EQ(Back(), 0.7f) << "it slides down to the healed value";
}

TEST_F(HPBarTest, WithoutSettingsTheBlockIs100AndTheTrailingBarStands) {
    Build(1000, false);
    // The pool covers 20000 health: 20000 / 100 = 200 clones, of which 1000 / 100 = 10 are active.
    EXPECT_EQ(bar->splitters().size(), 200u);
    EXPECT_EQ(ActiveLineFractions().size(), 10u);
    bar->set_progress(0.2f);
    Frames(20);
    EXPECT_FLOAT_EQ(Back(), 1.0f);
}

TEST_F(HPBarTest, StatusCanvasHidesForHiddenInvisibleOrDeadActors) {
    Build(1000);
    auto* canvas = actor->node().Find("Status")->GetComponent<ui::Canvas>();
    struct Case {
        const char* name;
        bool uiHide, uiVisible;
        std::int32_t hp;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"alive and visible", false, true, 500, true},
        {"hidden from the HUD", true, true, 500, false},
        {"invisible", false, false, 500, false},
        {"dead", false, true, 0, false},
    };
    // Every case sets all inputs and runs a frame, since the canvas is switched during the frame
    // and not when the values change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hud::UnitFlags flags;
        flags.UIHide = c.uiHide;
        flags.uiVisible = c.uiVisible;
        readings().units[actor] = flags;
        actor->m_hp = c.hp;
        Frame(kFrame);
        EXPECT_EQ(canvas->enabled(), c.shown);
    }
}

class SmallBarsTest : public hudtest::HudTest {};

TEST_F(SmallBarsTest, SplitBarFillsItsImagesInOrder) {
    Node* canvas = MakeHudCanvas();
    MultiProgressBar* bar = nullptr;
    std::vector<ui::Image*> images;
    MakeChild(canvas, "Split", {}, {100, 10}, [&](Node& n) {
        bar = n.AddComponent<MultiProgressBar>();
        for (int i = 0; i < 4; ++i) {
            auto* image = engine::Node::Create("Part", &n)->AddComponent<ui::Image>();
            images.push_back(image);
            // The order in this list is the order of filling.
            bar->bars.emplace_back(image);
        }
    });
    bar->set_progress(0.6f);
    // 0.6 of four images is 2.4 images: two full, one at 0.4 and one empty.
    const std::vector<float> expected = {1.0f, 1.0f, 0.4f, 0.0f};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(images[i]->fillAmount(), expected[i], 1e-5f) << i;
}

TEST_F(SmallBarsTest, FillEndMarkerRidesTheFill) {
    Node* canvas = MakeHudCanvas();
    Node* marker = MakeChild(canvas, "Marker", {}, {4, 4});
    FillBarDecoration* deco = nullptr;
    MakeChild(canvas, "Bar", {0, 100}, {200, 20}, [&](Node& n) {
        deco = n.AddComponent<FillBarDecoration>();
        deco->attach = marker->GetComponent<ui::Rect>();
    });
    deco->set_progress(0.25f);
    // The bar is 200 wide and centred at x = 640, so it spans 540 to 740. A quarter of it ends at
    // 540 + 50 = 590. Its y is 360 + 100 = 460.
    EXPECT_NEAR(marker->GetComponent<ui::Rect>()->position().x, 640.0f - 50.0f, 1e-3f);
    EXPECT_NEAR(marker->GetComponent<ui::Rect>()->position().y, 460.0f, 1e-3f);
    deco->set_progress(3.0f);
    EXPECT_NEAR(marker->GetComponent<ui::Rect>()->position().x, 740.0f, 1e-3f) << "clamped to the right edge";
}

}  // namespace
