// A small battle scene for unit tests, benchmarks and golden runs: the logic tick at 30 frames per
// second, a physics world, a match manager that numbers units, the interaction and delayed-task
// managers, and actors and walls cloned from the JSON templates in tests/units/support/assets.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actionplayer/player.h"
#include "actionplayer/state_machine_data.h"
#include "actionplayer/tasks/delayed_task_manager.h"
#include "common/log_capture.h"
#include "engine/scene.h"
#include "match/game_manager.h"
#include "physics/gp_world.h"
#include "units/actor.h"
#include "units/interaction_manager.h"

namespace unittest {

inline constexpr float kTick = 1.0f / 30.0f;

/// A match manager whose unit ids can be drawn without running the driver.
class SeededGameManager : public GameManager {
public:
    void SeedUnitIds(std::int32_t seed) { m_random.emplace(seed); }
};

/// Builds and tears down the scene; usable from a gtest fixture and from a benchmark alike.
class UnitWorld {
public:
    UnitWorld();
    ~UnitWorld();
    UnitWorld(const UnitWorld&) = delete;
    UnitWorld& operator=(const UnitWorld&) = delete;

    /// A clone of the "Fighter" template (an actor of 1000 hit points on a dynamic body with a
    /// circle collider), of `team`, at `position`, woken into the tick: it starts at the next tick.
    Actor* SpawnFighter(const std::string& name, LogicUnitTeam team, engine::Vector3 position,
                        const std::string& templateName = "Fighter");
    /// A static wall of `size` (x, z) from the "Wall" template.
    Obstacle* SpawnWall(const std::string& name, engine::Vector3 position);
    /// Ten fighters, five per team facing each other, players 0 to 9, started (one tick run).
    /// "PlayerFighter" is the same fighter as a player actor (BasePlayerActor).
    std::vector<Actor*> SpawnTenFighters(const std::string& templateName = "Fighter");
    /// One logic tick.
    static void Tick(int count = 1);

    /// One state of a test machine: `frames` frames at 30 per second; after its end the default
    /// state (the first) follows, unless it loops.
    struct StateSpec {
        std::string name;
        int frames = 30;
        bool loops = true;
        std::vector<std::unique_ptr<ActionPlayer::BaseActionData>> actions;
    };
    /// A validated machine of the given states, kept for the whole run (players of torn-down scenes
    /// may still refer to it).
    static ActionPlayer::StateMachineData* Machine(std::vector<StateSpec> states);
    /// A manual player on the unit's node running `data` with the unit as its table, started; the
    /// actor drives it in its logic update.
    static ActionPlayer::Player* Play(LogicUnit& unit, ActionPlayer::StateMachineData& data);

    engine::Scene* scene = nullptr;
    SeededGameManager* manager = nullptr;
    InteractionManager* interaction = nullptr;
    /// Runs heals and damage over time.
    ActionPlayer::DelayedTaskManager* delayedTasks = nullptr;
    GPWorld* world = nullptr;
};

class UnitScene : public ::testing::Test {
protected:
    testsupport::LogCapture log;
    UnitWorld units;
    static void Tick(int count = 1) { UnitWorld::Tick(count); }
};

}  // namespace unittest
