// The delayed routines' clocks and traces, and the ends of a routine: its unit back in the pool,
// its table destroyed, its manager destroyed, a failing task.
#include "actionplayer/tasks/delayed_task_manager.h"

#include <gtest/gtest.h>

#include "actionplayer/tasks/support/task_fixture.h"
#include "common/log_capture.h"
#include "core/logic_manager.h"
#include "core/logic_pool.h"
#include "core/logic_transform.h"
#include "engine/exception.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/time.h"
#include "engine/type_registry.h"

namespace {

using namespace tasktest;
using Lines = std::vector<std::string>;

/// A battle unit as the pool hands it out: a logic behaviour that is a variable table.
class PoolUnit : public LogicBehaviour, public IVariableTable {
public:
    // Journal lines print this name, so a clone shows up under whatever its node is called at that
    // moment; Spawn below relies on it.
    std::string name() const override { return node().name(); }
    NumericModTable* modTable() override { return nullptr; }
};
FRAY_REGISTER_TYPE(PoolUnit, "DelayedTaskTest.PoolUnit", "");

class DelayedTaskManagerTest : public ::testing::Test {
protected:
    // The reset comes first so that no node or manager of an earlier test is still around when the
    // logic is set up. The step of 0.25 has an exact binary form, so sums such as 0.5 and 1.5 are
    // exact and a delay falls due on a predictable tick. The final TakeJournal drops whatever the
    // set-up recorded.
    void SetUp() override {
        engine::PlayerLoop::Reset();
        engine::Time::UseManualClock(true);
        LogicManager::Init();
        LogicManager::InitLogic(1);
        logic = LogicManager::instance();
        logic->logicTimeStep = 0.25f;
        managerNode = engine::Node::Create("Delayed");
        manager = managerNode->AddComponent<DelayedTaskManager>();
        LogicBehaviour::LogicWakeup(manager);
        TakeJournal();
    }
    void TearDown() override {
        engine::PlayerLoop::Reset();
        TakeJournal();
    }

    // Ticks the logic n times; each tick journals "tick <k>" first.
    void Tick(int n = 1) {
        // The counter is raised before it is printed, so labels start at 1 and run on across
        // several Tick calls of one test. The label is written before the tick, which puts
        // everything a routine does in that tick after its label.
        for (int i = 0; i < n; ++i) {
            Journal().push_back("tick " + std::to_string(++ticks));
            logic->Tick();
        }
    }

    testsupport::LogCapture log;
    LogicManager* logic = nullptr;
    engine::Node* managerNode = nullptr;
    DelayedTaskManager* manager = nullptr;
    int ticks = 0;
};

// With steps of 0.25, the enter delay of 0.5 is reached on tick 2 and the exit delay of 1.5 on
// tick 6. Do receives the time since Enter: tick 5 stands at 1.25, so it gets 1.25 - 0.5 = 0.75.
// The tick that reaches the exit delay calls Exit without another Do.
TEST_F(DelayedTaskManagerTest, DurationalWindowOnLogicTimeFollowsTheTrace) {
    NamedTable t("t");
    manager->StartDurationalDelayLogicTask(std::make_shared<RecordDurational>("d"), &t, 0.5f, 1.5f);
    Tick(7);
    EXPECT_EQ(TakeJournal(),
              (Lines{"tick 1", "tick 2", "Enter d t", "Do d t 0", "tick 3", "Do d t 0.25", "tick 4",
                     "Do d t 0.5", "tick 5", "Do d t 0.75", "tick 6", "Exit d t", "tick 7"}));
    // A routine that has run its course must also leave the pending count, not just fall silent.
    EXPECT_EQ(DelayedTaskManager::pendingCount(), 0u);
}

TEST_F(DelayedTaskManagerTest, DurationalWindowsWithoutUpdatesOrWidth) {
    struct Case {
        const char* label;
        bool update;
        float enter, exit;
        Lines want;  // over four ticks
    };
    // An exit delay at or below the enter delay still gives one Enter and one Exit, in that order
    // and with no Do between them, even where updates are on. For enter 0.5 and exit 0.25, both
    // come on tick 2, when the enter delay is reached. With both delays at 0 the pair runs inside
    // the start call, hence before "tick 1".
    const Case cases[] = {
        {"no updates",
         false,
         0.25f,
         0.75f,
         {"tick 1", "Enter d t", "tick 2", "tick 3", "Exit d t", "tick 4"}},
        {"empty window",
         true,
         0.25f,
         0.25f,
         {"tick 1", "Enter d t", "Exit d t", "tick 2", "tick 3", "tick 4"}},
        {"exit before enter",
         true,
         0.5f,
         0.25f,
         {"tick 1", "tick 2", "Enter d t", "Exit d t", "tick 3", "tick 4"}},
        {"at once", true, 0.0f, 0.0f, {"Enter d t", "Exit d t", "tick 1", "tick 2", "tick 3", "tick 4"}},
        {"delays that are not numbers count as 0",
         true,
         NAN,
         NAN,
         {"Enter d t", "Exit d t", "tick 1", "tick 2", "tick 3", "tick 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Only the labels restart; the manager and the logic carry on from the previous case. That
        // works because delays count from the start call, and each routine has ended within its
        // four ticks, before its table goes out of scope.
        ticks = 0;
        NamedTable t("t");
        manager->StartDurationalDelayLogicTask(std::make_shared<RecordDurational>("d", c.update), &t, c.enter,
                                               c.exit);
        Tick(4);
        EXPECT_EQ(TakeJournal(), c.want);
    }
}

// The type of the delay picks the overload: a float is logic time, an int32 is a number of logic
// ticks. So 0.5f falls due on tick 2 (2 x 0.25) and the integer 3 on tick 3. The explicit
// std::int32_t keeps the choice visible. Zero of either kind runs inside the call, before the
// first tick.
TEST_F(DelayedTaskManagerTest, InstantOnLogicTimeAndFrames) {
    NamedTable t("t");
    manager->StartLogicDelayTask(std::make_shared<RecordInstant>("now"), &t, 0.0f);
    manager->StartLogicDelayTask(std::make_shared<RecordInstant>("half"), &t, 0.5f);
    manager->StartLogicDelayTask(std::make_shared<RecordInstant>("third"), &t, std::int32_t{3});
    manager->StartLogicDelayTask(std::make_shared<RecordInstant>("zero"), &t, std::int32_t{0});
    Tick(4);
    EXPECT_EQ(TakeJournal(), (Lines{"Do now t", "Do zero t", "tick 1", "tick 2", "Do half t", "tick 3",
                                    "Do third t", "tick 4"}));
}

// Frames of 0.25 bring the routine to Enter on frame 1, the instant task on frame 2 and Exit on
// frame 3. The value given to Do differs from the logic-time routine: one frame after Enter it is
// 0.5, the time since the start call, not 0.25.
TEST_F(DelayedTaskManagerTest, FrameTimeRoutinesAddTheScaledFrameDelta) {
    NamedTable t("t");
    manager->StartDelayTask(std::make_shared<RecordInstant>("i"), &t, 0.5f);
    manager->StartDurationalDelayTask(std::make_shared<RecordDurational>("d"), &t, 0.25f, 0.75f);
    for (int frame = 1; frame <= 4; ++frame) {
        Journal().push_back("frame " + std::to_string(frame));
        engine::PlayerLoop::RunFrame(0.25f);
    }
    EXPECT_EQ(TakeJournal(), (Lines{"frame 1", "Enter d t", "Do d t 0", "frame 2", "Do i t", "Do d t 0.5",
                                    "frame 3", "Exit d t", "frame 4"}));
}

TEST_F(DelayedTaskManagerTest, AFailingTaskIsLoggedAndEndsOnlyItsRoutine) {
    NamedTable t("t");
    auto failing = std::make_shared<RecordDurational>("bad");
    // The action sees the name of each call, so Enter passes and the first Do throws. The journal
    // already holds "Do bad t 0" by then, since the call is recorded before the action runs.
    failing->action = [](const std::string& call, IVariableTable*) {
        if (call == "Do") throw engine::InvalidOperationException("update fails");
    };
    // With an enter delay of 0 the throw happens inside this very call, yet it must not reach the
    // caller: the next line still has to start its routine. The failed run gets no further Do and
    // no Exit.
    manager->StartDurationalDelayLogicTask(failing, &t, 0.0f, 1.0f);
    manager->StartLogicDelayTask(std::make_shared<RecordInstant>("later"), &t, 0.25f);
    Tick(3);
    EXPECT_EQ(TakeJournal(),
              (Lines{"Enter bad t", "Do bad t 0", "tick 1", "Do later t", "tick 2", "tick 3"}));
    EXPECT_TRUE(log.Has(engine::LogType::Exception, "update fails"));
}

TEST_F(DelayedTaskManagerTest, ARoutineOfADestroyedTableIsCancelled) {
    engine::Node* node = engine::Node::Create("unit");
    auto* unit = node->AddComponent<TableComponent>();
    manager->StartLogicDelayTask(std::make_shared<RecordInstant>("i"), unit, 0.5f);
    manager->StartDurationalDelayLogicTask(std::make_shared<RecordDurational>("d"), unit, 0.0f, 1.0f);
    EXPECT_EQ(DelayedTaskManager::pendingCount(), 2u);
    // Both routines leave the pending count at once, without waiting for a tick. The running
    // durational task is dropped without an Exit.
    engine::Object::DestroyImmediate(node);
    EXPECT_EQ(DelayedTaskManager::pendingCount(), 0u);
    // Five ticks reach 1.25, past both the 0.5 and the 1.0 delay, so a surviving routine would
    // show up in the journal.
    Tick(5);
    EXPECT_EQ(TakeJournal(),
              (Lines{"Enter d unit", "Do d unit 0", "tick 1", "tick 2", "tick 3", "tick 4", "tick 5"}));
}

// The manager goes away in the middle of its own tick. The destroyer was started first, so on tick
// 1 it runs ahead of the durational task, which then gets neither its Do for that tick nor an
// Exit. From there on the fixture's manager and managerNode dangle, which is why the checks use
// static calls only.
TEST_F(DelayedTaskManagerTest, ATaskThatDestroysTheManagerEndsEveryRoutine) {
    NamedTable t("t");
    auto destroyer = std::make_shared<RecordInstant>("destroy");
    destroyer->action = [&](IVariableTable*) { engine::Object::DestroyImmediate(managerNode); };
    manager->StartLogicDelayTask(destroyer, &t, 0.25f);
    manager->StartLogicDelayTask(std::make_shared<RecordInstant>("never"), &t, 0.5f);
    manager->StartDurationalDelayLogicTask(std::make_shared<RecordDurational>("d"), &t, 0.0f, 2.0f);
    Tick(4);
    EXPECT_EQ(DelayedTaskManager::instance(), nullptr);
    EXPECT_EQ(TakeJournal(),
              (Lines{"Enter d t", "Do d t 0", "tick 1", "Do destroy t", "tick 2", "tick 3", "tick 4"}));
    EXPECT_EQ(DelayedTaskManager::pendingCount(), 0u);
}

class DelayedTaskPoolTest : public DelayedTaskManagerTest {
protected:
    // The base set-up must come first: it resets the loop, which would otherwise take the pool and
    // the prefab with it.
    void SetUp() override {
        DelayedTaskManagerTest::SetUp();
        engine::Node::Create("Pool")->AddComponent<LogicPool>();
        engine::Node* node = engine::Node::Create("Grenade");
        node->SetActive(false);
        prefab = node->AddComponent<PoolUnit>();
        prefab->logicTransform = node->AddComponent<LogicTransform>();
        // Two clones are made ahead because the first test below has two units out at the same
        // time.
        LogicPoolExtension::Prespawn(prefab, 2);
    }
    PoolUnit* Spawn(const char* name) {
        auto* unit = LogicPoolExtension::Spawn<PoolUnit>(prefab, {0, 0, 0}, {0, 0, 0});
        unit->node().set_name(name);
        return unit;
    }
    PoolUnit* prefab = nullptr;
};

// The despawn task runs on tick 1, after "keep", which was started earlier and so still gets its
// Do at 0.25. "late" and "others" are both due on tick 2; only the one on the other unit appears,
// which shows that cancelling goes by unit.
TEST_F(DelayedTaskPoolTest, ATaskThatDespawnsItsOwnUnitCancelsTheUnitsOtherRoutines) {
    PoolUnit* unit = Spawn("unit");
    PoolUnit* other = Spawn("other");
    auto despawn = std::make_shared<RecordInstant>("despawn");
    despawn->action = [](IVariableTable* table) {
        LogicPoolExtension::Despawn(dynamic_cast<PoolUnit*>(table));
    };
    manager->StartDurationalDelayLogicTask(std::make_shared<RecordDurational>("keep"), unit, 0.0f, 1.0f);
    manager->StartLogicDelayTask(despawn, unit, 0.25f);
    manager->StartLogicDelayTask(std::make_shared<RecordInstant>("late"), unit, 0.5f);
    manager->StartLogicDelayTask(std::make_shared<RecordInstant>("others"), other, 0.5f);
    Tick(6);
    // The unit's durational run is never exited and its late task never runs; the other unit's runs.
    EXPECT_EQ(TakeJournal(),
              (Lines{"Enter keep unit", "Do keep unit 0", "tick 1", "Do keep unit 0.25", "Do despawn unit",
                     "tick 2", "Do others other", "tick 3", "tick 4", "tick 5", "tick 6"}));
}

// "old life" would fall due on tick 2, the same tick as "new life", which starts after tick 1 with
// a delay of 0.25. Its absence there shows that the despawn cancelled it for good, and that
// reusing the clone does not revive it.
TEST_F(DelayedTaskPoolTest, AUnitSpawnedAgainStartsAFreshLife) {
    PoolUnit* unit = Spawn("unit");
    manager->StartLogicDelayTask(std::make_shared<RecordInstant>("old life"), unit, 0.5f);
    LogicPoolExtension::Despawn(unit);
    Tick();  // the clone leaves the tick
    PoolUnit* again = Spawn("unit");
    // Without the same clone the test would prove nothing, as a different object could not inherit
    // the old routine anyway.
    ASSERT_EQ(again, unit);  // the same clone
    manager->StartLogicDelayTask(std::make_shared<RecordInstant>("new life"), again, 0.25f);
    Tick(3);
    EXPECT_EQ(TakeJournal(), (Lines{"tick 1", "tick 2", "Do new life unit", "tick 3", "tick 4"}));
}

}  // namespace
