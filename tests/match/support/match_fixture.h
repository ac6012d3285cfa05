// A battle scene in a fresh engine: the match manager, a frame stream and an executor that records
// what it is handed, plus units that join the match when the tick wakes them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "core/logic_transform.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "match/command_executor_base.h"
#include "match/game_manager.h"
#include "match/input_command.h"

namespace matchtest {

/// One command as the executor saw it, with the logic frame about to run.
struct Executed {
    std::int32_t frame;
    std::int32_t playerId;
    InputCommand command;
};

class RecordingExecutor : public MTLS::CommandExecutor<InputCommand> {
public:
    std::vector<Executed> executed;
    std::function<void(std::int32_t playerId, const InputCommand&)> onExecute;
    void Execute(std::int32_t playerId, const InputCommand& command) override;
};

/// A match manager whose seeded generator can be made without running a tick.
class TestGameManager : public GameManager {
public:
    void SeedUnitIds(std::int32_t seed) { m_random.emplace(seed); }
};

/// A new scene made active; the engine is reset before and after each test.
class BattleScene : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A node in the battle scene (or under `parent`).
    engine::Node* MakeNode(const std::string& name, engine::Node* parent = nullptr);
    /// A unit of type T with a logic pose on a new node; not woken.
    template <class T>
    T* MakeUnit(const std::string& name, engine::Node* parent = nullptr) {
        engine::Node* node = MakeNode(name, parent);
        auto* pose = node->AddComponent<LogicTransform>();
        T* unit = node->AddComponent<T>();
        unit->logicTransform = pose;
        return unit;
    }
    /// The match manager on node "Match", with `seed` as the match seed.
    TestGameManager* MakeManager(std::int32_t seed = 12345);
    /// One rendered frame of `seconds` of engine time.
    static void Frame(float seconds);
    static std::vector<ClientData> Clients(int count);

    testsupport::LogCapture log;
    engine::Scene* scene = nullptr;
};

}  // namespace matchtest
