#include "ui/battle/battle_readouts.h"

#include <gtest/gtest.h>

#include "core/logic_manager.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "match/game_manager.h"
#include "ui/battle/kill_feed.h"
#include "ui/battle/support/hud_fixture.h"
#include "ui/battle/team_colour.h"
#include "units/actor.h"

namespace {

using engine::Node;

class ReadoutsTest : public hudtest::HudTest {
protected:
    ui::Text* Label(Node* parent, const std::string& name) {
        return MakeChild(parent, name, {}, {10, 10}, [](Node& n) { n.AddComponent<ui::Text>(); })
            ->GetComponent<ui::Text>();
    }
};

TEST_F(ReadoutsTest, KillFeedLines) {
    Node* canvas = MakeHudCanvas();
    Node* feedNode = MakeChild(canvas, "Feed", {}, {200, 200});
    // The line template: killer part, streak part with its label, helper part with three framed faces.
    Node* line = MakeChild(feedNode, "Line", {}, {200, 20});
    auto* item = line->AddComponent<KillInfoItemUI>();
    item->killerInfo = MakeChild(line, "Killer", {}, {10, 10});
    item->killStreakInfo = MakeChild(line, "Streak", {}, {10, 10});
    item->killStreakLabel = Label(item->killStreakInfo.get(), "Label");
    item->helperInfo = MakeChild(line, "Helpers", {}, {10, 10});
    for (int i = 0; i < 3; ++i) {
        Node* frame = MakeChild(item->helperInfo.get(), "Frame" + std::to_string(i), {}, {10, 10});
        item->helperFrame.emplace_back(frame);
        item->helperFaceIcon.emplace_back(MakeChild(frame, "Face", {}, {10, 10}, [](Node& n) {
                                              n.AddComponent<ui::RawImage>();
                                          })->GetComponent<ui::RawImage>());
    }
    auto* victimSprite = MakeChild(line, "VictimTeam", {}, {10, 10}, [](Node& n) {
                             n.AddComponent<UISetTeamSprite>();
                         })->GetComponent<UISetTeamSprite>();
    item->setVictimTeamSprite.emplace_back(victimSprite);
    KillInfoUI* feed = feedNode->AddComponent<KillInfoUI>();
    feed->killInfoItemTemplate = item;
    feed->killStreakTitle = {"One", "Two", "Three", "Four", "Five"};
    feed->killStreakTranscendent = "Beyond";
    feed->killStreakTerminated = "Ended";
    Frame(0.1f);
    EXPECT_FALSE(line->activeSelf()) << "the template is kept inactive";

    StartDriver();
    GameManager::set_playerTeam(LogicUnitTeam::Team1);
    Actor* killer = MakeUnit<Actor>("Killer");
    Actor* victim = MakeUnit<Actor>("Victim");
    victim->set_team(LogicUnitTeam::Team2);
    Actor* helperA = MakeUnit<Actor>("HelperA");
    Actor* helperB = MakeUnit<Actor>("HelperB");

    struct Case {
        const char* name;
        KillNotice kill;
        bool killerShown;
        const char* label;
    };
    const std::vector<Case> cases = {
        {"no killer: only the victim", {nullptr, victim, std::nullopt}, false, nullptr},
        {"third kill of a streak", {killer, victim, std::nullopt, 3}, true, "Three"},
        {"streak reaches the maximum", {killer, victim, std::nullopt, 6, false, true}, true, "Beyond"},
        {"ends a streak above 2, whatever the killer's",
         {killer, victim, std::nullopt, 4, true, true},
         true,
         "Ended"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KillInfoItemUI* shown = feed->OnKill(c.kill);
        ASSERT_NE(shown, nullptr);
        ASSERT_NE(shown, item) << "a copy, not the template";
        EXPECT_TRUE(shown->node().activeSelf());
        EXPECT_EQ(shown->killerInfo->activeSelf(), c.killerShown);
        EXPECT_EQ(shown->killStreakInfo->activeSelf(), c.killerShown);
        if (c.label != nullptr) {
            EXPECT_EQ(shown->killStreakLabel->text(), c.label);
        }
        EXPECT_EQ(shown->setVictimTeamSprite[0]->EvaluateTeam(), LogicUnitTeam::Team2);
    }

    KillNotice assisted{killer, victim, std::vector<const Actor*>{helperA, helperB}, 1};
    KillInfoItemUI* shown = feed->OnKill(assisted);
    EXPECT_TRUE(shown->helperInfo->activeSelf());
    EXPECT_TRUE(shown->helperFrame[0]->activeSelf());
    EXPECT_TRUE(shown->helperFrame[1]->activeSelf());
    EXPECT_FALSE(shown->helperFrame[2]->activeSelf()) << "two helpers, three slots";
    EXPECT_FALSE(feed->OnKill({killer, victim, std::nullopt})->helperInfo->activeSelf())
        << "no list, no helper part";

    EXPECT_EQ(feed->shownLines().size(), 6u);
    for (int i = 0; i < 60; ++i) Frame(0.1f);  // 6 s: past the 5 s show time
    EXPECT_TRUE(feed->shownLines().empty()) << "every line went back to its pool";
}

TEST_F(ReadoutsTest, MatchClockShowsMinutesAndSecondsOncePerSecond) {
    Node* canvas = MakeHudCanvas();
    BattleTimerUI* clock = canvas->AddComponent<BattleTimerUI>();
    clock->secondText = Label(canvas, "Seconds");
    clock->minText = Label(canvas, "Minutes");
    LogicManager::Init();
    LogicManager* logic = LogicManager::liveInstance();
    logic->logicTimeStep = 0.1f;
    LogicManager::InitLogic(1);
    auto tick = [&](int n) {
        for (int i = 0; i < n; ++i) logic->Tick();
    };
    tick(1257);  // 125.7 s
    Frame(0.1f);
    EXPECT_EQ(clock->secondText->text(), "05");
    EXPECT_EQ(clock->minText->text(), "02");
    clock->secondText->set_text("x");
    tick(2);
    Frame(0.1f);
    EXPECT_EQ(clock->secondText->text(), "x") << "no rewrite within the same second";
    tick(5);
    Frame(0.1f);
    EXPECT_EQ(clock->secondText->text(), "06");
}

TEST_F(ReadoutsTest, LowHitPointTarget) {
    Node* canvas = MakeHudCanvas();
    Node* vignette = MakeChild(canvas, "LowHP", {}, {10, 10}, [](Node& n) {
        n.AddComponent<ui::CanvasGroup>();
        n.AddComponent<LowHPIndicatorUI>();
    });
    auto* low = vignette->GetComponent<LowHPIndicatorUI>();
    StartDriver();
    Actor* hero = MakeUnit<Actor>("Hero");
    hero->m_maxHp = 1000;
    GameManager::set_myPlayer(hero);
    struct Case {
        std::int32_t hp;
        float target;
    };
    for (const Case& c : std::vector<Case>{{300, 0.5f}, {500, 0.0f}, {100, 1.0f}, {0, 0.0f}}) {
        hero->m_hp = c.hp;
        Frame(0.1f);
        EXPECT_NEAR(low->targetAlpha, c.target, 1e-5f) << c.hp;
    }
    hero->m_hp = 300;
    auto* group = vignette->GetComponent<ui::CanvasGroup>();
    group->set_alpha(0.0f);
    Frame(0.1f);
    EXPECT_NEAR(group->alpha(), 0.5f * 0.15f, 1e-5f) << "15 % of the way per frame";
}

}  // namespace
