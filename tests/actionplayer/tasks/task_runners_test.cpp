// The component runners: which lifecycle moment runs what, on which table.
#include "actionplayer/tasks/task_runners.h"

#include <gtest/gtest.h>

#include "actionplayer/tasks/support/task_fixture.h"
#include "common/log_capture.h"
#include "engine/exception.h"
#include "engine/node.h"
#include "engine/player_loop.h"

namespace {

using namespace tasktest;
using Lines = std::vector<std::string>;

// Gives the runner tests a holder node with a variable table and a way to put configured runners
// below it. Make switches a runner on only after its setup, Frame advances the engine, and the
// journal then shows which calls came in which order and on which table. Awake and enable happen
// inside Make, while start and the per-frame calls wait for Frame. Journal lines end in the
// table's name, "holder" unless a test sets the target itself, and durational Do lines add the
// time step.
class TaskRunnersTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PlayerLoop::Reset();
        holderNode = engine::Node::Create("holder");
        // Runners are created below this node and find this table by searching upwards.
        holderNode->AddComponent<TableComponent>();
        TakeJournal();
    }
    void TearDown() override {
        engine::PlayerLoop::Reset();
        // Drained after the reset, so that lines written by runners while it runs do not reach the
        // next test.
        TakeJournal();
    }

    // A runner on an inactive child of the holder, set up by `configure` and then switched on.
    template <class Runner>
    Runner* Make(const std::function<void(Runner&)>& configure) {
        engine::Node* node = engine::Node::Create("runner", holderNode);
        // Must come before AddComponent: on an active node the component would wake up before
        // configure had given it a task or a target.
        node->SetActive(false);
        auto* runner = node->AddComponent<Runner>();
        configure(*runner);
        // Wakes and enables the runner before Make returns. A task that runs at those moments
        // cannot rely on the pointer Make returns.
        node->SetActive(true);
        return runner;
    }
    static void Frame() { engine::PlayerLoop::RunFrame(1.0f / 60.0f); }

    engine::Node* holderNode = nullptr;
};

TEST_F(TaskRunnersTest, InstantRunnersRunOnTheirMomentsOnTheHoldersTable) {
    auto* awake = Make<RunTaskOnAwake>([](auto& r) { r.task = std::make_shared<RecordInstant>("awake"); });
    auto* start = Make<RunTaskOnStart>([](auto& r) { r.task = std::make_shared<RecordInstant>("start"); });
    auto* destroy =
        Make<RunTaskOnDestroy>([](auto& r) { r.task = std::make_shared<RecordInstant>("destroy"); });
    // Start and destroy are still silent: nothing but the awake moment has passed for these three
    // runners.
    EXPECT_EQ(TakeJournal(), (Lines{"Do awake holder"}));
    // Two frames show that the start task runs once and not on each frame.
    Frame();
    Frame();
    EXPECT_EQ(TakeJournal(), (Lines{"Do start holder"}));
    engine::Object::DestroyImmediate(&destroy->node());
    EXPECT_EQ(TakeJournal(), (Lines{"Do destroy holder"}));
    EXPECT_EQ(awake->target.get(), holderNode->GetComponent<TableComponent>());
    (void)start;
}

TEST_F(TaskRunnersTest, EnableAndDisableRunnersCountTheSwitches) {
    auto* onEnable = Make<RunTaskOnEnable>([](auto& r) { r.task = std::make_shared<RecordInstant>("on"); });
    auto* onDisable =
        Make<RunTaskOnDisable>([](auto& r) { r.task = std::make_shared<RecordInstant>("off"); });
    EXPECT_EQ(TakeJournal(), (Lines{"Do on holder"}));  // it starts enabled
    for (int i = 0; i < 3; ++i) {
        // One runner is switched through its node and the other through its own enabled flag, so
        // both ways of switching are covered. Three rounds give three runs each.
        onEnable->node().SetActive(false);
        onEnable->node().SetActive(true);
        onDisable->set_enabled(false);
        onDisable->set_enabled(true);
    }
    const Lines journal = TakeJournal();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Do on holder"), 3);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Do off holder"), 3);
}

// By default a durational runner enters on enable and exits on disable. With lifeTime set, it
// stays entered through such switches and exits when it is destroyed.
TEST_F(TaskRunnersTest, DurationalRunnerPairsEnterAndExitWithEnableOrWithItsLife) {
    auto* switched =
        Make<RunDurationalTask>([](auto& r) { r.task = std::make_shared<RecordDurational>("sw"); });
    auto* life = Make<RunDurationalTask>([](auto& r) {
        r.lifeTime = true;
        r.task = std::make_shared<RecordDurational>("life");
    });
    Frame();
    EXPECT_EQ(TakeJournal(), (Lines{"Enter sw holder", "Enter life holder"}));
    for (RunDurationalTask* runner : {switched, life}) {
        runner->set_enabled(false);
        runner->set_enabled(true);
    }
    // Both runners were switched off and on, but the one with lifeTime leaves no line.
    EXPECT_EQ(TakeJournal(), (Lines{"Exit sw holder", "Enter sw holder"}));
    engine::Object::DestroyImmediate(&life->node());
    engine::Object::DestroyImmediate(&switched->node());
    EXPECT_EQ(TakeJournal(), (Lines{"Exit life holder", "Exit sw holder"}));
}

// A task that says it needs no update still gets its Enter and Exit, but no Do.
TEST_F(TaskRunnersTest, AnUpdateRunnerUpdatesOnlyTasksThatNeedIt) {
    auto* updating =
        Make<RunDurationalTaskOnUpdate>([](auto& r) { r.task = std::make_shared<RecordDurational>("u"); });
    auto* still = Make<RunDurationalTaskOnLateUpdate>(
        [](auto& r) { r.task = std::make_shared<RecordDurational>("still", false); });
    auto* late = Make<RunDurationalTaskOnLateUpdate>(
        [](auto& r) { r.task = std::make_shared<RecordDurational>("late"); });
    Frame();
    updating->set_enabled(false);
    still->set_enabled(false);
    late->set_enabled(false);
    // Update comes before late update within the frame, so "u" precedes "late". The time step
    // recorded for this first frame is 0, although Frame advances by a sixtieth of a second.
    EXPECT_EQ(TakeJournal(),
              (Lines{"Enter u holder", "Enter still holder", "Enter late holder", "Do u holder 0",
                     "Do late holder 0", "Exit u holder", "Exit still holder", "Exit late holder"}));
}

TEST_F(TaskRunnersTest, TheUpdateRunnerLogsEachFailureAndKeepsRunning) {
    testsupport::LogCapture log;
    auto failing = std::make_shared<RecordInstant>("fails");
    // The recorder writes its journal line before this action throws, so the journal counts
    // attempts and the log counts failures. Three frames must give three of each.
    failing->action = [](IVariableTable*) { throw engine::InvalidOperationException("every frame"); };
    auto* runner = Make<RunInstantTaskOnUpdate>([&](auto& r) { r.task = failing; });
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(TakeJournal().size(), 3u);
    EXPECT_EQ(log.Errors().size(), 3u);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "every frame"));
    EXPECT_TRUE(runner->enabled());
}

// An empty per-frame runner turns itself off instead of being called each frame for nothing; one
// with a task stays on and runs in both frames.
TEST_F(TaskRunnersTest, PerFrameRunnersWithoutATaskSwitchThemselvesOff) {
    auto* update = Make<RunInstantTaskOnUpdate>([](auto&) {});
    auto* late = Make<RunInstantTaskOnLateUpdate>([](auto&) {});
    auto* withTask =
        Make<RunInstantTaskOnLateUpdate>([](auto& r) { r.task = std::make_shared<RecordInstant>("l"); });
    Frame();
    Frame();
    EXPECT_FALSE(update->enabled());
    EXPECT_FALSE(late->enabled());
    EXPECT_TRUE(withTask->enabled());
    EXPECT_EQ(TakeJournal(), (Lines{"Do l holder", "Do l holder"}));
}

TEST_F(TaskRunnersTest, TheAuthoredTargetStaysWithoutFillVariableTableAbove) {
    engine::Node* elsewhere = engine::Node::Create("elsewhere");
    auto* other = elsewhere->AddComponent<TableComponent>();
    auto* runner = Make<RunTaskOnAwake>([&](auto& r) {
        r.fillVariableTableAbove = false;
        r.target = other;
        r.task = std::make_shared<RecordInstant>("a");
    });
    EXPECT_EQ(runner->target.get(), other);
    // With the upward search off and no target set, the task still runs, on a null table.
    auto* none = Make<RunTaskOnAwake>([](auto& r) {
        r.fillVariableTableAbove = false;
        r.task = std::make_shared<RecordInstant>("b");
    });
    EXPECT_EQ(none->variableTable(), nullptr);
    EXPECT_EQ(TakeJournal(), (Lines{"Do a elsewhere", "Do b -"}));
}

TEST_F(TaskRunnersTest, ARunnerKeepsItsOwnCopyOfATaskThatNeedsOne) {
    auto authored = std::make_shared<CopiedRecordInstant>("c");
    // Both runners start from the same authored task, yet each must end up with a separate copy,
    // so their state does not mix.
    auto* first = Make<RunTaskOnEnable>([&](auto& r) { r.task = authored; });
    auto* second = Make<RunTaskOnEnable>([&](auto& r) { r.task = authored; });
    ASSERT_NE(first->task, authored);
    ASSERT_NE(second->task, first->task);
    const InstantTaskPtr kept = first->task;
    first->set_enabled(false);
    first->set_enabled(true);
    EXPECT_EQ(first->task, kept);  // copied once
    // One run comes from the switch-on inside Make and one from the re-enable. The authored task
    // stays at 0 because only copies run.
    EXPECT_EQ(dynamic_cast<CopiedRecordInstant&>(*first->task).runs, 2);
    EXPECT_EQ(authored->runs, 0);
    TakeJournal();
}

TEST_F(TaskRunnersTest, ATaskMayDestroyTheObjectOfItsRunner) {
    auto destroyer = std::make_shared<RecordInstant>("destroy");
    RunInstantTaskOnUpdate* runner = nullptr;
    destroyer->action = [&](IVariableTable*) {
        // The runner's node is gone before the exception reaches the runner, so its error handling
        // must not depend on the object still existing.
        engine::Object::DestroyImmediate(&runner->node());
        throw engine::InvalidOperationException("and fails after it");
    };
    testsupport::LogCapture log;
    Make<RunInstantTaskOnUpdate>([&](auto& r) {
        // Stored during configuration, so the action can reach the runner without waiting for Make
        // to return.
        runner = &r;
        r.task = destroyer;
    });
    auto durational = std::make_shared<RecordDurational>("d");
    RunDurationalTask* life = nullptr;
    durational->action = [&](const std::string& call, IVariableTable*) {
        // Limited to Enter because the destruction itself triggers Exit, which calls this action
        // again.
        if (call == "Enter") engine::Object::DestroyImmediate(&life->node());
    };
    Make<RunDurationalTask>([&](auto& r) {
        life = &r;  // its Enter comes inside the switch-on
        r.task = durational;
    });
    Frame();
    Frame();
    // The durational pair comes first, as it runs inside Make, before any frame. The instant task
    // appears once despite two frames, since its runner no longer exists in the second.
    EXPECT_EQ(TakeJournal(), (Lines{"Enter d holder", "Exit d holder", "Do destroy holder"}));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "a destroyed object"));
}

}  // namespace
