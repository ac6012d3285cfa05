/*
 * Drives the object pools through their static calls while frames are stepped by hand. A clone
 * goes from idle in its prefab's pool to spawned and back, and the tests follow it by its active
 * flag, its parent, the pool's capacity and IsPoolObject. Timed despawns go through a scheduler
 * that acts on the fixed clock, so deadlines are counted in fixed steps of 0.1 s. Pools and
 * scheduler are shared state, so the fixture resets the engine before each test and clears the
 * pools afterwards.
 */
#include "services/go_pool.h"

#include <gtest/gtest.h>

#include "common/log_capture.h"
#include "engine/player_loop.h"
#include "engine/time.h"
#include "engine/type_registry.h"

namespace {

using Quillfen::GOPool::AutoDespawnExtension;
using Quillfen::GOPool::AutoDestroy;
using Quillfen::GOPool::EngineObjectPool;
using Quillfen::GOPool::EngineObjectPoolComponentExtension;
using Quillfen::GOPool::EngineObjectPoolScheduler;

struct Effect : engine::Component {
    // Counts start-ups per component, so a test can tell one Awake on a clone from two.
    int awakes = 0;
    void Awake() override { ++awakes; }
};
FRAY_REGISTER_TYPE(Effect, "GOPoolTest.Effect", "");

class GOPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PlayerLoop::Reset();
        engine::Time::UseManualClock(true);
        engine::Time::set_fixedDeltaTime(0.1f);
        prefab = engine::Node::Create("Spark");
        effect = prefab->AddComponent<Effect>();
    }
    void TearDown() override {
        // The pools are static and outlive the fixture, so they are emptied here or clones would
        // leak into the next test.
        EngineObjectPool::Clear();
        engine::PlayerLoop::Reset();
        engine::Time::UseManualClock(false);
    }
    void Frame(float dt = 0.1f) { engine::PlayerLoop::RunFrame(dt); }

    testsupport::LogCapture log;
    engine::Node* prefab = nullptr;
    Effect* effect = nullptr;
};

TEST_F(GOPoolTest, PrespawnTopsUpUnlessAdditive) {
    EngineObjectPool::Prespawn(prefab, 5);
    // The count is a target by default: five are idle already, so nothing is added. With the
    // additive flag below it is an amount, and 5 + 5 gives 10.
    EngineObjectPool::Prespawn(prefab, 5);
    EXPECT_EQ(EngineObjectPool::GetPool(prefab).capacity, 5);
    EngineObjectPool::Prespawn(prefab, 5, true);
    EXPECT_EQ(EngineObjectPool::GetPool(prefab).capacity, 10);
    EXPECT_EQ(EngineObjectPool::GetPool(prefab).remain(), 10);
    EXPECT_TRUE(prefab->activeSelf());  // the template's own flag is restored
}

TEST_F(GOPoolTest, SpawnGrowsReusesLastDespawnedAndReparents) {
    engine::Node* parent = engine::Node::Create("HUD");
    engine::Node* a = EngineObjectPool::Spawn(prefab, &parent->transform(), engine::Vector3{1, 2, 3},
                                              engine::Quaternion::identity());
    ASSERT_NE(a, nullptr);
    // The pool was empty, so Spawn made a clone on demand. Capacity counts clones that are out as
    // well as idle ones, which is why it stays at 1 after the reuse below.
    EXPECT_EQ(EngineObjectPool::GetPool(prefab).capacity, 1);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(a->transform().parent(), &parent->transform());
    EXPECT_EQ(a->transform().localPosition().y, 2.0f);
    EXPECT_TRUE(EngineObjectPool::IsPoolObject(a));
    EXPECT_EQ(a->GetComponent<Effect>()->awakes, 1);  // created inactive: start-up runs once

    EngineObjectPool::Despawn(a);
    // IsPoolObject is true only while a clone is out; once back in its pool it no longer counts.
    EXPECT_FALSE(EngineObjectPool::IsPoolObject(a));
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->transform().parent(), EngineObjectPool::poolTransform());
    EXPECT_EQ(EngineObjectPool::Spawn(prefab), a);
    EXPECT_EQ(EngineObjectPool::GetPool(prefab).capacity, 1);

    // The flag leaves the clone switched off for the caller to activate, yet it already counts as
    // spawned and can be despawned.
    engine::Node* manual = EngineObjectPool::Spawn(prefab, true);
    EXPECT_FALSE(manual->activeSelf());
    EXPECT_TRUE(EngineObjectPool::IsPoolObject(manual));
}

TEST_F(GOPoolTest, DespawnErrorsAndQuietForms) {
    engine::Node* stranger = engine::Node::Create("stranger");
    EngineObjectPool::Despawn(nullptr);
    // The check covers entries of every level: despawning null is silent, whereas a node foreign
    // to the pools is an error in the plain form and only a false result in the Try form.
    EXPECT_TRUE(log.entries().empty());
    EXPECT_FALSE(EngineObjectPool::TryDespawn(stranger));
    EXPECT_TRUE(log.Errors().empty());
    EngineObjectPool::Despawn(stranger);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"[EngineObjectPool]Despawning Non-Pool Object"});

    engine::Node* otherPrefab = engine::Node::Create("Other");
    engine::Node* clone = EngineObjectPool::Spawn(prefab);
    // Unlike the static TryDespawn, the one on a single pool logs an error when the clone belongs
    // to another pool. The refusal leaves the clone spawned, so its own pool can still take it
    // afterwards.
    EXPECT_FALSE(EngineObjectPool::GetPool(otherPrefab).TryDespawn(clone));
    EXPECT_EQ(
        log.Errors().back(),
        "[EngineObjectPool]Despawning Obj to the wrong pool, Call EngineObjectPool.Despawn For despawning");
    EXPECT_TRUE(EngineObjectPool::GetPool(prefab).TryDespawn(clone));
}

TEST_F(GOPoolTest, IdleCloneDestroyedBehindThePoolIsReported) {
    EngineObjectPool::Prespawn(prefab, 1);
    // The back of the stack is the next clone to be handed out. Destroying it directly leaves the
    // pool with a dead reference.
    engine::Object::DestroyImmediate(EngineObjectPool::GetPool(prefab).stack.back().get());
    // Spawn reports the dead entry and returns null; it does not make a replacement in the same
    // call, so callers must allow for null.
    EXPECT_EQ(EngineObjectPool::Spawn(prefab), nullptr);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"[EngineObjectPool]Spark is destroyed in the pool "});
}

TEST_F(GOPoolTest, FreeDestroysOnlyIdleClones) {
    EngineObjectPool::Prespawn(prefab, 2);
    engine::Node* spawned = EngineObjectPool::Spawn(prefab);
    // Two clones exist and one is out, so the request for 5 is cut to the single idle one.
    // Capacity falls from 2 to 1 and the spawned clone is untouched.
    EngineObjectPool::Free(prefab, 5);
    EXPECT_EQ(EngineObjectPool::GetPool(prefab).capacity, 1);
    Frame();
    EXPECT_TRUE(EngineObjectPool::IsPoolObject(spawned));
}

TEST_F(GOPoolTest, TimedDespawnAtFirstFixedStepPastDeadline) {
    Frame();  // fixed clock at 0.1
    engine::Node* clone = EngineObjectPool::Spawn(prefab);
    AutoDespawnExtension::Despawn(clone, 0.25f);  // deadline 0.35
    Frame();                                      // 0.2
    Frame();                                      // 0.3
    EXPECT_TRUE(EngineObjectPool::IsPoolObject(clone));
    // A second call replaces the deadline and does not add an entry. At 0.4 the old deadline of
    // 0.35 has passed, so the clone still being out proves the replacement.
    AutoDespawnExtension::Despawn(clone, 0.2f);  // moved to 0.5
    Frame();                                     // 0.4
    EXPECT_TRUE(EngineObjectPool::IsPoolObject(clone));
    Frame();  // 0.5
    EXPECT_FALSE(EngineObjectPool::IsPoolObject(clone));
    EXPECT_FALSE(EngineObjectPoolScheduler::instance()->IsScheduled(clone));
}

TEST_F(GOPoolTest, AutoDestroyDespawnsPooledAndDestroysOthers) {
    prefab->SetActive(false);  // a template kept in the scene, switched off so its own timer never runs
    prefab->AddComponent<AutoDestroy>()->life = 0.3f;
    engine::Node* clone = EngineObjectPool::Spawn(prefab);
    engine::Node* plain = engine::Node::Create("plain");
    plain->SetActive(false);  // set the authored life before the component is enabled
    plain->AddComponent<AutoDestroy>()->life = 0.3f;
    plain->SetActive(true);
    // The reference turns false once the node is destroyed, so it can still be tested when the raw
    // pointer must not be used.
    engine::Ref<engine::Node> plainRef = plain;
    // Four frames of 0.1 s cover the life of 0.3 s with one to spare.
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_FALSE(EngineObjectPool::IsPoolObject(clone));
    EXPECT_FALSE(plainRef);
    // Spawned again, it returns again after another life span.
    EXPECT_EQ(EngineObjectPool::Spawn(prefab), clone);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_FALSE(EngineObjectPool::IsPoolObject(clone));
}

TEST_F(GOPoolTest, ClearForgetsEverything) {
    // The prespawned clone goes out, the next Spawn grows the pool, and that second clone is
    // returned. Clear thus meets one spawned and one idle clone and has to destroy both.
    EngineObjectPool::Prespawn(prefab, 1);
    engine::Node* spawned = EngineObjectPool::Spawn(prefab);
    engine::Node* idle = EngineObjectPool::Spawn(prefab);
    EngineObjectPool::Despawn(idle);
    engine::Ref<engine::Node> spawnedRef = spawned, idleRef = idle;
    EngineObjectPool::Clear();
    // Destruction takes effect by the end of the frame, so the references are checked only after
    // one has run.
    Frame();
    EXPECT_FALSE(spawnedRef);
    EXPECT_FALSE(idleRef);
    EXPECT_EQ(EngineObjectPool::GetPool(prefab).capacity, 0);
    engine::Node* fresh = EngineObjectPool::Spawn(prefab);
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(EngineObjectPool::GetPool(prefab).capacity, 1);
}

TEST_F(GOPoolTest, SpawnsAfterClearSurviveTheSchedulersTeardown) {
    EngineObjectPoolScheduler::instance();  // the scheduler that Clear destroys at the end of the frame
    EngineObjectPool::Clear();
    // The clone and its deadline are created while the old scheduler is still waiting to be
    // destroyed, so both must be kept apart from it.
    engine::Node* clone = EngineObjectPool::Spawn(prefab);
    engine::Ref<engine::Node> cloneRef = clone;
    AutoDespawnExtension::Despawn(clone, 0.25f);
    Frame();  // the old scheduler goes away here; it must not clear the pools again
    ASSERT_TRUE(cloneRef);
    EXPECT_TRUE(EngineObjectPool::IsPoolObject(clone));
    EXPECT_TRUE(EngineObjectPoolScheduler::instance()->IsScheduled(clone));
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(EngineObjectPool::IsPoolObject(clone));  // the timed despawn was not lost
    // The clone went back to its pool and was not destroyed.
    EXPECT_TRUE(cloneRef);
}

// Cancels its own timed despawn when switched off, as a component tidying up after itself would.
struct SelfUnscheduling : engine::Component {
    // Despawning switches the clone off, so this runs while the scheduler is in the middle of
    // handling due entries and edits the same schedule.
    void OnDisable() override { EngineObjectPoolScheduler::instance()->UnscheduleDespawn(&node()); }
};
FRAY_REGISTER_TYPE(SelfUnscheduling, "GOPoolTest.SelfUnscheduling", "");

TEST_F(GOPoolTest, TimedDespawnsSurviveHooksThatEditTheSchedule) {
    engine::Node* tidyPrefab = engine::Node::Create("Tidy");
    tidyPrefab->AddComponent<SelfUnscheduling>();
    engine::Node* first = EngineObjectPool::Spawn(tidyPrefab);
    engine::Node* second = EngineObjectPool::Spawn(prefab);
    engine::Node* third = EngineObjectPool::Spawn(tidyPrefab);
    // All three deadlines fall within the first step of 0.1 s, so they are handled in one pass.
    // The hooks of the first and third remove entries during it; the second has no hook and would
    // show if a neighbour's removal made the pass skip it.
    for (engine::Node* clone : {first, second, third}) AutoDespawnExtension::Despawn(clone, 0.05f);
    Frame();
    for (engine::Node* clone : {first, second, third}) {
        EXPECT_FALSE(EngineObjectPool::IsPoolObject(clone));
        EXPECT_FALSE(EngineObjectPoolScheduler::instance()->IsScheduled(clone));
    }
    EXPECT_TRUE(log.Errors().empty());
}

// The prefab is named by one of its components, and the result is the matching component on the
// clone, so it must differ from the one passed in.
TEST_F(GOPoolTest, ComponentFormsReturnTheClonesComponent) {
    Effect* spawned = EngineObjectPoolComponentExtension::Spawn(effect);
    ASSERT_NE(spawned, nullptr);
    EXPECT_NE(spawned, effect);
    EXPECT_TRUE(EngineObjectPoolComponentExtension::TryDespawn(spawned));
    EXPECT_FALSE(EngineObjectPoolComponentExtension::TryDespawn(nullptr));
}

}  // namespace
