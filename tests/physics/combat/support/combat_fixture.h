// A battle scene for the combat physics: a physics world, the logic tick, a match manager that
// numbers units, the interaction manager, and builders of units, walls and tasks that record what
// they are given.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actionplayer/base_action_data.h"
#include "actionplayer/player.h"
#include "actionplayer/state_machine_data.h"
#include "actionplayer/tasks/task.h"
#include "common/log_capture.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "match/game_manager.h"
#include "physics/combat/obstacle.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "physics/gp_world.h"
#include "units/actor.h"
#include "units/building.h"
#include "units/interaction_manager.h"

namespace combattest {

inline constexpr float kTick = 1.0f / 30.0f;

template <class T>
ValuePtr<T> Const(T value) {
    return std::make_shared<typename Struct<T>::Const>(value);
}

/// A match manager whose unit ids can be drawn without running the driver.
class TestGameManager : public GameManager {
public:
    void SeedUnitIds(std::int32_t seed) { m_random.emplace(seed); }
};

/// The category bit of a unit collider: 1 << (8 + 8 × team + unit type).
std::int32_t UnitCategory(LogicUnitTeam team, LogicUnitType type);

/// An instant task that calls `run` with the table.
class CallTask : public ActionPlayer::SingletonInstantTask {
public:
    explicit CallTask(std::function<void(IVariableTable*)> run) : m_run(std::move(run)) {}
    void Do(IVariableTable* table) override { m_run(table); }

private:
    std::function<void(IVariableTable*)> m_run;
};

/// A durational task that journals "<Call> <target name or ->".
class JournalTask : public ActionPlayer::SingletonDurationalTask {
public:
    explicit JournalTask(std::vector<std::string>* journal) : m_journal(journal) {}
    bool needUpdate() const override { return true; }
    void Enter(IVariableTable*) override { Note("Enter"); }
    void Do(IVariableTable*, float) override { Note("Do"); }
    void Exit(IVariableTable*) override { Note("Exit"); }
    std::function<void(const std::string& call)> onCall;

private:
    void Note(const std::string& call);
    std::vector<std::string>* m_journal;
};

class CombatScene : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    engine::Node* MakeNode(const std::string& name, engine::Node* parent = nullptr);
    /// A unit of type T on a new node with a logic pose, a kinematic body and one sensor circle
    /// collider of the unit's category, woken into the tick; it joins the world and the match at
    /// the next tick.
    template <class T>
    T* MakeUnit(const std::string& name, LogicUnitTeam team, engine::Vector3 position, float radius = 0.5f) {
        engine::Node* node = MakeNode(name);
        T* unit = node->AddComponent<T>();
        SetUpUnit(*unit, team, position, radius);
        return unit;
    }
    Actor* MakeActor(const std::string& name, LogicUnitTeam team, engine::Vector3 position,
                     float radius = 0.5f) {
        return MakeUnit<Actor>(name, team, position, radius);
    }
    /// A second sensor circle of the unit's category on the unit's body (offset on the plane).
    GPCollider* AddUnitCollider(LogicUnit& unit, engine::Vector2 offset, float radius = 0.5f);
    /// A static box obstacle of `type` with the given category (WALL for walls), `size` on the plane.
    Obstacle* MakeObstacle(const std::string& name, ObstacleType type, std::int32_t category,
                           engine::Vector3 position, engine::Vector2 size);
    /// A looping state "S" of `frames` frames at 30 per second holding the actions, validated; kept
    /// by the fixture, so that it outlives the players that the scene's teardown destroys.
    ActionPlayer::StateMachineData* Machine(
        std::vector<std::unique_ptr<ActionPlayer::BaseActionData>> actions, int frames = 30);
    /// A manual player on the unit's node running `data` with the unit as its table, started.
    ActionPlayer::Player* Play(LogicUnit& unit, ActionPlayer::StateMachineData& data);
    /// The machine's step of one logic frame, then the tick (physics step, late updates).
    static void Frame(ActionPlayer::Player& player);
    /// One logic tick (start of new behaviours, updates, physics step, late updates).
    static void Tick(int count = 1);

    testsupport::LogCapture log;
    engine::Scene* scene = nullptr;
    TestGameManager* manager = nullptr;
    InteractionManager* interaction = nullptr;
    GPWorld* world = nullptr;

private:
    std::vector<std::unique_ptr<ActionPlayer::StateMachineData>> m_machines;
    void SetUpUnit(LogicUnit& unit, LogicUnitTeam team, engine::Vector3 position, float radius);
};

}  // namespace combattest
