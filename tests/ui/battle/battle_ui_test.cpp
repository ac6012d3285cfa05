#include "ui/battle/battle_ui.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/global_game_event.h"
#include "engine/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect.h"
#include "engine/ui/text.h"
#include "match/game_manager.h"
#include "match/game_manager_events.h"
#include "ui/battle/item_buttons.h"
#include "ui/battle/support/hud_fixture.h"
#include "units/actor.h"
#include "units/actor_info.h"

namespace {

using engine::Node;
using engine::Vector2;

class BattleUITest : public hudtest::HudTest {};

TEST_F(BattleUITest, ScreenPointsOutsideTheCanvasLandOnItsNearestEdge) {
    MakeHudCanvas(2.0f);
    struct Case {
        Vector2 screen;
        engine::Vector3 world;
    };
    // A root screen canvas has pixel world coordinates whatever its scale.
    const std::vector<Case> cases = {
        {{640, 360}, {640, 360, 0}},
        {{-50, -50}, {0, 0, 0}},
        {{2000, 100}, {1280, 100, 0}},
        {{100, 9000}, {100, 720, 0}},
    };
    for (const Case& c : cases) {
        const engine::Vector3 got = battleUI->GetWorldPoint(c.screen);
        EXPECT_NEAR(got.x, c.world.x, 1e-3f) << c.screen.x << "," << c.screen.y;
        EXPECT_NEAR(got.y, c.world.y, 1e-3f) << c.screen.x << "," << c.screen.y;
    }
}

TEST_F(BattleUITest, RadiusClamp) {
    engine::Screen::SetResolution(1281, 721);  // centre (640, 360): integer halves
    struct Case {
        const char* name;
        Vector2 target;
        Vector2 expected;
        float delta;
    };
    // Scale 0.5 of a height of 721: radius 360.5.
    const std::vector<Case> cases = {
        {"inside", {700, 400}, {700, 400}, 0.0f},
        {"on the circle", {1000.5f, 360}, {1000.5f, 360}, 0.0f},
        {"beyond", {1361, 360}, {1000.5f, 360}, 360.5f},
        {"beyond, below", {640, -641}, {640, -0.5f}, 640.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float delta = -1.0f;
        const Vector2 got = BattleUI::GetRadiusLimit(0.5f, c.target, {640, 360}, delta);
        EXPECT_NEAR(got.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(got.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(delta, c.delta, 1e-3f);
        const Vector2 centred = BattleUI::GetRadiusLimit(0.5f, c.target);
        EXPECT_NEAR(centred.x, c.expected.x, 1e-3f) << "the screen centre by integer halves";
    }
}

TEST_F(BattleUITest, BorderClampKeepsTheDirectionToTheCentre) {
    engine::Screen::SetResolution(1280, 720);
    struct Case {
        const char* name;
        float border;
        Vector2 target;
        Vector2 expected;
    };
    const std::vector<Case> cases = {
        {"inside", 0.0f, {100, 100}, {100, 100}},
        {"right of the screen, border 0: the edge", 0.0f, {2000, 360}, {1280, 360}},
        {"far corner: pulled in horizontally only", 0.0f, {1920, 1080}, {1280, 720}},
        {"far above the corner: then vertically", 0.0f, {1920, 1800}, {960, 720}},
        {"inset by a border of 0.5", 0.5f, {1280, 360}, {960, 360}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float delta = -1.0f;
        const Vector2 got = BattleUI::GetBorderClampLimit(c.border, c.target, delta);
        EXPECT_NEAR(got.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(got.y, c.expected.y, 1e-3f);
        const Vector2 moved = c.target - got;
        EXPECT_NEAR(delta, std::sqrt(moved.x * moved.x + moved.y * moved.y), 1e-2f);
    }
}

TEST_F(BattleUITest, HeroRegistrationShowsItsLayout) {
    Node* canvas = MakeNode("Canvas");
    canvas->SetActive(false);
    canvas->AddComponent<ui::Rect>();
    canvas->AddComponent<ui::Canvas>();
    Node* layouts = engine::Node::Create("Layouts", canvas);
    Node* avril = engine::Node::Create("Avril", layouts);
    Node* logan = engine::Node::Create("Logan", layouts);
    auto* root = canvas->AddComponent<BattleUI>();
    root->actorLayoutsParent = layouts;
    canvas->SetActive(true);
    EXPECT_FALSE(avril->activeSelf());
    EXPECT_FALSE(logan->activeSelf());
    EXPECT_EQ(root->layouts().size(), 2u);

    auto announce = [](Actor* hero) {
        auto* message = GameEvent::Create<GameManager_PlayerActorRegisteredMessage>();
        message->actor = hero;
        GlobalGameEvent::SendMessage(message);
    };
    std::vector<std::unique_ptr<ActorInfoSO>> infos;
    auto hero = [&](const std::string& actorName) {
        infos.push_back(std::make_unique<ActorInfoSO>());
        infos.back()->actorName = actorName;
        Actor* actor = MakeUnit<Actor>(actorName);
        actor->actorInfo = infos.back().get();
        return actor;
    };
    Actor* first = hero("Avril");
    announce(first);
    EXPECT_EQ(root->actor.get(), first);
    EXPECT_TRUE(avril->activeSelf());
    EXPECT_EQ(root->currentActorLayout.get(), avril);

    announce(hero("Violet"));
    EXPECT_FALSE(avril->activeSelf()) << "the previous layout goes";
    EXPECT_FALSE(root->currentActorLayout);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Actor Violet has no layout"));

    GlobalGameEvent::SendMessage(GameEvent::Create<GameManager_GameFinishedEvent>());
    EXPECT_FALSE(canvas->activeSelf()) << "the canvas goes at the match end";
}

TEST_F(BattleUITest, GroupMarkIsSentEvenWhileControlIsDisabled) {
    StartDriver();
    MakeHudCanvas();
    battleUI->OnGroupButtonClick();
    EXPECT_TRUE(TakeCommands().empty()) << "no local hero";
    Actor* hero = MakeUnit<Actor>("Hero");
    hero->transform().set_position({3, 0, -4});
    GameManager::set_myPlayer(hero);
    GameManager::set_disableControl(true);
    battleUI->OnGroupButtonClick();
    const auto sent = TakeCommands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], InputCommand::MarkGroup({3, 0, -4}, hero->id));
}

TEST_F(BattleUITest, ItemButtonShowsAffordPriceAndCooldown) {
    StartDriver();
    Node* canvas = MakeHudCanvas();
    ItemButtonUI* item = nullptr;
    MakeChild(canvas, "Item", {}, {50, 50}, [&](Node& n) {
        item = n.AddComponent<ItemButtonUI>();
        item->itemIndex = 2;
        item->uiButton = n.AddComponent<ui::Button>();
        item->cdCover = n.AddComponent<ui::Image>();
    });
    Node* price = MakeChild(canvas, "Price", {}, {50, 50}, [](Node& n) { n.AddComponent<ui::Text>(); });
    item->price = price->GetComponent<ui::Text>();
    readings().items[2] = {true, 120, 0.25f, 10.0f};
    Frame(0.1f);
    EXPECT_TRUE(item->uiButton->interactable);
    EXPECT_EQ(price->GetComponent<ui::Text>()->text(), "120");
    EXPECT_FLOAT_EQ(item->cdCover->fillAmount(), 0.75f);
    readings().items[2].afford = false;
    Frame(0.1f);
    EXPECT_FALSE(item->uiButton->interactable);
    item->OnButton();
    EXPECT_EQ(TakeCommands(), std::vector<InputCommand>{InputCommand::Item(2)});
}

TEST_F(BattleUITest, RespawnCountdownShowsSecondsThenMinutes) {
    Node* canvas = MakeHudCanvas();
    RespawnButtonUI* respawn = nullptr;
    MakeChild(canvas, "Respawn", {}, {50, 50}, [&](Node& n) {
        respawn = n.AddComponent<RespawnButtonUI>();
        respawn->itemIndex = 1;
        respawn->uiButton = n.AddComponent<ui::Button>();
        respawn->cdCounter = n.AddComponent<ui::Text>();
        respawn->cdCounterFormatText = "{0}s {1}m";
        respawn->cdReadyText = "GO";
    });
    readings().items[1] = {true, 50, 0.5f, 122.0f};  // 61 s left
    Frame(0.1f);
    EXPECT_EQ(respawn->cdCounter->text(), "1s 1m");
    EXPECT_FALSE(respawn->uiButton->interactable) << "not while counting down";
    readings().items[1].cdValue = 1.0f;
    Frame(0.1f);
    EXPECT_EQ(respawn->cdCounter->text(), "GO");
    EXPECT_TRUE(respawn->uiButton->interactable);
    respawn->cdCounter->set_text("");
    Frame(0.1f);
    EXPECT_EQ(respawn->cdCounter->text(), "GO") << "the ready text every frame";
}

}  // namespace
