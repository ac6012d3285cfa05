/*
 * Checks how pooled clones move between the pool and the tick of LogicManager. A switched-off
 * template is prespawned into a fixed number of clones, Spawn places and wakes one, and Despawn
 * hands it back while its removal from the tick may still be pending. The tests count hook calls
 * per clone to show that each life is closed before the next one opens, even if both fall in the
 * same tick. The remaining tests cover an exhausted pool, objects that do not belong to it, and
 * clones destroyed while idle.
 */
#include "core/logic_pool.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "common/log_capture.h"
#include "core/logic_manager.h"
#include "core/logic_transform.h"
#include "engine/field_visitor.h"
#include "engine/player_loop.h"
#include "engine/type_registry.h"

namespace {

// The counters are not reset between lives, so they add up over every spawn of the same clone:
// awakes == 2 together with destroys == 1 means the second life is running.
struct PoolUnit : LogicBehaviour {
    int awakes = 0;
    int starts = 0;
    int updates = 0;
    int destroys = 0;
    void LogicAwake() override { ++awakes; }
    void LogicStart() override { ++starts; }
    void LogicUpdate() override { ++updates; }
    void OnLogicDestroy() override { ++destroys; }
};
FRAY_REGISTER_TYPE(PoolUnit, "LogicPoolTest.PoolUnit", "");

class LogicPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PlayerLoop::Reset();
        LogicManager::Init();
        // The manager is started before the template is created, so InitLogic cannot wake the
        // template.
        LogicManager::InitLogic(1);
        manager = LogicManager::instance();
        engine::Node::Create("Pool")->AddComponent<LogicPool>();
        prefab = MakeTemplate("Bullet", true);
    }
    void TearDown() override { engine::PlayerLoop::Reset(); }

    // A switched-off template in the scene: a unit with (or without) its logic pose.
    PoolUnit* MakeTemplate(const char* name, bool withPose) {
        engine::Node* node = engine::Node::Create(name);
        node->SetActive(false);
        auto* unit = node->AddComponent<PoolUnit>();
        if (withPose) unit->logicTransform = node->AddComponent<LogicTransform>();
        return unit;
    }
    // Uses one fixed pose, so a test can compare single components: position (1, 2, 3) and a
    // rotation of 90 about y. With manual set, the clone is handed out but not woken.
    PoolUnit* Spawn(bool manual = false) {
        return LogicPoolExtension::Spawn<PoolUnit>(prefab, {1, 2, 3}, {0, 90, 0}, manual);
    }

    testsupport::LogCapture log;
    LogicManager* manager = nullptr;
    PoolUnit* prefab = nullptr;
};

// The pool does not grow on demand. Of four spawns from three clones the last returns null and
// logs an error, so callers have to check the result.
TEST_F(LogicPoolTest, NeverGrowsPastPrespawnedClones) {
    LogicPoolExtension::Prespawn(prefab, 3);
    std::vector<PoolUnit*> spawned;
    for (int i = 0; i < 4; ++i) spawned.push_back(Spawn());
    EXPECT_NE(spawned[0], nullptr);
    EXPECT_NE(spawned[1], spawned[0]);
    EXPECT_NE(spawned[2], nullptr);
    EXPECT_EQ(spawned[3], nullptr);
    const auto& pool = LogicPoolExtension::GetPool(prefab);
    EXPECT_EQ(pool.capacity, 3);
    EXPECT_EQ(pool.remain(), 0);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("capacity"), std::string::npos);
}

TEST_F(LogicPoolTest, SpawnPlacesWakesAndShows) {
    LogicPoolExtension::Prespawn(prefab, 1);
    PoolUnit* unit = Spawn();
    ASSERT_NE(unit, nullptr);
    EXPECT_NE(unit, prefab);
    EXPECT_EQ(unit->node().parent(), &LogicPool::instance()->node());
    EXPECT_TRUE(unit->node().activeSelf());
    EXPECT_TRUE(unit->logicEnable());
    EXPECT_EQ(unit->awakes, 1);
    EXPECT_EQ(unit->logicTransform->position().z, 3.0f);
    EXPECT_EQ(unit->logicTransform->euler().y, 90.0f);
    // The pose goes to both places: the logic transform checked above and the engine node's
    // transform here.
    EXPECT_NEAR(unit->transform().position().y, 2.0f, 1e-6f);
    EXPECT_TRUE(LogicPoolExtension::IsPoolObject(unit));
}

TEST_F(LogicPoolTest, ManualWakeupLeavesCloneOutsideTheTick) {
    LogicPoolExtension::Prespawn(prefab, 1);
    PoolUnit* unit = Spawn(true);
    ASSERT_NE(unit, nullptr);
    // The clone counts as taken from the pool, but its node is off and it is not registered.
    // Showing and waking it is left to the caller.
    EXPECT_FALSE(unit->node().activeSelf());
    EXPECT_FALSE(unit->logicEnable());
    EXPECT_TRUE(LogicPoolExtension::IsPoolObject(unit));
}

TEST_F(LogicPoolTest, DespawnLeavesTheTickAtTheRemovePass) {
    LogicPoolExtension::Prespawn(prefab, 1);
    PoolUnit* unit = Spawn();
    manager->Tick();
    LogicPoolExtension::Despawn(unit);
    EXPECT_FALSE(LogicPoolExtension::IsPoolObject(unit));
    EXPECT_FALSE(unit->node().activeSelf());
    // Despawn hides the clone and gives it back at once, but its registration lasts until the
    // remove pass of the next tick. Until then it is idle in the pool and still registered.
    EXPECT_TRUE(unit->logicEnable());
    manager->Tick();
    EXPECT_FALSE(unit->logicEnable());
    EXPECT_EQ(unit->destroys, 1);
    EXPECT_EQ(Spawn(), unit);  // last in, first out
}

TEST_F(LogicPoolTest, CloneRespawnedInTheSameTickIsHandedBackAndStaysInTheTick) {
    // A pool sized to peak use: one clone, despawned and spawned again before the remove pass.
    LogicPoolExtension::Prespawn(prefab, 1);
    PoolUnit* unit = Spawn();
    manager->Tick();
    LogicPoolExtension::Despawn(unit);
    EXPECT_EQ(LogicPoolExtension::GetPool(prefab).remain(), 1);
    // No tick has run since Despawn, so the clone is still registered from its old life. When
    // Spawn returns, OnLogicDestroy must have run once and LogicAwake a second time; otherwise the
    // pending removal would hit the new life.
    ASSERT_EQ(Spawn(), unit);
    EXPECT_TRUE(log.Errors().empty());
    // The old life ended before the new one began.
    EXPECT_EQ(unit->destroys, 1);
    EXPECT_EQ(unit->awakes, 2);
    EXPECT_TRUE(unit->logicEnable());
    EXPECT_TRUE(unit->node().activeSelf());
    EXPECT_TRUE(LogicPoolExtension::IsPoolObject(unit));
    manager->Tick();  // the remove pass leaves the new registration alone
    manager->Tick();
    EXPECT_TRUE(unit->logicEnable());
    EXPECT_EQ(unit->destroys, 1);
    EXPECT_EQ(unit->starts, 2);
    EXPECT_EQ(unit->updates, 3);  // once in the first life, once per tick in the second
}

// Spawns and despawns pooled units from inside its own update, as a unit firing bullets does.
struct Gunner : LogicBehaviour {
    PoolUnit* prefab = nullptr;
    std::vector<PoolUnit*> fired;
    std::function<void(Gunner&)> onUpdate;
    void LogicUpdate() override { onUpdate(*this); }
};
FRAY_REGISTER_TYPE(Gunner, "LogicPoolTest.Gunner", "");

TEST_F(LogicPoolTest, InsideATickTheLastDespawnedCloneIsSpawnedFirst) {
    LogicPoolExtension::Prespawn(prefab, 2);
    PoolUnit* a = Spawn();
    PoolUnit* b = Spawn();
    auto* gunner = engine::Node::Create("Gunner")->AddComponent<Gunner>();
    gunner->prefab = prefab;
    gunner->onUpdate = [a, b](Gunner& g) {
        LogicPoolExtension::Despawn(a);
        LogicPoolExtension::Despawn(b);
        for (int i = 0; i < 2; ++i) g.fired.push_back(LogicPoolExtension::Spawn<PoolUnit>(g.prefab, {}, {}));
        // The assignment destroys the closure that is running, so its captures a and b must not be
        // read after this line. The empty replacement keeps the second tick from repeating the
        // exchange.
        g.onUpdate = [](Gunner&) {};
    };
    LogicBehaviour::LogicWakeup(gunner);
    manager->Tick();
    // Despawned as a, b and handed out as b, a. The order holds although both clones are still
    // waiting for their removal.
    EXPECT_EQ(gunner->fired, (std::vector<PoolUnit*>{b, a}));
    for (PoolUnit* unit : {a, b}) {
        EXPECT_TRUE(unit->logicEnable());
        EXPECT_EQ(unit->destroys, 1);
        EXPECT_EQ(unit->awakes, 2);
    }
    manager->Tick();
    // Both clones had started before the gunner's update replaced their lives in tick 1. The
    // second start comes in tick 2, like that of any behaviour woken during a pass.
    EXPECT_EQ(a->starts, 2);
    EXPECT_EQ(b->starts, 2);
    EXPECT_EQ(LogicPoolExtension::GetPool(prefab).remain(), 0);
}

struct Turret : PoolUnit {
    // Makes the unit a master, so OnValidate collects its parts and they are woken and destroyed
    // together with it.
    bool masterLogic() const override { return true; }
    std::shared_ptr<LogicCoroutine> routine;
    int steps = 0;
    void LogicAwake() override {
        // Needed to keep the awake counter of PoolUnit going, since this override replaces it.
        PoolUnit::LogicAwake();
        routine = StartLogicCoroutine(Count(&steps));
    }
    // The coroutine works on a pointer into the Turret, so the count carries on from one life to
    // the next and shows whether more than one routine is running.
    static LogicRoutine Count(int* steps) {
        for (;;) {
            ++*steps;
            co_yield nullptr;
        }
    }
};
FRAY_REGISTER_TYPE(Turret, "LogicPoolTest.Turret", "");

TEST_F(LogicPoolTest, SameTickRespawnEndsTheOldLifeOfTheUnitItsPartsAndItsRoutines) {
    engine::Node* node = engine::Node::Create("Turret");
    node->SetActive(false);
    auto* turretPrefab = node->AddComponent<Turret>();
    auto* barrel = engine::Node::Create("Barrel", node)->AddComponent<PoolUnit>();
    turretPrefab->OnValidate();  // the master collects its part
    ASSERT_EQ(turretPrefab->subLogics().size(), 1u);
    EXPECT_EQ(turretPrefab->subLogics()[0].get(), barrel);
    LogicPoolExtension::Prespawn(turretPrefab, 1);
    auto* turret = LogicPoolExtension::Spawn<Turret>(turretPrefab, {}, {});
    ASSERT_NE(turret, nullptr);
    auto* part = static_cast<PoolUnit*>(turret->subLogics()[0].get());
    manager->Tick();
    // This copy keeps the first routine's handle alive after LogicAwake has replaced the member,
    // so its finished state can still be read.
    const std::shared_ptr<LogicCoroutine> first = turret->routine;
    LogicPoolExtension::Despawn(turret);
    ASSERT_EQ(LogicPoolExtension::Spawn<Turret>(turretPrefab, {}, {}), turret);
    EXPECT_TRUE(first->finished());
    EXPECT_NE(turret->routine, first);
    EXPECT_EQ(part->destroys, 1);
    EXPECT_EQ(part->awakes, 2);
    const int steps = turret->steps;
    manager->Tick();
    EXPECT_TRUE(turret->logicEnable());
    EXPECT_TRUE(part->logicEnable());
    // The count is 1 at the first awake, 2 after the tick and 3 at the second awake. One more tick
    // gives 4; a surviving old routine would make it 5.
    EXPECT_EQ(turret->steps, steps + 1);  // only the new routine runs
}

TEST_F(LogicPoolTest, FreeDestroysOnlyIdleClones) {
    LogicPoolExtension::Prespawn(prefab, 3);
    PoolUnit* spawned = Spawn();
    // Asks for more than is idle. Of three clones one is in use, so two are destroyed and the
    // capacity drops to 1, the clone that is still out.
    LogicPoolExtension::Free(prefab, 5);
    EXPECT_EQ(LogicPoolExtension::GetPool(prefab).capacity, 1);
    engine::PlayerLoop::RunFrame(0.02f);
    EXPECT_TRUE(LogicPoolExtension::IsPoolObject(spawned));
}

TEST_F(LogicPoolTest, ForeignAndBrokenObjects) {
    PoolUnit* stranger = MakeTemplate("Stranger", true);
    EXPECT_FALSE(LogicPoolExtension::TryDespawn(stranger));
    // TryDespawn refuses null and foreign objects silently, while Despawn logs an error for the
    // same stranger.
    EXPECT_FALSE(LogicPoolExtension::TryDespawn(nullptr));
    EXPECT_TRUE(log.entries().empty());
    LogicPoolExtension::Despawn(stranger);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Despawning Non-Pool Object"});

    PoolUnit* other = MakeTemplate("Other", true);
    LogicPoolExtension::Prespawn(prefab, 1);
    PoolUnit* unit = Spawn();
    // A clone goes back to the pool it came from. The refusal by another pool must leave it
    // untouched, so that its own pool still accepts it afterwards.
    EXPECT_FALSE(LogicPoolExtension::GetPool(other).TryDespawn(unit));
    EXPECT_TRUE(LogicPoolExtension::GetPool(prefab).TryDespawn(unit));
}

TEST_F(LogicPoolTest, DestroyedIdleCloneAndMissingPose) {
    LogicPoolExtension::Prespawn(prefab, 1);
    auto& pool = LogicPoolExtension::GetPool(prefab);
    PoolUnit* clone = Spawn(true);
    LogicPoolExtension::Despawn(clone);
    // Destroys the single idle clone behind the pool's back. The next Spawn returns null and logs
    // an error that names the template, and the capacity stays at 1.
    engine::Object::DestroyImmediate(&clone->node());
    EXPECT_EQ(Spawn(), nullptr);
    EXPECT_EQ(log.Errors().back(), prefab->ToString() + " is destroyed in the pool ");
    EXPECT_EQ(pool.capacity, 1);

    PoolUnit* bare = MakeTemplate("Bare", false);
    LogicPoolExtension::Prespawn(bare, 1);
    PoolUnit* placed = LogicPoolExtension::Spawn<PoolUnit>(bare, {4, 0, 0}, {0, 0, 0});
    ASSERT_NE(placed, nullptr);
    // A missing logic transform costs a warning, not the spawn: the clone is still returned and
    // its node is placed at x = 4.
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{placed->ToString() + " Has No Logic Transform"});
    EXPECT_NEAR(placed->transform().position().x, 4.0f, 1e-6f);
}

}  // namespace
