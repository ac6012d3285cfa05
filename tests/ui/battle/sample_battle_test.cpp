// A battle played for 60 s with player 0 steered only through the HUD's buttons, by screen position
// through the UI tree's hit testing. The battle scene is the match fixture's for now (one actor, a
// local stream); SampleBattle::Build is the one place to load the authored sample battle instead
// once it exists, and the checks stay as they are.
#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect.h"
#include "engine/ui/test_pointer.h"
#include "engine/ui/text.h"
#include "match/game_manager.h"
#include "match/local_frame_stream.h"
#include "ui/battle/action_button_ui.h"
#include "ui/battle/battle_readouts.h"
#include "ui/battle/battle_ui.h"
#include "ui/battle/registration.h"
#include "ui/battle/support/hud_fixture.h"
#include "units/actor.h"

namespace {

using engine::Node;
using engine::Vector2;
using ui::TestPointer;
using Kind = InputCommand::CommandType;

constexpr float kFrame = 1.0f / 60.0f;

class SampleBattle : public matchtest::BattleScene {
protected:
    void SetUp() override {
        BattleScene::SetUp();
        hud::RegisterTypes();
        hud::SetReadingsSource(hud::FillReadingsFromBattle);
        engine::Screen::SetResolution(1280, 720);
        Build();
    }
    void TearDown() override {
        hud::MutableReadings() = hud::BattleReadings{};
        BattleScene::TearDown();
    }
    // The battle: match manager, local stream, an executor that hands every command to the hero,
    // the hero of player 0, and the battle canvas with a move stick, an attack button and the clock.
    void Build() {
        manager = MakeManager();
        MakeNode("Stream")->AddComponent<LocalFrameStream>();
        executor = MakeNode("Executor")->AddComponent<matchtest::RecordingExecutor>();
        GameManager::SetClientData(Clients(1));
        hero = MakeUnit<Actor>("Hero");
        hero->PlayerId = 0;
        hero->m_maxHp = 1000;
        hero->m_hp = 1000;
        executor->onExecute = [this](std::int32_t playerId, const InputCommand& command) {
            if (playerId == hero->PlayerId) hero->ApplyCommand(command);
        };
        GameManager::set_myPlayer(hero);

        Node* canvas = MakeNode("Canvas");
        canvas->SetActive(false);
        canvas->AddComponent<ui::Rect>();
        canvas->AddComponent<ui::Canvas>();
        canvas->AddComponent<BattleUI>();
        canvas->SetActive(true);
        stick = Button(canvas, "Move", {-440, -160}, InputCommand::ButtonType::Move, true);
        attack = Button(canvas, "Attack", {440, -160}, InputCommand::ButtonType::Attack, false);
        Node* clockNode = engine::Node::Create("Clock", canvas);
        clock = clockNode->AddComponent<BattleTimerUI>();
        clock->secondText = engine::Node::Create("S", clockNode)->AddComponent<ui::Text>();
        clock->minText = engine::Node::Create("M", clockNode)->AddComponent<ui::Text>();
        Node* low = engine::Node::Create("LowHP", canvas);
        lowGroup = low->AddComponent<ui::CanvasGroup>();
        low->AddComponent<LowHPIndicatorUI>();
    }
    ActionButtonUI* Button(Node* canvas, const std::string& name, Vector2 pos, InputCommand::ButtonType type,
                           bool drag) {
        Node* node = engine::Node::Create(name, canvas);
        node->SetActive(false);
        auto* rect = node->AddComponent<ui::Rect>();
        rect->set_sizeDelta({200, 200});
        rect->set_anchoredPosition(pos);
        node->AddComponent<ui::Image>();
        auto* button = node->AddComponent<ActionButtonUI>();
        button->buttonType = type;
        button->canDrag = drag;
        button->dragDeadzoneRadius = 10;
        button->dragRadius = 80;
        node->SetActive(true);
        return button;
    }
    void Step() { TestPointer::step(kFrame); }

    matchtest::TestGameManager* manager = nullptr;
    matchtest::RecordingExecutor* executor = nullptr;
    Actor* hero = nullptr;
    ActionButtonUI* stick = nullptr;
    ActionButtonUI* attack = nullptr;
    BattleTimerUI* clock = nullptr;
    ui::CanvasGroup* lowGroup = nullptr;
};

TEST_F(SampleBattle, SixtySecondsSteeredThroughTheButtons) {
    for (int i = 0; i < 4; ++i) Step();
    ASSERT_TRUE(manager->started()) << "the local stream starts the match by itself";
    const Vector2 stickCentre = TestPointer::screen_point(stick->node());
    const Vector2 attackCentre = TestPointer::screen_point(attack->node());
    EXPECT_EQ(TestPointer::hit_test(stickCentre), "Canvas/Move");

    int presses = 0, drags = 0, attacks = 0;
    for (int second = 0; second < 60; ++second) {
        // Each second: steer in one of four directions for half a second, then tap attack.
        const Vector2 dirs[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        const Vector2 d = dirs[second % 4];
        TestPointer::press(0, stickCentre);
        Step();
        for (int f = 1; f <= 15; ++f) {
            TestPointer::move(0, stickCentre + d * (4.0f * static_cast<float>(f)));
            Step();
        }
        TestPointer::release(0, stickCentre + d * 60.0f);
        Step();
        TestPointer::press(1, attackCentre);
        Step();
        TestPointer::release(1, attackCentre);
        Step();
        for (int f = 0; f < 60 - 19; ++f) Step();
        if (second == 30) hero->m_hp = 300;  // the battle hurts the hero
    }
    for (const auto& e : executor->executed) {
        EXPECT_EQ(e.playerId, 0);
        if (e.command.btn == InputCommand::ButtonType::Move && e.command.cmd == Kind::Press) ++presses;
        if (e.command.btn == InputCommand::ButtonType::Move && e.command.cmd == Kind::Drag) ++drags;
        if (e.command.btn == InputCommand::ButtonType::Attack && e.command.cmd == Kind::Press) ++attacks;
    }
    EXPECT_EQ(presses, 60) << "every stick press reached the logic";
    EXPECT_EQ(attacks, 60);
    EXPECT_GE(drags, 60 * 10);
    // The last command the hero applied: the last attack's release.
    EXPECT_EQ(hero->lastCommand().btn, InputCommand::ButtonType::Attack);
    EXPECT_EQ(hero->lastCommand().cmd, Kind::Release);
    // The last stick gesture went down (0, -1), 60 px of an 80 px radius.
    EXPECT_NEAR(stick->battleUI->moveDirection.y, -0.75f, 1e-4f);

    EXPECT_EQ(clock->minText->text(), "01") << "the clock followed the logic time";
    EXPECT_EQ(clock->secondText->text(), "00");
    EXPECT_NEAR(lowGroup->alpha(), 0.5f, 0.01f) << "the vignette eased to the hero's low hit points";
}

}  // namespace
