// Task actions on the frames of a running state, and unit loading.
#include "actionplayer/tasks/task_actions.h"

#include <gtest/gtest.h>

#include "actionplayer/player.h"
#include "actionplayer/state.h"
#include "actionplayer/state_data.h"
#include "actionplayer/state_machine.h"
#include "actionplayer/state_machine_data.h"
#include "actionplayer/tasks/composite_tasks.h"
#include "actionplayer/tasks/support/task_fixture.h"
#include "common/log_capture.h"
#include "core/logic_manager.h"
#include "core/logic_pool.h"
#include "core/logic_transform.h"
#include "engine/exception.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/type_registry.h"

namespace {

using namespace tasktest;
using Lines = std::vector<std::string>;

constexpr int kRate = 32;  // frames of exactly representable length
constexpr float kStep = 1.0f / kRate;

// One looping state "S" of 16 frames at 32 fps holding the given actions.
std::unique_ptr<StateMachineData> MachineWith(std::vector<std::unique_ptr<BaseActionData>> actions) {
    // The actions keep their order in the state, so the first one passed in is later found as
    // `GetAction(0, 0)`. The returned data owns them and must outlive any player that runs it.
    auto data = std::make_unique<StateMachineData>();
    auto state = std::make_unique<StateData>();
    state->stateName = "S";
    state->frameCount = 16;
    state->frameRate = kRate;
    state->nextType = NextType::LoopForever;
    for (auto& action : actions) state->AddAction(std::move(action));
    data->AddState(std::move(state));
    // Validation comes last, once the state and its actions are in place.
    data->ValidateData();
    return data;
}

template <class Data>
std::unique_ptr<Data> ActionOn(int start, int end) {
    // Both ends of the range count: for 5 to 8, an updating instant task runs on 5, 6 and 7 and a
    // last time on 8, when the action exits.
    auto data = std::make_unique<Data>();
    data->actionData.actionName = "task";
    data->actionData.start = start;
    data->actionData.end = end;
    return data;
}

// Journals the state frame at each run: "at 5".
std::shared_ptr<RecordInstant> FrameProbe() {
    auto probe = std::make_shared<RecordInstant>("p");
    // `State::context` is only meaningful while a state is running its actions, so this probe must
    // be run by a machine and not called directly.
    probe->action = [](IVariableTable*) {
        Journal().push_back("at " + std::to_string(State::context->stateFrame()));
    };
    return probe;
}

std::shared_ptr<RecordDurational> DurationalProbe(bool update) {
    auto probe = std::make_shared<RecordDurational>("d", update);
    // `call` is the bare name of the method, which gives entries such as "Enter at 2". The update
    // flag decides whether the task also wants `Do` on the frames between enter and exit.
    probe->action = [](const std::string& call, IVariableTable*) {
        Journal().push_back(call + " at " + std::to_string(State::context->stateFrame()));
    };
    return probe;
}

// The journal without the probes' own "Do p -"/"Enter d -" lines.
Lines Frames() {
    // The two tests match the two probe formats: "at 5" begins with "at ", and "Do at 2" contains
    // " at ". An entry such as "Do p -" matches neither. The journal is emptied as a side effect,
    // so a second call returns only what was written since.
    Lines out;
    for (const std::string& line : TakeJournal())
        if (line.rfind("at ", 0) == 0 || line.find(" at ") != std::string::npos) out.push_back(line);
    return out;
}

// Runs the machine of `data` by hand for a number of frames. The player must go before its data.
void RunMachine(Player& player, StateMachineData& data, int frames) {
    // The data and the manual mode are set before the reset, because `ResetPlayer` already enters
    // the state and plays frame 0. The updates then add one frame each, so `frames` = 4 plays
    // frames 0 to 4, five in total.
    player.data = &data;
    player.updateMode = PlayMode::Manual;
    player.ResetPlayer();
    for (int i = 0; i < frames; ++i) player.stateMachine()->Update(kStep);
}

// The journal outlives a single test, so it is emptied on both sides. A test that stops early at a
// failed ASSERT then leaves nothing for the next one to trip over.
class TaskActionsTest : public ::testing::Test {
protected:
    void SetUp() override { TakeJournal(); }
    void TearDown() override { TakeJournal(); }
};

TEST_F(TaskActionsTest, InstantTaskEveryFrameOfItsRangeAndOnceMoreAtExit) {
    std::vector<std::unique_ptr<BaseActionData>> actions;
    auto action = ActionOn<InstantTaskActionData>(5, 8);
    // Without this flag the same action data is an instant one that runs only on its start frame;
    // with it the range counts.
    action->update = true;
    action->task = FrameProbe();
    EXPECT_FALSE(action->isInstant());
    EXPECT_TRUE(action->needUpdate());
    actions.push_back(std::move(action));
    auto data = MachineWith(std::move(actions));
    Player player;
    RunMachine(player, *data, 10);
    // Frames 5, 6 and 7 come from updates and 8 from the exit. The machine goes on to frame 10, so
    // a run past the end of the range would show up here.
    EXPECT_EQ(Frames(), (Lines{"at 5", "at 6", "at 7", "at 8"}));
}

TEST_F(TaskActionsTest, InstantTaskRunsOnceOnItsStartFrameUnderBothConditions) {
    struct Case {
        const char* label;
        bool enter, update;
        Lines want;
    };
    // The two conditions are switched off one at a time, and either of them alone is enough to
    // prevent the single run.
    const Case cases[] = {
        {"both hold", true, true, {"at 3"}},
        {"enter condition false", false, true, {}},
        {"update condition false", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::unique_ptr<BaseActionData>> actions;
        // `update` is left off, so the end frame 9 brings no further run. The machine still plays
        // to frame 12 to pass that end.
        auto action = ActionOn<InstantTaskActionData>(3, 9);
        action->task = FrameProbe();
        action->enterCond = Constant(c.enter);
        action->updateCond = Constant(c.update);
        EXPECT_TRUE(action->isInstant());
        actions.push_back(std::move(action));
        auto data = MachineWith(std::move(actions));
        Player player;
        RunMachine(player, *data, 12);
        EXPECT_EQ(Frames(), c.want);
    }
}

TEST_F(TaskActionsTest, DurationalTaskShapes) {
    struct Case {
        const char* label;
        bool needUpdate;
        bool updateCondition;
        Lines want;
    };
    // In the first case, entering on frame 2 calls `Enter` and `Do`, and the update of the same
    // frame calls `Do` again. Frames 3 and 4 add one each, and the exit on 5 makes a last `Do`
    // before `Exit`. A false update condition suppresses the `Do` calls, including those at enter
    // and exit, but leaves `Enter` and `Exit` paired.
    const Case cases[] = {
        {"with updates: two Do on the first frame, a last one at exit",
         true,
         true,
         {"Enter at 2", "Do at 2", "Do at 2", "Do at 3", "Do at 4", "Do at 5", "Exit at 5"}},
        {"without updates: a Do at enter and at exit",
         false,
         true,
         {"Enter at 2", "Do at 2", "Do at 5", "Exit at 5"}},
        {"update condition false throughout", true, false, {"Enter at 2", "Exit at 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::unique_ptr<BaseActionData>> actions;
        auto action = ActionOn<DurationalTaskActionData>(2, 5);
        action->task = DurationalProbe(c.needUpdate);
        action->updateCond = Constant(c.updateCondition);
        // The action takes its answer from the task it holds, so the flag given to the probe must
        // come back unchanged.
        EXPECT_EQ(action->needUpdate(), c.needUpdate);
        actions.push_back(std::move(action));
        auto data = MachineWith(std::move(actions));
        Player player;
        RunMachine(player, *data, 8);
        EXPECT_EQ(Frames(), c.want);
    }
}

TEST_F(TaskActionsTest, DurationalTaskSeesTheActionsNormalizedTime) {
    std::vector<std::unique_ptr<BaseActionData>> actions;
    auto action = ActionOn<DurationalTaskActionData>(2, 6);
    action->task = std::make_shared<RecordDurational>("d");
    actions.push_back(std::move(action));
    auto data = MachineWith(std::move(actions));
    Player player;
    RunMachine(player, *data, 8);
    // The time is the frame's position within the range, (frame - 2) / 4: frame 3 gives 0.25,
    // frame 5 gives 0.75 and the exit on 6 gives 1. The value 0 appears twice because enter and
    // first update share frame 2. The "-" stands for the missing table, as this player has none.
    EXPECT_EQ(TakeJournal(), (Lines{"Enter d -", "Do d - 0", "Do d - 0", "Do d - 0.25", "Do d - 0.5",
                                    "Do d - 0.75", "Do d - 1", "Exit d -"}));
}

TEST_F(TaskActionsTest, EachActionInstanceKeepsItsOwnCopyAndSharedTasksAreShared) {
    // The same steps run for a task that asks to be copied and for one that does not, so only the
    // kind of task can explain a difference.
    for (const bool copied : {true, false}) {
        SCOPED_TRACE(copied);
        std::vector<std::unique_ptr<BaseActionData>> actions;
        auto action = ActionOn<InstantTaskActionData>(0, 4);
        action->update = true;
        InstantTaskPtr authored;
        if (copied)
            authored = std::make_shared<CopiedRecordInstant>();
        else
            authored = std::make_shared<RecordInstant>();
        action->task = authored;
        actions.push_back(std::move(action));
        auto data = MachineWith(std::move(actions));
        // Both players are declared after `data` and are therefore destroyed before it, which they
        // need because they hold a plain pointer to it.
        Player first, second;
        for (Player* p : {&first, &second}) {
            p->data = data.get();
            p->updateMode = PlayMode::Manual;
            p->ResetPlayer();
            p->stateMachine()->Update(kStep);
        }
        auto* a = dynamic_cast<InstantTaskAction*>(first.stateMachine()->GetAction(0, 0));
        auto* b = dynamic_cast<InstantTaskAction*>(second.stateMachine()->GetAction(0, 0));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // With copying there are three separate tasks: the authored one and one per player.
        // Without it, all three pointers are the same.
        if (copied) {
            EXPECT_NE(a->m_task, authored);
            EXPECT_NE(b->m_task, authored);
            EXPECT_NE(a->m_task, b->m_task);
        } else {
            EXPECT_EQ(a->m_task, authored);
            EXPECT_EQ(b->m_task, authored);
        }
        TakeJournal();
    }
}

TEST_F(TaskActionsTest, APooledInstanceTakesANewCopyAtItsNextInit) {
    std::vector<std::unique_ptr<BaseActionData>> actions;
    auto action = ActionOn<InstantTaskActionData>(0, 16);
    action->update = true;
    action->task = std::make_shared<CopiedRecordInstant>();
    actions.push_back(std::move(action));
    auto data = MachineWith(std::move(actions));
    Player player;
    RunMachine(player, *data, 4);
    auto* instance = dynamic_cast<InstantTaskAction*>(player.stateMachine()->GetAction(0, 0));
    ASSERT_NE(instance, nullptr);
    // Holding the first copy keeps its memory in use, so the next copy can't land on the same
    // address and make the later comparison of pointers meaningless.
    const InstantTaskPtr firstCopy = instance->m_task;
    // Frame 0 is played by the reset and frames 1 to 4 by the updates, hence 5 runs.
    EXPECT_EQ(dynamic_cast<CopiedRecordInstant&>(*firstCopy).runs, 5);
    for (int i = 0; i < 16; ++i) player.stateMachine()->Update(kStep);  // the state loops: Init again
    auto* again = dynamic_cast<InstantTaskAction*>(player.stateMachine()->GetAction(0, 0));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->m_task, firstCopy);
    // The counter starts over with the new copy. Had the old one gone on, its 5 runs plus those of
    // 16 more updates would be well above 16.
    EXPECT_LT(dynamic_cast<CopiedRecordInstant&>(*again->m_task).runs, 16);
    TakeJournal();
}

// The slot keeps its task action across the state's entries: the next entry initialises it as it
// would one taken from the pool (enabled again, a fresh copy, its keyframes from the start).
TEST_F(TaskActionsTest, AnInstanceKeptInItsSlotPlaysEachEntryAsAFreshOne) {
    std::vector<std::unique_ptr<BaseActionData>> actions;
    auto instant = ActionOn<InstantTaskActionData>(0, 16);
    instant->update = true;
    instant->task = std::make_shared<CopiedRecordInstant>();
    actions.push_back(std::move(instant));
    auto durational = ActionOn<DurationalTaskActionData>(2, 5);
    // This second action runs on a short range, so its journal shows whether keyframes play again
    // from the start on the next entry.
    durational->task = DurationalProbe(true);
    actions.push_back(std::move(durational));
    auto data = MachineWith(std::move(actions));
    Player player;
    RunMachine(player, *data, 6);
    const Lines firstEntry = Frames();
    // Seven lines are a complete pass over frames 2 to 5: `Enter`, five `Do` calls and `Exit`. The
    // copied task writes "Do c -", which `Frames` leaves out.
    ASSERT_EQ(firstEntry.size(), 7u);
    auto* kept = dynamic_cast<InstantTaskAction*>(player.stateMachine()->GetAction(0, 0));
    ASSERT_NE(kept, nullptr);
    // The copy is held for two reasons: its counter is read after the action has let go of it, and
    // its address can't be reused by the new one.
    const InstantTaskPtr firstCopy = kept->m_task;
    kept->set_enabled(false);  // for the rest of this entry only
    // Taken while the instance sits in its slot. An unchanged count after the loop, together with
    // the same address, shows that the slot was reused without a trip through the pool.
    const std::size_t pooled = RecyclePool<InstantTaskAction>::count();

    for (int i = 0; i < 16; ++i) player.stateMachine()->Update(kStep);  // the state loops, now at frame 6
    auto* again = dynamic_cast<InstantTaskAction*>(player.stateMachine()->GetAction(0, 0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again, kept);
    EXPECT_EQ(RecyclePool<InstantTaskAction>::count(), pooled);
    EXPECT_TRUE(again->enabled());
    EXPECT_TRUE(again->running);
    ASSERT_NE(again->m_task, firstCopy);
    EXPECT_EQ(dynamic_cast<CopiedRecordInstant&>(*firstCopy).runs, 7);  // frames 0 to 6, then disabled
    // The new copy has run on frames 0 to 6 of the second entry, one run per frame, and has
    // inherited nothing from the first.
    EXPECT_EQ(dynamic_cast<CopiedRecordInstant&>(*again->m_task).runs, 7);
    // By frame 6 of the second entry the durational action has again completed its range, so the
    // lines since the last call equal the first pass exactly.
    EXPECT_EQ(Frames(), firstEntry);
}

// A kept instance takes the authored task at every Init: the same shared task again, or the task the
// data holds now.
TEST_F(TaskActionsTest, AKeptInstanceTakesTheTaskItsDataHoldsAtItsNextEntry) {
    for (const bool durational : {false, true}) {
        SCOPED_TRACE(durational ? "durational" : "instant");
        std::vector<std::unique_ptr<BaseActionData>> actions;
        auto first = std::make_shared<RecordDurational>("first");
        auto second = std::make_shared<RecordDurational>("second");
        auto firstInstant = std::make_shared<RecordInstant>("first");
        auto secondInstant = std::make_shared<RecordInstant>("second");
        if (durational) {
            auto action = ActionOn<DurationalTaskActionData>(0, 16);
            action->task = first;
            actions.push_back(std::move(action));
        } else {
            auto action = ActionOn<InstantTaskActionData>(0, 16);
            action->update = true;
            action->task = firstInstant;
            actions.push_back(std::move(action));
        }
        auto data = MachineWith(std::move(actions));
        Player player;
        RunMachine(player, *data, 1);
        // This points at the action owned by the data, not at the player's instance, so the
        // authored task can be replaced while the machine is running.
        BaseActionData* authored = data->stateDatas[0]->actionDatas[0];
        // The instance is looked up again on each call, so the helper also holds if the slot has
        // changed. Plain addresses let one helper serve both kinds of task, which have no common
        // pointer type here.
        const auto taskOf = [&]() -> const void* {
            BaseAction* action = player.stateMachine()->GetAction(0, 0);
            if (auto* d = dynamic_cast<DurationalTaskAction*>(action)) return d->m_task.get();
            if (auto* i = dynamic_cast<InstantTaskAction*>(action)) return i->m_task.get();
            return nullptr;
        };
        // The cast gives both arms of the conditional a common type, as the two recording tasks
        // are unrelated pointers.
        EXPECT_EQ(taskOf(), durational ? static_cast<const void*>(first.get()) : firstInstant.get());
        // Sixteen updates are one full loop: from frame 1 through the end of the state and back to
        // frame 1, with one new `Init` on the way.
        for (int i = 0; i < 16; ++i) player.stateMachine()->Update(kStep);  // entered again
        EXPECT_EQ(taskOf(), durational ? static_cast<const void*>(first.get()) : firstInstant.get());
        if (durational) {
            // Only the data changes here. The running instance keeps the task it took at its last
            // `Init`, and the next loop brings the new one in.
            dynamic_cast<DurationalTaskActionData&>(*authored).task = second;
        } else {
            dynamic_cast<InstantTaskActionData&>(*authored).task = secondInstant;
        }
        for (int i = 0; i < 16; ++i) player.stateMachine()->Update(kStep);
        EXPECT_EQ(taskOf(), durational ? static_cast<const void*>(second.get()) : secondInstant.get());
        TakeJournal();
    }
}

TEST_F(TaskActionsTest, ActionsWithoutATaskDoNothing) {
    std::vector<std::unique_ptr<BaseActionData>> actions;
    actions.push_back(ActionOn<DurationalTaskActionData>(0, 4));
    actions.push_back(ActionOn<InstantTaskActionData>(1, 4));
    auto test = ActionOn<TestActionData>(0, 4);
    test->durational = true;
    // No instance is made for this action, so the machine built below also has to run with an
    // action that yields null.
    EXPECT_EQ(test->CreateInstance(), nullptr);
    actions.push_back(std::move(test));
    auto data = MachineWith(std::move(actions));
    EXPECT_FALSE(data->stateDatas[0]->actionDatas[0]->needUpdate());
    EXPECT_EQ(data->stateDatas[0]->actionDatas[0]->displayInfo(), "");
    // The capture begins before the player exists, so errors from the first entry of the state are
    // included.
    testsupport::LogCapture log;
    Player player;
    RunMachine(player, *data, 6);
    // An exception from an action ends up in the log instead of reaching the caller, so an empty
    // log, and not merely a normal return, shows that nothing failed.
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(TaskActionsTest, AFailingTaskIsLoggedByTheStateAsAnActionError) {
    std::vector<std::unique_ptr<BaseActionData>> actions;
    // `update` is off, so the task runs once, on frame 1. That is why exactly one error is
    // expected although the machine plays on to frame 2.
    auto action = ActionOn<InstantTaskActionData>(1, 2);
    auto failing = std::make_shared<RecordInstant>("f");
    failing->action = [](IVariableTable*) { throw engine::InvalidOperationException("task fails"); };
    action->task = failing;
    actions.push_back(std::move(action));
    auto data = MachineWith(std::move(actions));
    testsupport::LogCapture log;
    Player player;
    RunMachine(player, *data, 2);
    ASSERT_EQ(log.Errors().size(), 1u);
    // `rfind` with position 0 tests for a prefix: it returns 0 only if the message starts with
    // this text. The exception's own message is looked for anywhere after it.
    EXPECT_EQ(log.Errors()[0].rfind("Error On Action ", 0), 0u);
    EXPECT_NE(log.Errors()[0].find("task fails"), std::string::npos);
    TakeJournal();
}

// A child of a copied sequence transits the machine from its own Do: the state exits, its action
// instance goes back to the pool and the next state's action takes it at once, whose Init replaces
// the instance's task. The sequence copy running the child is then held by nothing but the running
// update, and the rest of its children still run (the sanitizer build checks that nothing freed is
// read).
TEST_F(TaskActionsTest, ASequenceWhoseChildReinitialisesItsActionRunsToItsEnd) {
    std::vector<std::unique_ptr<BaseActionData>> actions;
    auto action = ActionOn<InstantTaskActionData>(0, 16);
    action->update = true;
    auto transit = std::make_shared<RecordInstant>("transit");
    bool transited = false;
    BaseAction* instance = nullptr;
    transit->action = [&](IVariableTable*) {
        // The transit makes this child run again, first as the old entry exits and then as the new
        // one begins. Without the flag each of those runs would force another transit and the
        // calls would nest without end.
        if (transited) return;
        transited = true;
        // The action is noted before the transit, while the context is still the one running this
        // child, and is compared with the slot's instance afterwards.
        instance = BaseAction::context;
        State::context->stateMachine->ForceTransit("S", 0.0f);
    };
    auto sequence = std::make_shared<SequenceInstantTask>();
    sequence->tasks = {transit, std::make_shared<CopiedRecordInstant>("after")};
    // One copied child is enough to make the whole sequence copied. `transit` itself is shared by
    // the copies, and its flag lives in the test, so it fires once overall.
    ASSERT_TRUE(sequence->needCopy());
    action->task = sequence;
    actions.push_back(std::move(action));
    auto data = MachineWith(std::move(actions));
    Player player;
    player.data = data.get();
    player.updateMode = PlayMode::Manual;
    // `RunMachine` is not used because the reset alone plays frame 0, and the whole chain of exit,
    // new entry and resumed sequence happens inside this one call.
    player.ResetPlayer();
    // The exit of S runs the sequence once more (the every-frame shape's last run); S's entry
    // initialises the same instance again, whose new copy runs; then the interrupted sequence, whose
    // copy its action has dropped, goes on.
    EXPECT_EQ(TakeJournal(), (Lines{"Do transit -", "Do transit -", "Do after -", "Do transit -",
                                    "Do after -", "Do after -"}));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(player.stateMachine()->GetAction(0, 0), instance);
    // After the nested calls have unwound, a normal frame must run the sequence exactly once, in
    // its new copy.
    player.stateMachine()->Update(kStep);
    EXPECT_EQ(TakeJournal(), (Lines{"Do transit -", "Do after -"}));
}

// Copied tasks that run `hook` inside their Do and then write their own counter: a task freed by
// the hook is a use after free, which the sanitizer build reports.
class HookedInstant : public MemberwiseCopy<HookedInstant, CopiedInstantTask> {
public:
    std::function<void()> hook;
    // The counter is copied along with the hook. The authored task never runs itself, so its count
    // stays 0 and a new copy begins with run 1.
    int runs = 0;
    void Do(IVariableTable*) override {
        // The hook comes first on purpose: the increment after it touches the task's own memory
        // once the hook has made the action drop the task.
        if (hook) hook();
        Journal().push_back("instant " + std::to_string(++runs));
    }
};

class HookedDurational : public MemberwiseCopy<HookedDurational, CopiedDurationalTask> {
public:
    std::function<void()> hook;
    int runs = 0;
    // Asking for updates brings a `Do` on the frames between enter and exit. `Enter` and `Exit`
    // write nothing, so the journal counts `Do` calls alone.
    bool needUpdate() const override { return true; }
    void Enter(IVariableTable*) override {}
    void Do(IVariableTable*, float) override {
        if (hook) hook();
        Journal().push_back("durational " + std::to_string(++runs));
    }
    void Exit(IVariableTable*) override {}
};

// The running task's action drops it from inside the task's own Do: its slot is emptied (the
// instance destroyed) or it is initialised again (a new copy replaces the running one). The running
// copy lives until its call returns, and is released then.
TEST_F(TaskActionsTest, ATaskDroppedByItsOwnCallLivesUntilTheCallReturns) {
    for (const bool durational : {false, true}) {
        for (const bool destroy : {false, true}) {
            SCOPED_TRACE(std::string(durational ? "durational" : "instant") +
                         (destroy ? " destroyed" : " replaced"));
            // A weak pointer watches the copy without keeping it alive. A shared one would hide
            // the very release this test looks for.
            std::weak_ptr<const void> running;
            bool fired = false;
            const auto hook = [&] {
                // The copies of the task carry copies of this lambda, but they refer to the same
                // `fired`, so the drop happens once, on frame 2, even after a new copy has taken
                // over.
                if (fired || State::context->stateFrame() != 2) return;
                fired = true;
                BaseAction* action = BaseAction::context;
                // The task is recorded before it is dropped, since afterwards the action holds
                // another copy or no longer exists. Only one of the two casts succeeds.
                if (auto* instant = dynamic_cast<InstantTaskAction*>(action)) running = instant->m_task;
                if (auto* task = dynamic_cast<DurationalTaskAction*>(action)) running = task->m_task;
                if (destroy) {
                    // Emptying the slot destroys the action whose update is on the call stack. The
                    // hook being executed is itself a member of the running copy, so that copy
                    // must be held by the caller of `Do`.
                    State::context->actions[0].reset();
                } else {
                    action->Init();
                }
                // Checked while the task's `Do` is still on the stack: the action has dropped the
                // copy, yet it must not be gone.
                EXPECT_FALSE(running.expired());
            };
            std::vector<std::unique_ptr<BaseActionData>> actions;
            if (durational) {
                auto action = ActionOn<DurationalTaskActionData>(0, 16);
                auto task = std::make_shared<HookedDurational>();
                task->hook = hook;
                action->task = task;
                actions.push_back(std::move(action));
            } else {
                auto action = ActionOn<InstantTaskActionData>(0, 16);
                action->update = true;
                auto task = std::make_shared<HookedInstant>();
                task->hook = hook;
                action->task = task;
                actions.push_back(std::move(action));
            }
            auto data = MachineWith(std::move(actions));
            Player player;
            RunMachine(player, *data, 4);
            ASSERT_TRUE(fired);
            // Whatever held the copy during the call must let go when the call returns, otherwise
            // dropped tasks would pile up.
            EXPECT_TRUE(running.expired());
            // The dropped copy finished its run on frame 2 (the durational shape runs twice on its
            // first frame: enter and update); a destroyed instance leaves the range's later frames
            // unrun, a replaced one runs on with its new copy.
            const std::string kind = durational ? "durational " : "instant ";
            Lines want;
            // The instant task runs on frames 0, 1 and 2, which makes 3. The durational one runs
            // twice on frame 0 and once on each of 1 and 2, which makes 4. The last of these is
            // the run that was interrupted by its own hook.
            for (int run = 1; run <= (durational ? 4 : 3); ++run) want.push_back(kind + std::to_string(run));
            // The new copy plays frames 3 and 4, and its own counter gives 1 and 2.
            if (!destroy) want.insert(want.end(), {kind + "1", kind + "2"});
            EXPECT_EQ(TakeJournal(), want);
        }
    }
}

struct LoadedUnit : LogicBehaviour {};
FRAY_REGISTER_TYPE(LoadedUnit, "TaskActionsTest.LoadedUnit", "");

TEST(LoadUnitActionData, PrespawnsAtLoadAndFreesAtUnload) {
    engine::PlayerLoop::Reset();
    testsupport::LogCapture log;
    LogicManager::Init();
    LogicManager::InitLogic(1);
    // The pool component is set up before the first `LoadData`, as loading is what fills the pool
    // with idle units.
    engine::Node::Create("Pool")->AddComponent<LogicPool>();
    engine::Node* templateNode = engine::Node::Create("Mine");
    templateNode->SetActive(false);
    auto* prefab = templateNode->AddComponent<LoadedUnit>();
    prefab->logicTransform = templateNode->AddComponent<LogicTransform>();

    struct Case {
        int count;
        bool withTemplate;
        int idle;
    };
    // Only a positive count together with a template fills the pool: 3 gives three idle units,
    // while 0, -1 and a missing template give none.
    for (const Case& c : {Case{3, true, 3}, Case{0, true, 0}, Case{-1, true, 0}, Case{3, false, 0}}) {
        SCOPED_TRACE(c.count);
        std::vector<std::unique_ptr<BaseActionData>> actions;
        auto load = ActionOn<LoadUnitActionData>(0, 0);
        // Without a template the source itself stays null, not a source that answers null. The
        // display text and the loading must both cope with that.
        if (c.withTemplate) load->unitPrefab = Constant<LogicBehaviour*>(prefab);
        load->preloadCount = Constant(c.count);
        EXPECT_TRUE(load->needLoad());
        EXPECT_EQ(load->displayInfo(),
                  c.withTemplate ? "Load Unit: " + load->unitPrefab->ToString() : "Load Unit: null");
        actions.push_back(std::move(load));
        auto data = MachineWith(std::move(actions));
        // The machine is built without a player and never reset, so no frame is played: the units
        // seen below come from loading alone.
        StateMachine machine(nullptr);
        machine.data = data.get();
        machine.LoadData();
        // The pool is asked for by the prefab even in the case without a template, which shows
        // that nothing was put there for it.
        EXPECT_EQ(LogicPoolExtension::GetPool(prefab).remain(), c.idle);
        machine.UnloadData();
        // Unloading takes the count back to 0, so the next case starts with an empty pool and its
        // number is not a sum.
        EXPECT_EQ(LogicPoolExtension::GetPool(prefab).remain(), 0);
    }
    // A count of zero or less and a missing template are accepted input: they load nothing and log
    // no error.
    EXPECT_TRUE(log.Errors().empty());
    engine::PlayerLoop::Reset();
}

}  // namespace
