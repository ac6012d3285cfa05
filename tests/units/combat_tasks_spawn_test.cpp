/*
 * Checks the tasks that take units from a pool, place them relative to a spawner and give them
 * back. The fixture prepares a bullet template with a small pool and binds a task's inputs and
 * outputs to cells, which the test can read after the run. Calling Do on the spawner stores the
 * new unit in the `saved` cell and appends it to the list. Units stay out of the pool until a
 * despawn task returns them, so the number of spawns in a test matters.
 */
#include "units/combat_tasks_spawn.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/logic_pool.h"
#include "core/logic_random.h"
#include "core/logic_transform.h"
#include "units/support/combat_scene.h"

namespace {

using combattest::CombatScene;
using combattest::Const;
using combattest::MakeCell;

class SpawnTaskTest : public CombatScene {
protected:
    void SetUp() override {
        spawner = units.SpawnFighter("Spawner", LogicUnitTeam::Team2, {1.0f, 0.0f, 2.0f});
        Tick();
        spawner->LogicTransform()->set_plainRotation(90.0f);
        prefab = Template<SimpleBullet>("Bullet");
        // Three instances are all a test gets: the pool does not grow when they are used up.
        LogicPoolExtension::Prespawn(prefab, 3);
    }
    // Tasks bound in the same test share the output cells, so the unit saved by an earlier Do
    // stays there until another one replaces it.
    template <class Task>
    void Bind(Task& task) {
        task.unitPrefab = Class<LogicUnit*>::Ref(MakeCell<LogicUnit*>(prefab));
        task.saveUnit = Class<LogicUnit*>::Ref(saved);
        task.saveToList = Class<variables::List<variables::object>>::Ref(list);
    }
    LogicUnit* Saved() const { return saved->value; }

    Actor* spawner = nullptr;
    SimpleBullet* prefab = nullptr;
    std::shared_ptr<combattest::Cell<LogicUnit*>> saved = MakeCell<LogicUnit*>(nullptr);
    std::shared_ptr<combattest::Cell<variables::List<variables::object>>> list =
        MakeCell(std::make_shared<std::vector<variables::object>>());
};

TEST_F(SpawnTaskTest, OffsetTurnsWithTheSpawnerHeading) {
    SpawnUnitTask task;
    Bind(task);
    task.position = Const(engine::Vector3{0.0f, 0.5f, 1.0f});
    task.rotation = Const(10.0f);
    task.Do(spawner);
    LogicUnit* unit = Saved();
    ASSERT_NE(unit, nullptr);
    const engine::Vector3 p = unit->LogicTransform()->position();
    // At heading 90 forward is +x, so the offset's z of 1 is added to x: (1 + 1, 0 + 0.5, 2). The
    // headings add up as well, 90 + 10 = 100.
    EXPECT_NEAR(p.x, 2.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.5f, 1e-5f);
    EXPECT_NEAR(p.z, 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(unit->LogicTransform()->plainRotation(), 100.0f);
    EXPECT_EQ(unit->team(), LogicUnitTeam::Team2);
    EXPECT_EQ(unit->Creator.get(), spawner);
    EXPECT_TRUE(unit->node().activeSelf());
    ASSERT_EQ(list->value->size(), 1u);
    // The static spawnUnit is null again once Do has returned, so the result has to be read from
    // the saved cell.
    EXPECT_EQ(SpawnUnitTask::spawnUnit, nullptr);
}

TEST_F(SpawnTaskTest, ScatterTakesExactlyOneDrawPerShot) {
    struct Case {
        const char* name;
        float scatter;
        int draws;
    };
    const Case cases[] = {{"scatter", 8.0f, 1}, {"none", 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpawnUnitShootTask task;
        Bind(task);
        task.scatterScale = Const(c.scatter);
        // The same generator state, replayed: u is the next draw, the heading moves by scatter×u×|u|.
        const LogicRandomGenerator before = LogicRandom::random();
        task.Do(spawner);
        // The copy taken before Do yields the same draw as the task got. For u = 0.5 the shift is
        // 8 × 0.5 × 0.5 = 2 and the heading 92; for u = -0.5 it is 88, as the absolute value keeps
        // the sign.
        LogicRandomGenerator replay = before;
        float expected = 90.0f;
        if (c.draws == 1) {
            const float u = 2.0f * static_cast<float>(replay.NextDouble()) + -1.0f;
            const float shift = c.scatter * u * std::fabs(u);
            expected += shift;
        }
        // Both generators give their next number here. A draw too many or too few in the task
        // would leave them out of step.
        EXPECT_EQ(LogicRandom::random().Next(), replay.Next()) << "no other draw was taken";
        EXPECT_NEAR(Saved()->LogicTransform()->plainRotation(), expected, 1e-4f);
    }
}

TEST_F(SpawnTaskTest, AimTaskDiscardsTheSpawnerHeading) {
    SpawnUnitShootAimTask task;
    Bind(task);
    task.rotation = Const(45.0f);
    task.aimAngle = Struct<float>::Ref(MakeCell(-30.0f));
    task.Do(spawner);
    // The aim angle is the whole result: neither the spawner's 90 nor the bound rotation of 45 is
    // added to it.
    EXPECT_FLOAT_EQ(Saved()->LogicTransform()->plainRotation(), -30.0f);
}

TEST_F(SpawnTaskTest, ThrowStoresTheDestinationBeforeTheChildTaskRuns) {
    SpawnUnitThrowTask task;
    Bind(task);
    task.destination = Const(engine::Vector3{5.0f, 0.0f, 6.0f});
    task.Do(spawner);
    auto* bullet = dynamic_cast<Bullet*>(Saved());
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->targetPosition.x, 5.0f);
    EXPECT_EQ(bullet->targetPosition.z, 6.0f);
}

TEST_F(SpawnTaskTest, EmptyPoolOrTemplateSavesNothing) {
    SpawnUnitTask task;
    Bind(task);
    for (int i = 0; i < 3; ++i) task.Do(spawner);
    // Cleared so that the unit from the third spawn is not taken for a result of the fourth.
    saved->value = nullptr;
    task.Do(spawner);  // the pool of three is empty now
    EXPECT_EQ(Saved(), nullptr);
    EXPECT_EQ(list->value->size(), 3u);
    task.unitPrefab = Class<LogicUnit*>::Ref(MakeCell<LogicUnit*>(nullptr));
    task.Do(spawner);
    EXPECT_EQ(list->value->size(), 3u);
}

TEST_F(SpawnTaskTest, DespawnTasksReturnUnitsOldestFirst) {
    SpawnUnitTask spawn;
    Bind(spawn);
    for (int i = 0; i < 3; ++i) spawn.Do(spawner);
    Tick();
    // This copies a shared pointer, so the despawn task shortens the very list the test looks at.
    // The local name hides the fixture's `units`.
    const variables::List<variables::object> units = list->value;
    LogicUnit* oldest = nullptr;
    variables::Unbox((*units)[0], oldest);
    LogicPool::Pool& pool = LogicPoolExtension::GetPool(prefab);
    ASSERT_EQ(pool.remain(), 0);

    DespawnUnitListFirstTask first;
    first.list = Const(units);
    first.count = Const<std::int32_t>(2);
    // Two of the three units go back: the list shrinks to 1 and the pool rises from 0 to 2.
    first.Do(nullptr);
    EXPECT_EQ(units->size(), 1u);
    EXPECT_EQ(pool.remain(), 2);
    EXPECT_FALSE(oldest->node().activeSelf());

    DespawnUnitTask one;
    LogicUnit* last = nullptr;
    variables::Unbox(units->front(), last);
    auto ref = MakeCell<LogicUnit*>(last);
    one.unit = Class<LogicUnit*>::Ref(ref);
    one.Do(nullptr);
    EXPECT_EQ(pool.remain(), 3);
    EXPECT_EQ(ref->value, nullptr) << "the reference is cleared";
}

TEST_F(SpawnTaskTest, CopiesOnlyWhenItsChildNeedsOne) {
    auto task = std::make_shared<SpawnUnitShootTask>();
    // Equal pointers show that the task was shared and not cloned.
    EXPECT_EQ(ActionPlayer::GetCopy(ActionPlayer::InstantTaskPtr(task)), task);
    task->task = std::make_shared<SpawnUnitTask>();  // a child that needs no copy either
    EXPECT_FALSE(task->needCopy());
}

}  // namespace
