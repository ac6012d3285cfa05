#include "units/logic_unit.h"

#include <gtest/gtest.h>

#include "common/log_capture.h"
#include "core/logic_manager.h"
#include "core/logic_transform.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "match/game_manager.h"
#include "units/actor.h"
#include "units/building.h"

namespace {

class RecordingActor : public Actor {
public:
    int applied = 0;
    InputCommand seen;
    void OnApplyCommand(const InputCommand& command) override {
        ++applied;
        seen = command;
    }
};

class SeededManager : public GameManager {
public:
    void Seed(std::int32_t seed) { m_random.emplace(seed); }
};

class LogicUnitTest : public ::testing::Test {
protected:
    void SetUp() override { engine::PlayerLoop::Reset(); }
    void TearDown() override { engine::PlayerLoop::Reset(); }
    testsupport::LogCapture log;
};

TEST_F(LogicUnitTest, JoinsTheMatchAtItsLogicStartAndLeavesAtItsDestroy) {
    auto* manager = engine::Node::Create("Match")->AddComponent<SeededManager>();
    manager->Seed(8);
    LogicManager::Init();
    LogicManager::InitLogic(1);
    engine::Node* node = engine::Node::Create("Hero");
    auto* hero = node->AddComponent<RecordingActor>();
    hero->logicTransform = node->AddComponent<LogicTransform>();
    hero->PlayerId = 2;
    LogicBehaviour::LogicWakeup(hero);
    LogicManager::TickLogic();
    EXPECT_NE(hero->id, 0);
    EXPECT_EQ(manager->actorIndex().Count(), 1);
    LogicBehaviour::LogicDestroy(hero);
    LogicManager::TickLogic();
    EXPECT_EQ(hero->id, 0);
    EXPECT_EQ(manager->unitIndex().Count(), 0);
}

TEST_F(LogicUnitTest, KindsHitPointsAndNames) {
    engine::Node* node = engine::Node::Create("Units");
    auto* actor = node->AddComponent<RecordingActor>();
    auto* wall = node->AddComponent<BreakableWall>();
    EXPECT_EQ(actor->unitType(), LogicUnitType::Actor);
    EXPECT_EQ(wall->unitType(), LogicUnitType::Building);
    EXPECT_EQ(actor->PlayerId, -1);
    actor->set_hp(40);
    EXPECT_EQ(actor->hp(), 40);
    EXPECT_EQ(actor->ActorName(), "(None Actor Info)");
    EXPECT_TRUE(actor->masterLogic());
}

TEST_F(LogicUnitTest, ApplyCommandHandsTheActorACopy) {
    auto* actor = engine::Node::Create("Hero")->AddComponent<RecordingActor>();
    InputCommand command = InputCommand::Skill(InputCommand::CommandType::Press, {0.5f, 0.0f}, 2);
    actor->ApplyCommand(command);
    command.index = 9;
    EXPECT_EQ(actor->applied, 1);
    EXPECT_EQ(actor->seen.index, 2);
    EXPECT_EQ(actor->lastCommand().index, 2);
}

}  // namespace
