// A headless battle for the loadout tests: a match manager with players and their heroes, a fake PP
// purse behind the loadout hooks, recording tasks and modification items for authored fixtures, and
// the logic tick at 30 per second.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actionplayer/tasks/modify_task.h"
#include "actionplayer/tasks/task.h"
#include "common/log_capture.h"
#include "match/game_manager.h"
#include "units/actor.h"
#include "units/support/loadout_assets.h"

namespace loadouttest {

/// What the recording task and item saw, in order.
struct Seen {
    std::string what;    // "enter:<tag>", "exit:<tag>", "bonus+", "bonus-"
    std::string actor;   // the target actor's name ("" for none)
    float addHp = 0.0f;  // the equipment manager's context at that moment
    float addDamageScale = 0.0f;
};
extern std::vector<Seen> seen;

/// "LoadoutTest.RecordingTask": records Enter and Exit with CommonActorEquipSO::targetActor, or the
/// table it runs on when that is an actor; `failOnEnter` throws from Enter.
class RecordingTask : public ActionPlayer::SingletonDurationalTask {
public:
    std::string tag;
    bool failOnEnter = false;
    bool needUpdate() const override { return false; }
    void Enter(IVariableTable* table) override;
    void Do(IVariableTable*, float) override {}
    void Exit(IVariableTable* table) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "LoadoutTest.RecordingInstant": records "do:<tag>" with the actor it runs on.
class RecordingInstant : public ActionPlayer::SingletonInstantTask {
public:
    std::string tag;
    void Do(IVariableTable* table) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "LoadoutTest.RecordingModifyItem": records the bonus context at Enter ("bonus+") and Exit
/// ("bonus-") with the target table.
class RecordingModifyItem : public ActionPlayer::ModifyItem {
public:
    void Enter(IVariableTable* variableTable, IVariableTable* targetTable,
               ActionPlayer::ModifyRegistration& out) override;
    void Exit(IVariableTable* variableTable, IVariableTable* targetTable,
              const ActionPlayer::ModifyRegistration& registered) override;
    void VisitFields(engine::FieldVisitor&) override {}
};

/// The PP and bounty of each player behind LoadoutHooks.
struct Purse {
    static inline std::array<int, 8> pp{};
    static inline std::array<int, 8> bounty{};
    static void Install(int startPP);
};

class SeededGameManager : public GameManager {
public:
    void Seed(std::int32_t seed) { m_random.emplace(seed); }
};

class LoadoutBattle : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The fixture set the resource store reads; before Start.
    void UseAssets(const std::string& set);
    /// A player with hero `actorId` and, when given, a filled offer; before Start.
    void AddPlayer(std::int32_t actorId, std::optional<std::vector<std::int32_t>> offer = std::nullopt);
    /// A player whose hero is missing.
    void AddPlayerWithoutHero(std::int32_t actorId);
    /// A component of type T on a new node; woken by Start (or at once after it).
    template <class T>
    T* Add(const std::string& name) {
        engine::Node* node = engine::Node::Create(name);
        T* component = node->AddComponent<T>();
        pending.push_back(component);
        if (started) WakePending();
        return component;
    }
    /// A fresh copy of a fixture template; its logic behaviours are woken by Start.
    engine::Node* Spawn(const std::string& path);
    /// Starts the logic (30 ticks per second) and runs one tick, which starts everything added.
    void Start();
    static void Tick(int count = 1);
    Actor* hero(int player) const { return heroes[static_cast<std::size_t>(player)]; }

    testsupport::LogCapture log;
    SeededGameManager* gm = nullptr;
    std::vector<Actor*> heroes;
    std::vector<LogicBehaviour*> pending;
    bool started = false;

private:
    void WakePending();
    std::unique_ptr<FixtureAssets> m_assets;
};

}  // namespace loadouttest
