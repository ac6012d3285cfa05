/*
 * Checks when TransitTask leaves a pending transit on a state machine and when it leaves the
 * machine alone. The fixture builds states A and B, resets a player on them and hands that player
 * to the task through a function, so Do acts on a machine whose current state is A. The tests read
 * nextState for the request and currentState for the state still running, because Do by itself
 * switches nothing. The last test binds no player and calls Do from a state's enter hook, where
 * the running state supplies the machine.
 */
#include "actionplayer/transit_task.h"

#include <gtest/gtest.h>

#include "actionplayer/player.h"
#include "actionplayer/support/machine_fixture.h"

namespace {

using namespace aptest;

struct Fixture {
    // The data must be built and assigned before ResetPlayer, which makes the machine that
    // machine() dereferences. The task's player function captures this, so a fixture must stay
    // where it was constructed.
    Fixture() {
        MachineBuilder b;
        b.AddState({"A", 32, 32, NextType::LoopForever});
        b.AddState({"B", 32, 32, NextType::LoopForever});
        data = b.Build();
        player.data = data.get();
        player.updateMode = PlayMode::Manual;
        player.ResetPlayer();
        task.player = SourceFn<Player*>([this] { return &player; });
    }
    StateMachine& machine() { return *player.stateMachine(); }
    // Declared before player, which holds only a raw pointer to it: members are destroyed in
    // reverse order, so the data outlives the player.
    std::unique_ptr<StateMachineData> data;
    Player player;
    TransitTask task;
};

// Counts its runs: the follow-up task of a successful request.
class CountingTask : public SingletonInstantTask {
public:
    explicit CountingTask(int& runs) : m_runs(runs) {}
    void Do(IVariableTable*) override { ++m_runs; }

private:
    // A reference to the test's own counter, which stays readable after the task has been handed
    // over as a shared pointer.
    int& m_runs;
};

TEST(TransitTask, RequestsADeferredTransit) {
    Fixture f;
    // Starts out false so that the check after Do proves the task sets it.
    f.player.play = false;
    int followUps = 0;
    f.task.toState = SourceFn<std::string>([] { return std::string("B"); });
    f.task.onTransitTask = std::make_shared<CountingTask>(followUps);
    f.task.Do(nullptr);
    EXPECT_TRUE(f.player.play);
    EXPECT_EQ(f.machine().nextState, f.machine().GetState("B"));
    EXPECT_EQ(f.machine().currentState, f.machine().GetState("A"));
    EXPECT_EQ(followUps, 1);
}

TEST(TransitTask, IsASharedTaskWithTheStateMachineMenuPath) {
    auto task = std::make_shared<TransitTask>();
    EXPECT_FALSE(task->needCopy());
    // needCopy is false, so GetCopy returns the same pointer and not a second task.
    EXPECT_EQ(GetCopy(InstantTaskPtr(task)), task);
    EXPECT_STREQ(TransitTask::kMenu, "StateMachine/Transit");
}

TEST(TransitTask, NoFollowUpWhenTheRequestIsRefused) {
    Fixture f;
    int followUps = 0;
    f.task.toState = SourceFn<std::string>([] { return std::string("nowhere"); });
    f.task.onTransitTask = std::make_shared<CountingTask>(followUps);
    f.task.Do(nullptr);
    EXPECT_EQ(followUps, 0);
}

TEST(TransitTask, PendingTransitSelfAndConditionRules) {
    struct Case {
        const char* label;
        const char* target;
        bool pendingFirst, overrideTransit, toSelf, condition;
        const char* wantPending;  // nullptr: no pending state
    };
    const Case cases[] = {
        {"pending kept", "B", true, false, false, true, "A"},
        {"pending overridden", "B", true, true, false, true, "B"},
        {"self refused", "A", false, false, false, true, nullptr},
        {"self allowed", "A", false, false, true, true, "A"},
        {"empty name is default state", "", false, false, true, true, "A"},
        {"missing name", "nowhere", false, false, false, true, nullptr},
        {"condition false", "B", false, false, false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f;
        // This makes A pending although A is already current. The task then asks for B: without
        // overrideTransit A stays pending, with it B takes its place.
        if (c.pendingFirst) f.machine().Transit("A");
        const std::string target = c.target;
        f.task.toState = SourceFn<std::string>([target] { return target; });
        f.task.overrideTransit = c.overrideTransit;
        f.task.transitToSelf = c.toSelf;
        const bool holds = c.condition;
        f.task.condition = BoolFn([holds] { return holds; });
        f.task.Do(nullptr);
        if (c.wantPending) {
            ASSERT_NE(f.machine().nextState, nullptr);
            EXPECT_EQ(f.machine().nextState->stateName(), c.wantPending);
        } else {
            EXPECT_EQ(f.machine().nextState, nullptr);
        }
    }
}

TEST(TransitTask, WithoutPlayerUsesTheRunningStatesMachine) {
    MachineBuilder b;
    StateData& a = b.AddState({"A", 32, 32, NextType::LoopForever});
    b.AddState({"B", 32, 32, NextType::LoopForever});
    TransitTask task;
    task.toState = SourceFn<std::string>([] { return std::string("B"); });
    // Do runs here while A is the running state, which is what lets a task without a player find
    // the machine.
    b.Instant(a, "t", 1).onHook = [&](const std::string& hook, TraceAction&) {
        if (hook == "Enter") task.Do(nullptr);
    };
    auto data = b.Build();
    Player player;
    player.data = data.get();
    player.ResetPlayer();
    // By the end of this one update the transit requested from A's enter hook has been carried
    // out.
    player.stateMachine()->Update(1.0f / 32);
    EXPECT_EQ(player.stateMachine()->currentState->stateName(), "B");
    task.Do(nullptr);  // no running state, no player: nothing
    EXPECT_EQ(player.stateMachine()->nextState, nullptr);
    Trace().clear();
}

}  // namespace
