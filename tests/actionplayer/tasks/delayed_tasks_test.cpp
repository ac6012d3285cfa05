// The delayed tasks as instant tasks: what they schedule, when the delays are read, their copies.
#include "actionplayer/tasks/delayed_tasks.h"

#include <gtest/gtest.h>

#include "actionplayer/tasks/delayed_task_manager.h"
#include "actionplayer/tasks/support/task_fixture.h"
#include "core/logic_manager.h"
#include "engine/exception.h"
#include "engine/node.h"
#include "engine/player_loop.h"

namespace {

using namespace tasktest;
using Lines = std::vector<std::string>;

class DelayedTasksTest : public ::testing::Test {
protected:
    // The delayed tasks are never handed a manager; they find the current one themselves, so one
    // has to exist and be woken before a Do. The step of 0.25 makes a delay of 0.5 two ticks long.
    void SetUp() override {
        engine::PlayerLoop::Reset();
        LogicManager::Init();
        LogicManager::InitLogic(1);
        logic = LogicManager::instance();
        logic->logicTimeStep = 0.25f;
        manager = engine::Node::Create("Delayed")->AddComponent<DelayedTaskManager>();
        LogicBehaviour::LogicWakeup(manager);
        TakeJournal();
    }
    void TearDown() override {
        engine::PlayerLoop::Reset();
        TakeJournal();
    }
    LogicManager* logic = nullptr;
    DelayedTaskManager* manager = nullptr;
};

// No tick is run here, so the journal line can only come from inside Do itself.
TEST_F(DelayedTasksTest, ALogicTimeDelayOfZeroRunsBeforeDoReturns) {
    NamedTable t("t");
    DelayedLogicTask delayed;
    delayed.delayTime = Constant(0.0f);
    delayed.task = std::make_shared<RecordInstant>("now");
    delayed.Do(&t);
    EXPECT_EQ(TakeJournal(), (Lines{"Do now t"}));
}

// The delay reads 0.5 when Do runs, which puts the task on the second tick. Setting the variable
// to 0 afterwards would bring it forward to the first tick if the routine looked at it again; the
// empty journal after one tick and the single read rule that out.
TEST_F(DelayedTasksTest, TheDelayIsReadWhenTheTaskRuns) {
    NamedTable t("t");
    float delay = 0.5f;
    int reads = 0;
    DelayedLogicTask delayed;
    delayed.delayTime = Fn<float>([&](IVariableTable*) {
        ++reads;
        return delay;
    });
    delayed.task = std::make_shared<RecordInstant>("later");
    delayed.Do(&t);
    delay = 0.0f;  // a started routine does not move
    logic->Tick();
    EXPECT_EQ(TakeJournal(), Lines{});
    logic->Tick();
    EXPECT_EQ(TakeJournal(), (Lines{"Do later t"}));
    EXPECT_EQ(reads, 1);
}

// Each getter appends its word, so the string shows both the order and that each delay is read
// exactly once. Delays of 0.25 and 0.5 then give Enter and one Do on the first tick, and Exit on
// the second.
TEST_F(DelayedTasksTest, DurationalDelaysAreReadEnterFirstThenExit) {
    NamedTable t("t");
    std::string order;
    DurationalDelayedLogicTask delayed;
    delayed.enterDelayTime = Fn<float>([&](IVariableTable*) {
        order += "enter ";
        return 0.25f;
    });
    delayed.exitDelayTime = Fn<float>([&](IVariableTable*) {
        order += "exit";
        return 0.5f;
    });
    delayed.task = std::make_shared<RecordDurational>("d");
    delayed.Do(&t);
    EXPECT_EQ(order, "enter exit");
    logic->Tick();
    logic->Tick();
    EXPECT_EQ(TakeJournal(), (Lines{"Enter d t", "Do d t 0", "Exit d t"}));
}

// Do returns before it reads the delay or uses the table, so a null table does no harm here. The
// getter counts its own calls, which exposes even a read whose result is thrown away.
TEST_F(DelayedTasksTest, WithoutATaskNothingIsScheduledOrRead) {
    int reads = 0;
    DelayedTask delayed;
    delayed.delayTime = Fn<float>([&](IVariableTable*) { return static_cast<float>(++reads); });
    delayed.Do(nullptr);
    DurationalDelayedTask durational;
    durational.Do(nullptr);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(DelayedTaskManager::pendingCount(), 0u);
}

// Destroying the node takes the manager with it, and the fixture's pointer must not be used after
// this. Do then throws to its caller instead of dropping the task silently.
TEST_F(DelayedTasksTest, WithoutAManagerTheRunFails) {
    engine::Object::DestroyImmediate(&manager->node());
    DelayedTask delayed;
    delayed.delayTime = Constant(1.0f);
    delayed.task = std::make_shared<RecordInstant>();
    EXPECT_THROW(delayed.Do(nullptr), engine::NullReferenceException);
    DurationalDelayedLogicTask durational;
    durational.task = std::make_shared<RecordDurational>();
    EXPECT_THROW(durational.Do(nullptr), engine::NullReferenceException);
}

// A delayed task needs a copy exactly when the task it holds does, so swapping the held task
// changes the answer. The copy keeps the same delay but gets a held task of its own; otherwise two
// users of the copy would share that task's state.
TEST_F(DelayedTasksTest, CopiesAreNewTasksOfTheSameClassWithACopyOfTheHeldTask) {
    auto logicDelayed = std::make_shared<DelayedLogicTask>();
    logicDelayed->delayTime = Constant(0.0f);
    logicDelayed->task = std::make_shared<RecordInstant>();
    EXPECT_FALSE(logicDelayed->needCopy());
    logicDelayed->task = std::make_shared<CopiedRecordInstant>();
    EXPECT_TRUE(logicDelayed->needCopy());
    const InstantTaskPtr copy = GetCopy(InstantTaskPtr(logicDelayed));
    ASSERT_NE(copy, logicDelayed);
    // GetCopy returns the base pointer type, so the cast checks that the copy kept its class and
    // did not turn into another kind of delayed task.
    auto* typed = dynamic_cast<DelayedLogicTask*>(copy.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->delayTime, logicDelayed->delayTime);
    EXPECT_NE(typed->task, logicDelayed->task);

    auto durational = std::make_shared<DurationalDelayedLogicTask>();
    durational->task = std::make_shared<CopiedRecordDurational>();
    const InstantTaskPtr durationalCopy = GetCopy(InstantTaskPtr(durational));
    auto* typedDurational = dynamic_cast<DurationalDelayedLogicTask*>(durationalCopy.get());
    ASSERT_NE(typedDurational, nullptr);
    EXPECT_EQ(typedDurational->enterDelayTime, durational->enterDelayTime);
    EXPECT_EQ(typedDurational->exitDelayTime, durational->exitDelayTime);
    EXPECT_NE(typedDurational->task, durational->task);
}

}  // namespace
