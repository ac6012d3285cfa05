// The logic runners follow the behaviour's logic life and take their task from a task component.
#include "actionplayer/tasks/logic_task_runners.h"

#include <gtest/gtest.h>

#include "actionplayer/tasks/support/task_fixture.h"
#include "common/log_capture.h"
#include "core/logic_manager.h"
#include "engine/node.h"
#include "engine/player_loop.h"

namespace {

using namespace tasktest;
using Lines = std::vector<std::string>;

class LogicRunnersTest : public ::testing::Test {
protected:
    // The player loop is reset before the logic manager is set up, and the instance is fetched
    // only after Init. The journal is emptied last, so a test starts without entries from the
    // setup.
    void SetUp() override {
        engine::PlayerLoop::Reset();
        LogicManager::Init();
        LogicManager::InitLogic(1);
        logic = LogicManager::instance();
        holderNode = engine::Node::Create("holder");
        holderNode->AddComponent<TableComponent>();
        TakeJournal();
    }
    void TearDown() override {
        engine::PlayerLoop::Reset();
        TakeJournal();
    }

    // Puts the task on a node of its own, outside the holder. The name "holder" in the journal
    // therefore comes from where the runner sits, not from where the task component sits.
    template <class TaskBehaviour, class Task>
    TaskBehaviour* TaskComponent(std::shared_ptr<Task> task) {
        auto* component = engine::Node::Create("tasks")->AddComponent<TaskBehaviour>();
        component->task = std::move(task);
        return component;
    }
    // A runner below the holder, validated as the authoring tool would, then woken into the tick.
    template <class Runner, class TaskBehaviour>
    Runner* Wake(TaskBehaviour* behaviour) {
        // The order matters. OnValidate stores the table found above the runner as its target, and
        // LogicWakeup may already run the task, as the awake runner does, so the target has to be
        // there first.
        auto* runner = engine::Node::Create("runner", holderNode)->AddComponent<Runner>();
        runner->behaviour = behaviour;
        runner->OnValidate();
        LogicBehaviour::LogicWakeup(runner);
        return runner;
    }
    // Writes the marker before the tick, so the entries that follow a "tick" happened during that
    // tick and those ahead of the first one happened at wake-up.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Journal().push_back("tick");
            logic->Tick();
        }
    }

    testsupport::LogCapture log;
    LogicManager* logic = nullptr;
    engine::Node* holderNode = nullptr;
};

TEST_F(LogicRunnersTest, InstantRunnersRunOnTheirLogicMoments) {
    auto* awake = TaskComponent<InstantTaskBehaviour>(std::make_shared<RecordInstant>("awake"));
    auto* start = TaskComponent<InstantTaskBehaviour>(std::make_shared<RecordInstant>("start"));
    auto* destroy = TaskComponent<InstantTaskBehaviour>(std::make_shared<RecordInstant>("destroy"));
    auto* update = TaskComponent<InstantTaskBehaviour>(std::make_shared<RecordInstant>("update"));
    auto* late = TaskComponent<InstantTaskBehaviour>(std::make_shared<RecordInstant>("late"));
    Wake<RunTaskOnLogicAwake>(awake);
    Wake<RunTaskOnLogicStart>(start);
    auto* onDestroy = Wake<RunTaskOnLogicDestroy>(destroy);
    auto* onUpdate = Wake<RunInstantTaskOnLogicUpdate>(update);
    Wake<RunInstantTaskOnLogicLateUpdate>(late);
    Tick(2);
    // Destruction is not immediate. Both runners stay alive into the next tick, where the update
    // runner still does its work once more and the destroy runner fires after the late updates.
    LogicBehaviour::LogicDestroy(onDestroy);
    LogicBehaviour::LogicDestroy(onUpdate);
    Tick();
    // Awake runs before any tick, start runs once in the first tick ahead of the updates, and
    // update runs before late update in each of the three ticks.
    EXPECT_EQ(TakeJournal(), (Lines{"Do awake holder", "tick", "Do start holder", "Do update holder",
                                    "Do late holder", "tick", "Do update holder", "Do late holder", "tick",
                                    "Do update holder", "Do late holder", "Do destroy holder"}));
}

TEST_F(LogicRunnersTest, DurationalRunnersUpdateEveryTickWhateverNeedUpdateSays) {
    // This task says it needs no update. The update runner calls Do on it all the same, as the
    // expected lines show.
    auto* still = TaskComponent<DurationalTaskBehaviour>(std::make_shared<RecordDurational>("still", false));
    auto* late = TaskComponent<DurationalTaskBehaviour>(std::make_shared<RecordDurational>("late"));
    auto* life = TaskComponent<DurationalTaskBehaviour>(std::make_shared<RecordDurational>("life"));
    auto* onUpdate = Wake<RunDurationalTaskOnLogicUpdate>(still);
    auto* onLate = Wake<RunDurationalTaskOnLogicLateUpdate>(late);
    auto* lifeRunner = Wake<RunDurationalTaskLogic>(life);
    Tick(2);
    // The element type is spelled out because the three runners have different classes, from which
    // a plain braced list could not deduce one.
    for (LogicBehaviour* b : std::initializer_list<LogicBehaviour*>{onUpdate, onLate, lifeRunner})
        LogicBehaviour::LogicDestroy(b);
    Tick();
    // The normalized time is 0 in each Do, as these runners have no duration to measure against.
    // The "life" task gets only Enter and Exit, with no Do between them. The exits come at the end
    // of the tick after the destroy calls.
    EXPECT_EQ(TakeJournal(), (Lines{"Enter still holder", "Enter late holder", "Enter life holder", "tick",
                                    "Do still holder 0", "Do late holder 0", "tick", "Do still holder 0",
                                    "Do late holder 0", "tick", "Do still holder 0", "Do late holder 0",
                                    "Exit still holder", "Exit late holder", "Exit life holder"}));
}

TEST_F(LogicRunnersTest, TheTaskIsTakenOnceAndCopiedWhenItNeedsACopy) {
    auto authored = std::make_shared<CopiedRecordInstant>("c");
    auto* component = TaskComponent<InstantTaskBehaviour>(authored);
    auto* runner = Wake<RunInstantTaskOnLogicUpdate>(component);
    Tick();
    // Stops the test here if no task was taken, since the task is dereferenced further down.
    ASSERT_NE(runner->m_task, nullptr);
    EXPECT_NE(runner->m_task, authored);
    const InstantTaskPtr taken = runner->m_task;
    // Replacing the task on the component after the first tick has no effect, because the runner
    // keeps the one it took.
    component->task = std::make_shared<RecordInstant>("replaced");
    Tick();
    EXPECT_EQ(runner->m_task, taken);
    // Two ticks make two runs, both counted on the copy. The authored task stays at 0, so runners
    // that share one component do not mix their state.
    EXPECT_EQ(dynamic_cast<CopiedRecordInstant&>(*taken).runs, 2);
    EXPECT_EQ(authored->runs, 0);
    TakeJournal();
}

// Two ways to end up without a target: a runner that was never validated, and one validated with
// the filling switched off. Both sit below the holder, so "-" in the journal shows that no search
// for a table happens at run time. The task still runs, with a null table.
TEST_F(LogicRunnersTest, TheStoredTargetIsUsedAtRunTime) {
    auto* component = TaskComponent<InstantTaskBehaviour>(std::make_shared<RecordInstant>("t"));
    auto* runner = engine::Node::Create("runner", holderNode)->AddComponent<RunTaskOnLogicAwake>();
    runner->behaviour = component;  // never validated: no target
    LogicBehaviour::LogicWakeup(runner);
    auto* unfilled = engine::Node::Create("unfilled", holderNode)->AddComponent<RunTaskOnLogicAwake>();
    unfilled->behaviour = component;
    unfilled->fillVariableTableAbove = false;
    unfilled->OnValidate();
    LogicBehaviour::LogicWakeup(unfilled);
    EXPECT_EQ(TakeJournal(), (Lines{"Do t -", "Do t -"}));
}

TEST_F(LogicRunnersTest, WithoutATaskComponentNothingRuns) {
    // The task component type is given by hand, as a bare nullptr offers nothing to deduce it
    // from.
    auto* runner = Wake<RunDurationalTaskOnLogicUpdate, DurationalTaskBehaviour>(nullptr);
    Wake<RunInstantTaskOnLogicUpdate, InstantTaskBehaviour>(nullptr);
    Tick(2);
    // Destroying a runner that never took a task must not try to exit one.
    LogicBehaviour::LogicDestroy(runner);
    Tick();
    EXPECT_EQ(TakeJournal(), (Lines{"tick", "tick", "tick"}));
}

}  // namespace
