/*
 * Exercises units in two settings: first on bare nodes, where a test drives the logic manager
 * itself or calls the actor directly, then in a scene that spawns fighters and walls and moves on
 * with Tick. The first part covers joining and leaving a match, the dispatcher's link to its unit,
 * and command copies. The second covers hit-point scaling, wall contacts, unit creation, and state
 * transits asked for during a physics step. The contact tests subscribe on the actor's dispatcher
 * first and then push its body, tick by tick, until a handler has run.
 */
#include "units/logic_unit.h"

#include <gtest/gtest.h>

#include "actionplayer/tasks/event_task.h"
#include "common/log_capture.h"
#include "core/logic_manager.h"
#include "core/logic_pool.h"
#include "core/logic_transform.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "match/game_manager.h"
#include "units/actor.h"
#include "units/building.h"

namespace {

// Counts the calls and keeps its own copy of the last command, so a test can inspect what the
// handler received after the call has returned.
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
    // Builds the generator in place from a fixed seed, so the manager has its random source
    // without the test starting a match.
    void Seed(std::int32_t seed) { m_random.emplace(seed); }
};

class LogicUnitTest : public ::testing::Test {
protected:
    // The loop is reached through static calls, so its state is shared between tests; resetting on
    // both sides keeps one test's state out of the next.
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
    // Wakeup and destroy are each followed by one logic tick before the checks. After the first
    // tick the hero has a nonzero id and an index entry; after the second its id is back to 0 and
    // the unit index is empty.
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

// Event tasks listening on a unit's own dispatcher run on the unit's table: the dispatcher names
// its sender in a form they recognise.
TEST_F(LogicUnitTest, ItsDispatcherNamesTheUnitAsTableAndAsSender) {
    auto* actor = engine::Node::Create("Hero")->AddComponent<RecordingActor>();
    EXPECT_EQ(ActionPlayer::TableOfSender(actor->dispatcher().sender()), static_cast<IVariableTable*>(actor));
    EXPECT_EQ(LogicUnit::SenderOf(&actor->dispatcher()), actor);
    EXPECT_EQ(LogicUnit::SenderOf(nullptr), nullptr);
}

TEST_F(LogicUnitTest, ApplyCommandHandsTheActorACopy) {
    auto* actor = engine::Node::Create("Hero")->AddComponent<RecordingActor>();
    InputCommand command = InputCommand::Skill(InputCommand::CommandType::Press, {0.5f, 0.0f}, 2);
    actor->ApplyCommand(command);
    // Changing the caller's command after the call shows that lastCommand holds a copy: it still
    // reads 2 while the caller's index is now 9.
    command.index = 9;
    EXPECT_EQ(actor->applied, 1);
    EXPECT_EQ(actor->seen.index, 2);
    EXPECT_EQ(actor->lastCommand().index, 2);
}

}  // namespace

#include "actionplayer/state.h"
#include "actionplayer/state_machine.h"
#include "physics/gp_world.h"
#include "units/support/unit_scene.h"
#include "units/unit_events.h"

namespace {

using unittest::UnitScene;
using UnitRoutingTest = UnitScene;

TEST_F(UnitRoutingTest, HpScaleWritesTruncatedHitPoints) {
    Actor* actor = units.SpawnFighter("A", LogicUnitTeam::Team1, {0.0f, 0.0f, 0.0f});
    Tick();
    // An odd maximum makes the truncation visible: 301 * 0.5 is 150.5, which is stored as 150.
    // Reading the scale back gives 150 / 301, about 0.498, not the 0.5 that was written.
    actor->m_maxHp = 301;
    actor->set_hpScale(0.5f);
    EXPECT_EQ(actor->hp(), 150);
    EXPECT_FLOAT_EQ(actor->hpScale(), 150.0f / 301.0f);
}

TEST_F(UnitRoutingTest, WallContactRecordsItsOwnerOnceAndSendsEnterThenExit) {
    Obstacle* wall = units.SpawnWall("Wall", {0.0f, 0.0f, 2.0f});
    Actor* actor = units.SpawnFighter("A", LogicUnitTeam::Team1, {0.0f, 0.0f, 0.0f});
    Tick();
    std::vector<std::string> journal;
    actor->dispatcher().AddEventHandler<Unit_CollisionObstacleEnter>(
        GameEventHandlerWithArgs::From(this, [&](const GameEventArgs& args) {
            // The owner is compared inside the handler, so a contact reported for some other
            // obstacle would be journaled as "?" and fail the check on the journal.
            journal.push_back(
                static_cast<Unit_CollisionObstacleEnter*>(args.message)->obstacle == wall ? "enter" : "?");
        }));
    actor->dispatcher().AddEventHandler<Unit_CollisionObstacleExit>(
        GameEventHandler::From(this, [&] { journal.push_back("exit"); }));
    // The velocity is set again before each tick to keep the actor moving towards the wall at +z.
    // The limit of 30 ticks turns a contact that never comes into a failed assertion instead of an
    // endless loop.
    for (int i = 0; i < 30 && journal.empty(); ++i) {
        actor->GPBody->SetLinearVelocity({0.0f, 0.0f, 6.0f});
        Tick();
    }
    ASSERT_EQ(journal, std::vector<std::string>{"enter"})
        << actor->GPBody->position().z << " awake " << (actor->GPBody->bodyPtr != nullptr) << " "
        << (wall->body->bodyPtr != nullptr);
    EXPECT_EQ(actor->ContactRecord->size(), 1u);
    // Reversed velocity pulls the actor off the wall until the second entry arrives; the contact
    // record must then be empty again.
    for (int i = 0; i < 30 && journal.size() < 2; ++i) {
        actor->GPBody->SetLinearVelocity({0.0f, 0.0f, -6.0f});
        Tick();
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"enter", "exit"}));
    EXPECT_TRUE(actor->ContactRecord->empty());
}

TEST_F(UnitRoutingTest, CreateUnitInheritsTeamRootAndSkinAndStaysOutOfTheTick) {
    Actor* creator = units.SpawnFighter("Creator", LogicUnitTeam::Team2, {0.0f, 0.0f, 0.0f});
    Tick();
    creator->skinIndex = 3;
    // The template is Neutral while the creator is on Team2, so the team found on the child can't
    // have come from the template.
    Actor* prefab = units.SpawnFighter("Template", LogicUnitTeam::Neutral, {0.0f, 0.0f, 9.0f});
    LogicPoolExtension::Prespawn(prefab, 1);
    LogicUnit* child = creator->CreateUnit(prefab, {1.0f, 0.0f, 1.0f}, 90.0f);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->team(), LogicUnitTeam::Team2);
    EXPECT_EQ(child->rootActor.get(), creator);
    EXPECT_EQ(child->skinIndex, 3);
    EXPECT_EQ(child->Creator.get(), creator);
    // CreateUnit hands the child back still disabled, so a caller can't count on it being enabled
    // on return.
    EXPECT_FALSE(child->UnitEnabled());
    EXPECT_EQ(creator->CreateUnit(nullptr, {}, 0.0f), nullptr);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Create Unit Prefab Null"));
}

// Gives "-" when the machine has no current state. The unit must already have an action player
// with a machine, since both are followed unchecked.
std::string CurrentState(const LogicUnit& unit) {
    const ActionPlayer::State* state = unit.ActionPlayer->stateMachine()->currentState;
    return state != nullptr ? state->stateName() : "-";
}

TEST_F(UnitRoutingTest, ForcedTransitInsideThePhysicsStepWaitsForTheMachinesNextUpdate) {
    std::vector<unittest::UnitWorld::StateSpec> states;
    states.push_back({"Walk", 30, true, {}});
    states.push_back({"Bump", 30, true, {}});
    ActionPlayer::StateMachineData* machine = unittest::UnitWorld::Machine(std::move(states));
    units.SpawnWall("Wall", {0.0f, 0.0f, 2.0f});
    Actor* actor = units.SpawnFighter("A", LogicUnitTeam::Team1, {0.0f, 0.0f, 0.0f});
    Tick();
    unittest::UnitWorld::Play(*actor, *machine);
    ASSERT_EQ(CurrentState(*actor), "Walk");
    // These values are captured inside the handler because they hold for that moment: once Tick
    // returns, the step is over and the state may have moved on.
    struct Seen {
        bool stepping = false;
        bool accepted = false;
        std::string stateRightAfter;
    };
    std::vector<Seen> seen;
    actor->dispatcher().AddEventHandler<Unit_CollisionObstacleEnter>(
        GameEventHandlerWithArgs::From(this, [&](const GameEventArgs&) {
            Seen s;
            s.stepping = GPWorld::stepping;
            // During a step, true means that the request was accepted, not that the state has
            // changed: the name read on the next line is still Walk, and Bump appears after one
            // more Tick.
            s.accepted = actor->TryTransit("Bump", true);
            s.stateRightAfter = CurrentState(*actor);
            seen.push_back(s);
        }));
    for (int i = 0; i < 30 && seen.empty(); ++i) {
        actor->GPBody->SetLinearVelocity({0.0f, 0.0f, 6.0f});
        Tick();
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].stepping) << "contact handlers run inside the step";
    EXPECT_TRUE(seen[0].accepted);
    EXPECT_EQ(seen[0].stateRightAfter, "Walk") << "no state code from inside the step";
    EXPECT_EQ(CurrentState(*actor), "Walk") << "nothing ran the machine since the step";
    Tick();
    EXPECT_EQ(CurrentState(*actor), "Bump") << "the machine's next update takes the transit";

    // Outside the step (a late update, a command) the forced transit is immediate.
    ASSERT_FALSE(GPWorld::stepping);
    EXPECT_TRUE(actor->TryTransit("Walk", true));
    EXPECT_EQ(CurrentState(*actor), "Walk");
    // An unknown state name is refused even when the transit is forced, and the current state
    // stays as it was.
    EXPECT_FALSE(actor->TryTransit("NoSuchState", true));
    EXPECT_EQ(CurrentState(*actor), "Walk");
}

}  // namespace
