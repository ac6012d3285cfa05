/*
 * Sends mark messages through heroes' dispatchers and watches which ones PlayerMarkManager passes
 * on to its showMarker hook. The hook is replaced by a recorder, so no marker has to be drawn, and
 * it is cleared again in TearDown. One test walks through the reasons for dropping a mark in time
 * order, which is why the recorded count carries over from step to step.
 */
#include "modes/player_mark_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/global_game_event.h"
#include "core/logic_time.h"
#include "modes/support/mode_scene.h"

namespace {

class MarkTest : public modestest::ModeScene {
protected:
    void Start() {
        MakeMatch(4);
        marks = MakeBehaviour<PlayerMarkManager>("Marks");
        // Only the group and attack templates are set; the defend one stays empty for the last
        // check of the test.
        marks->groupMark = MakeNode("GroupMarker");
        marks->attackMark = MakeNode("AttackMarker");
        // The hook is static and captures this fixture, so it must not outlive it.
        PlayerMarkManager::showMarker = [this](engine::Node& t, Actor& sender, engine::Vector3 p,
                                               float duration) {
            shown.push_back({t.name(), sender.PlayerId, p.x, p.z, duration});
        };
        Tick();
    }
    void TearDown() override {
        // Cleared before the scene is taken down, so that no late call can reach the recorder of a
        // finished test.
        PlayerMarkManager::showMarker = nullptr;
        ModeScene::TearDown();
    }
    void Mark(std::int32_t player, PlayerMarkManager::MarkType type) {
        auto* message = GameEvent::Create<Actor_Mark_Target>();
        message->type = type;
        // The message holds a flat position of two components; the second arrives at the hook as
        // z, not y.
        message->position = {3.0f, 4.0f};
        hero(player)->dispatcher().SendMessage(message);
    }
    struct Shown {
        std::string markTemplate;
        std::int32_t player;
        float x, z, duration;
    };

    PlayerMarkManager* marks = nullptr;
    std::vector<Shown> shown;
};

TEST_F(MarkTest, MarksOfTheLocalTeamAfterTheCoolDown) {
    Start();
    Mark(0, PlayerMarkManager::MarkType::Attack);
    EXPECT_TRUE(shown.empty()) << "ignored in the first 5 s";
    RunUntil(5.1f);
    Mark(0, PlayerMarkManager::MarkType::Attack);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].markTemplate, "AttackMarker");
    EXPECT_EQ(shown[0].x, 3.0f);
    EXPECT_EQ(shown[0].z, 4.0f);
    EXPECT_EQ(shown[0].duration, 5.0f);
    // A different type of mark from the same unit is also held back: the cool-down does not depend
    // on the type.
    Mark(0, PlayerMarkManager::MarkType::Group);
    EXPECT_EQ(shown.size(), 1u) << "the unit is on cool-down";
    Mark(1, PlayerMarkManager::MarkType::Group);
    EXPECT_EQ(shown.size(), 2u) << "the cool-down is per unit";
    Mark(2, PlayerMarkManager::MarkType::Group);
    EXPECT_EQ(shown.size(), 2u) << "the other team's marks are ignored";
    // Player 0's last accepted mark was at about 5.1 s, so its 5 s cool-down is over by now and
    // only the missing template can stop this mark.
    RunUntil(11.0f);
    Mark(0, PlayerMarkManager::MarkType::Defend);
    EXPECT_EQ(shown.size(), 2u) << "no defend template";
}

}  // namespace
