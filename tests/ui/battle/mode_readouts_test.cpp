/*
 * Checks the HUD read-outs of the game modes: team scores, resource bars, phase countdowns,
 * capture points, wall rebuilding and the player's own counters. Widgets are built by hand under
 * one canvas, and their input comes from the GameVT table, from readings() or from a direct call
 * of the event method. Two clocks are driven separately: Frame moves the rendered frame on and
 * Ticks moves logic time, so a test that depends on both has to advance both. GameVT outlives a
 * single widget and is cleared after each test.
 */
#include "ui/battle/mode_readouts.h"

#include <gtest/gtest.h>

#include "core/logic_manager.h"
#include "engine/ui/asset_store.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "match/game_manager.h"
#include "ui/battle/control_point_info_ui.h"
#include "ui/battle/score_panels.h"
#include "ui/battle/support/hud_fixture.h"
#include "variables/game_vt.h"

namespace {

using engine::Node;

// Provides a running logic clock of 0.25 s per tick, a canvas, and a local player on Team1. Tests
// read "own" and "enemy" from that team.
class ModeReadoutsTest : public hudtest::HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        StartDriver();
        GameManager::set_playerTeam(LogicUnitTeam::Team1);
        canvas = MakeHudCanvas();
        // Init has to come first, as liveInstance() gives the object it makes. The step is set
        // before InitLogic, so logic starts with 0.25 s ticks.
        LogicManager::Init();
        logic = LogicManager::liveInstance();
        logic->logicTimeStep = 0.25f;
        LogicManager::InitLogic(1);
    }
    void TearDown() override {
        // Scores left in the table would otherwise be there for the next test.
        GameVT::Clear();
        HudTest::TearDown();
    }
    // Moves logic time on by n * 0.25 s without rendering a frame, so widgets do not show the new
    // time until Frame runs.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) logic->Tick();
    }
    /// Resource bars with their score bar, bucket bar and score text.
    ResLoadScoreInfoUI* ResourceBars() {
        // No team is set, and the widget then shows Team1, which is why the tests fill the team1
        // values. The bars and the text are attached before the caller's first Frame.
        ResLoadScoreInfoUI* bars = nullptr;
        MakeChild(canvas, "Res", {}, {10, 10}, [&](Node& n) { bars = n.AddComponent<ResLoadScoreInfoUI>(); });
        bars->progressBar = Image(canvas, "Score");
        bars->bucketProgressBar = Image(canvas, "Bucket");
        bars->scoreText = Label(canvas, "Text");
        return bars;
    }
    // The starting text matters for widgets that use it as a format, such as the countdown's
    // "{0}".
    ui::Text* Label(Node* parent, const std::string& name, const std::string& text = "") {
        auto* t = MakeChild(parent, name, {}, {10, 10}, [](Node& n) {
                      n.AddComponent<ui::Text>();
                  })->GetComponent<ui::Text>();
        t->set_text(text);
        return t;
    }
    ui::Image* Image(Node* parent, const std::string& name) {
        return MakeChild(parent, name, {}, {10, 10}, [](Node& n) { n.AddComponent<ui::Image>(); })
            ->GetComponent<ui::Image>();
    }
    Node* canvas = nullptr;
    LogicManager* logic = nullptr;
};

TEST_F(ModeReadoutsTest, TeamScoreBarFillsAndWritesTheWholeScore) {
    ControlScoreInfoUI* bar = nullptr;
    MakeChild(canvas, "Score", {}, {10, 10}, [&](Node& n) {
        bar = n.AddComponent<ControlScoreInfoUI>();
        bar->team = LogicUnitTeam::Team2;
    });
    bar->progressBar = Image(canvas, "Bar");
    bar->scoreText = Label(canvas, "Text");
    GameVT::instance()->team2Score = 57.9f;
    GameVT::instance()->controlTeam = LogicUnitTeam::Team1;
    Frame(0.1f);
    // The bar takes 100 as full: 57.9 / 100 = 0.579. The text drops the fraction instead of
    // rounding, so it reads 57.
    EXPECT_NEAR(bar->progressBar->fillAmount(), 0.579f, 1e-5f);
    EXPECT_EQ(bar->scoreText->text(), "57");
    EXPECT_EQ(bar->progressBar->color(), bar->colorForNotControled);
    // A text the widget would never write shows whether it writes again. 57.95 still has the
    // integer part 57, so "x" has to stay.
    bar->scoreText->set_text("x");
    GameVT::instance()->team2Score = 57.95f;
    GameVT::instance()->controlTeam = LogicUnitTeam::Team2;
    Frame(0.1f);
    EXPECT_EQ(bar->scoreText->text(), "x") << "only when the integer part changes";
    // White stands for a team that holds control. The first half had Team1 in control and so gave
    // Team2's bar the other colour.
    EXPECT_EQ(bar->progressBar->color(), engine::Color::white());
}

TEST_F(ModeReadoutsTest, ResourceBarsShowScoreAndBucket) {
    readings().mode.hasResLoadMode = true;
    readings().mode.resBucketSize = 50.1f;
    readings().mode.team1BucketScore = 25.05f;
    GameVT::instance()->team1Score = 57.9f;
    ResLoadScoreInfoUI* bars = ResourceBars();
    Frame(0.1f);
    // 25.05 / 50.1 = 0.5. Both numbers in the text are cut to whole ones, giving 57 and 25.
    EXPECT_NEAR(bars->bucketProgressBar->fillAmount(), 0.5f, 1e-5f);
    EXPECT_EQ(bars->scoreText->text(), "57/25");

    // This widget meets the missing mode at its first frame and switches itself off. Bars that
    // have already run with the mode stay active when it goes, as the next test shows.
    readings().mode.hasResLoadMode = false;
    Node* gone =
        MakeChild(canvas, "NoMode", {}, {10, 10}, [](Node& n) { n.AddComponent<ResLoadScoreInfoUI>(); });
    Frame(0.1f);
    EXPECT_FALSE(gone->activeSelf()) << "without the mode the bars go";
}

// The mode may be gone (its scene unloaded) while the canvas stays, or not loaded yet: the bars show
// nothing new and make no table of the mode's values; they follow the mode again once it is there.
TEST_F(ModeReadoutsTest, ResourceBarsWithoutTheModeShowNothing) {
    readings().mode.hasResLoadMode = true;
    readings().mode.resBucketSize = 50.0f;
    readings().mode.team1BucketScore = 20.0f;
    GameVT::instance()->team1Score = 57.9f;
    ResLoadScoreInfoUI* bars = ResourceBars();
    Frame(0.1f);
    ASSERT_EQ(bars->scoreText->text(), "57/20");

    // Takes away both sources at once, the mode's readings and the score table.
    readings().mode = hud::ModeState{};
    GameVT::Clear();
    Frame(0.1f);
    EXPECT_TRUE(bars->node().activeSelf());
    EXPECT_EQ(bars->scoreText->text(), "57/20") << "nothing new shown without the mode";
    // The old fill of 20 / 50 is kept and not reset to 0.
    EXPECT_NEAR(bars->bucketProgressBar->fillAmount(), 0.4f, 1e-5f);
    // The search is done without GameVT::instance(), which makes a table when there is none and
    // would spoil the check.
    EXPECT_EQ(engine::Object::FindObjectOfType<GameVT>(true), nullptr) << "no table made by the bars";

    readings().mode.hasResLoadMode = true;
    readings().mode.resBucketSize = 50.0f;
    readings().mode.team1BucketScore = 10.0f;
    // This call makes the table again after Clear; the bars pick it up on the next frame.
    GameVT::instance()->team1Score = 12.5f;
    Frame(0.1f);
    EXPECT_EQ(bars->scoreText->text(), "12/10");
    EXPECT_NEAR(bars->progressBar->fillAmount(), 0.125f, 1e-5f);
}

TEST_F(ModeReadoutsTest, PhaseCountdowns) {
    // Builds a timer that starts hidden, with "{0}" as the place for the number and a child node
    // that stands for the sound.
    auto countdown = [&](const std::string& name) {
        TimerMessageUI* timer = nullptr;
        MakeChild(canvas, name, {}, {10, 10}, [&](Node& n) {
            timer = n.AddComponent<TimerMessageUI>();
            timer->timeLabel = Label(&n, "Time", "{0}");
            timer->sound = MakeChild(&n, "Sound", {}, {1, 1});
        });
        timer->node().SetActive(false);
        return timer;
    };
    TimerMessageUI* open = countdown("Open");
    TimerMessageUI* close = countdown("Close");
    ResLoadGameModeMessageUI* messages = nullptr;
    MakeChild(canvas, "Messages", {}, {10, 10}, [&](Node& n) {
        messages = n.AddComponent<ResLoadGameModeMessageUI>();
        messages->resPointOpenMessage = open;
        messages->resPointCloseMessage = close;
    });

    // 15 s of notice is longer than the 10 s that are counted down, so the timer stays hidden for
    // 5 s, or 20 frames of 0.25 s. After 19 frames, at 4.75 s, it must still be hidden.
    messages->OnWillOpenResPoint(15.0f);
    for (int i = 0; i < 19; ++i) Frame(0.25f);
    EXPECT_FALSE(open->node().activeSelf()) << "waits 5 s before counting the last 10";
    Frame(0.25f);
    ASSERT_TRUE(open->node().activeSelf());
    EXPECT_EQ(open->timeLabel->text(), "10");
    EXPECT_FALSE(open->sound->activeSelf());
    std::vector<std::string> shown;
    // 40 rounds of 0.25 s cover the 10 s. Logic time and frame time move together here, and the
    // tick comes first so that the frame shows the new time.
    for (int i = 0; i < 40; ++i) {
        Ticks(1);
        Frame(0.25f);
        if (!open->node().activeSelf()) break;
        // A number stays up for several frames, so only changes are kept. The list then shows each
        // number once and in order.
        if (shown.empty() || shown.back() != open->timeLabel->text())
            shown.push_back(open->timeLabel->text());
        if (open->timeLabel->text() == "5") {
            EXPECT_TRUE(open->sound->activeSelf()) << "sound from 5";
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}));
    EXPECT_FALSE(open->node().activeSelf()) << "gone at 0";

    // 4 s is below both limits: there is nothing to wait for, and the sound is on because the
    // count is already under 5. No frame runs before the checks, so the call itself sets up the
    // display.
    messages->OnWillCloseResPoint(4.0f);
    EXPECT_TRUE(close->node().activeSelf()) << "at once";
    EXPECT_EQ(close->timeLabel->text(), "4");
    EXPECT_TRUE(close->sound->activeSelf()) << "sound from the first frame";
}

TEST_F(ModeReadoutsTest, CapturePointNameLettersAndBlink) {
    ControlPointInfoUI* widget = nullptr;
    MakeChild(canvas, "Point", {}, {10, 10}, [&](Node& n) { widget = n.AddComponent<ControlPointInfoUI>(); });
    // Four different sprites, so that a mix-up of letters cannot pass.
    widget->pointAName = ui::AssetStore::LoadSprite("UI/Test/Digits#1");
    widget->pointBName = ui::AssetStore::LoadSprite("UI/Test/Digits#2");
    widget->pointCName = ui::AssetStore::LoadSprite("UI/Test/Digits#3");
    widget->pointXName = ui::AssetStore::LoadSprite("UI/Test/Digits#4");
    struct Case {
        const char* name;
        ui::Sprite* sprite;
    };
    // The first letter decides, in either case: "b point" and "Bravo" give the same sprite. A
    // letter without a sprite and an empty name give null.
    for (const Case& c : std::vector<Case>{{"b point", widget->pointBName.get()},
                                           {"Bravo", widget->pointBName.get()},
                                           {"x", widget->pointXName.get()},
                                           {"Delta", nullptr},
                                           {"", nullptr}})
        EXPECT_EQ(widget->GetNameSprite(c.name), c.sprite) << c.name;
}

TEST_F(ModeReadoutsTest, CaptureMessageShowsLostForEnemyAndNeutral) {
    ControlPointMessageUI* message = nullptr;
    MakeChild(canvas, "Message", {}, {10, 10}, [&](Node& n) {
        message = n.AddComponent<ControlPointMessageUI>();
        message->captureText = "Took {0}";
        message->lostText = "Lost {0}";
        message->displayTime = 1.0f;
        message->fadeOutTime = 1.0f;
        Node* base = MakeChild(&n, "Base", {}, {10, 10}, [](Node& b) { b.AddComponent<ui::CanvasGroup>(); });
        message->baseCanvasGroup = base->GetComponent<ui::CanvasGroup>();
        message->label = Label(base, "Label");
    });
    auto* point = MakeNode("PointA")->AddComponent<LogicBehaviour>();
    // A loss to nobody reads the same as a loss to the enemy; only the local player's Team1 gives
    // the capture text.
    for (LogicUnitTeam team : {LogicUnitTeam::Team2, LogicUnitTeam::Neutral, LogicUnitTeam::Team1}) {
        readings().points[point].controlTeam = team;
        readings().points[point].controlPointName = "A";
        message->OnTakeOver(point);
        EXPECT_EQ(message->label->text(), team == LogicUnitTeam::Team1 ? "Took A" : "Lost A");
    }
    // Six frames are 1.5 s: 1 s of full display and half of the 1 s fade, hence 0.5. Two more
    // frames end the fade, and the base node is switched off.
    for (int i = 0; i < 6; ++i) Frame(0.25f);
    EXPECT_NEAR(message->baseCanvasGroup->alpha(), 0.5f, 1e-4f) << "half way through the fade";
    for (int i = 0; i < 2; ++i) Frame(0.25f);
    EXPECT_FALSE(message->baseCanvasGroup->node().activeSelf());
}

TEST_F(ModeReadoutsTest, WallRebuildBar) {
    BreakableWallInfoUI* wall = nullptr;
    Node* node = MakeChild(canvas, "Wall", {}, {10, 10}, [&](Node& n) {
        wall = n.AddComponent<BreakableWallInfoUI>();
        wall->rebuildBarGroup = MakeChild(&n, "Group", {}, {10, 10});
        wall->rebuildBar = Image(wall->rebuildBarGroup.get(), "Bar");
    });
    EXPECT_FALSE(node->activeSelf()) << "hidden until broken";
    Ticks(160);  // logic time 40
    // Broken at 40, back at 60, 20 s in all. At logic time 50 the bar is at (50 - 40) / 20 = 0.5.
    wall->OnBroken(40.0f, 60.0f, 20.0f);
    EXPECT_TRUE(node->activeSelf());
    Ticks(40);  // 50
    logic->SetCompensiteUpdateTime(0.0f);
    Frame(0.1f);
    // The tolerance of 0.02 stands for 0.4 s of the 20 s, which leaves room for the 0.1 s frame.
    EXPECT_NEAR(wall->rebuildBar->fillAmount(), 0.5f, 0.02f);
    wall->OnRebuild();
    EXPECT_FALSE(node->activeSelf());
    EXPECT_FALSE(wall->rebuildBarGroup->activeSelf());
}

using PanelsTest = ModeReadoutsTest;

TEST_F(PanelsTest, OwnCountersWriteOnlyWhatChanged) {
    MyPlayerScoreInfoUI* mine = nullptr;
    MakeChild(canvas, "Mine", {}, {10, 10}, [&](Node& n) { mine = n.AddComponent<MyPlayerScoreInfoUI>(); });
    mine->killNum = Label(canvas, "K", "0");
    mine->deathNum = Label(canvas, "D", "0");
    mine->assistNum = Label(canvas, "A", "0");
    readings().scores[MTLS::GameManager::playerId()] = {MTLS::GameManager::playerId(), 3, 0, 12};
    // The deaths are still 0, as at the start, so this label must not be written. The marker text
    // would reveal a needless write that "0" would hide.
    mine->deathNum->set_text("untouched");
    mine->OnScoreChanged();
    EXPECT_EQ(mine->killNum->text(), "3");
    EXPECT_EQ(mine->deathNum->text(), "untouched");
    EXPECT_EQ(mine->assistNum->text(), "12");
}

}  // namespace
