/*
 * Steps whole state machines by hand and checks the order in which action hooks, transits and
 * callbacks run. The tests assemble data with MachineBuilder and typically start a StateMachine on
 * it and drive it with Update; tracing actions append their hook calls to the list behind Trace(),
 * and LogCapture gathers logged errors. That list is shared between tests, so a test clears it
 * around the part it measures. The later tests ask for a reload from inside a hook or handler and
 * check when the old states are cleared.
 */
#include "actionplayer/state_machine.h"

#include <gtest/gtest.h>

#include <functional>

#include "actionplayer/base_action.h"
#include "actionplayer/support/machine_fixture.h"
#include "engine/exception.h"

namespace {

using namespace aptest;

constexpr float kFrame = 1.0f / 32.0f;  // exact in binary: frame arithmetic below is exact

// A machine over built data, initialised and started in the data's default state.
struct Running {
    // Takes ownership of the data, while the machine gets only a raw pointer to it. Start already
    // walks frame 0 of the default state, so actions on that frame have run their hooks before the
    // first call to Update.
    explicit Running(std::unique_ptr<StateMachineData> d) : data(std::move(d)), machine(nullptr) {
        LoadAndInit(machine, data.get());
        machine.Start();
    }
    // Has to stand before machine: members are destroyed in reverse order, so the machine goes
    // first and its pointer into the data stays valid through its destructor.
    std::unique_ptr<StateMachineData> data;
    StateMachine machine;
};

// One scripted run and the trace it must leave. It holds a function that builds the data, not the
// data itself, because gtest copies its parameters and a unique_ptr cannot be copied.
struct TraceCase {
    const char* label;
    std::function<std::unique_ptr<StateMachineData>()> build;
    std::function<void(StateMachine&)> script;
    std::vector<std::string> trace;
    const char* finalState;  // nullptr: no current state
};

void PrintTo(const TraceCase& c, std::ostream* os) {
    *os << c.label;
}

class MachineTraces : public testing::TestWithParam<TraceCase> {};

TEST_P(MachineTraces, HookOrder) {
    const auto& c = GetParam();
    LogCapture log;
    Trace().clear();
    {
        // The inner scope destroys the machine before the log is checked, so an error logged
        // during its destruction fails the case too.
        Running run(c.build());
        c.script(run.machine);
        if (c.finalState) {
            ASSERT_NE(run.machine.currentState, nullptr);
            EXPECT_EQ(run.machine.currentState->stateName(), c.finalState);
        } else {
            EXPECT_EQ(run.machine.currentState, nullptr);
        }
        EXPECT_EQ(Trace(), c.trace);
        Trace().clear();
    }
    // front() is evaluated only when the check fails, which means the list has an entry; on
    // success gtest skips the streamed part.
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
}

// Ranges are half open: d covers frames 0 and 1 and exits on frame 2, while i fires on frame 1
// alone. Frame 1 is traced as "Update d", "Init i", "Enter i", so an instance is created only when
// its start frame is reached.
std::unique_ptr<StateMachineData> InstantAndDurational() {
    MachineBuilder b;
    StateData& a = b.AddState({"A", 3, 32, NextType::Stop});
    b.Durational(a, "d", 0, 2);
    b.Instant(a, "i", 1);
    return b.Build();
}

std::unique_ptr<StateMachineData> Endless() {
    MachineBuilder b;
    StateData& a = b.AddState({"A", 3, 32, NextType::Stop});
    // The range ends at 2, yet the expected trace has no exit on frame 2: this action lives until
    // its state ends. Its three updates come from frame 1, frame 2 and the closing step, where the
    // position past the end is walked as the last frame, 2, before the exit.
    b.AddAction(a, std::make_unique<TraceActionData>("e", 1, 2, false, true, true));
    return b.Build();
}

std::unique_ptr<StateMachineData> KeepShape() {
    MachineBuilder b;
    StateData& a = b.AddState({"A", 4, 32, NextType::Stop});
    b.Durational(a, "k", 1, 3, false);
    b.Durational(a, "tail", 2, 10, false);  // runs past the state's end: exited by the state's exit
    return b.Build();
}

// Transit records a request instead of switching, and the running Update carries it out: it exits
// held, enters B and runs b on B's frame 0. The range of held reaches to A's end, so its "Exit"
// can come only from leaving the state.
std::unique_ptr<StateMachineData> TransitInsideEnter() {
    MachineBuilder b;
    StateData& a = b.AddState({"A", 32, 32, NextType::LoopForever});
    StateData& s = b.AddState({"B", 32, 32, NextType::LoopForever});
    b.Instant(a, "go", 1).onHook = [](const std::string& hook, TraceAction& action) {
        if (hook == "Enter") action.stateMachine()->Transit("B");
    };
    b.Durational(a, "held", 0, 32, false);
    b.Instant(s, "b", 0);
    return b.Build();
}

std::unique_ptr<StateMachineData> StopAndForce() {
    MachineBuilder b;
    StateData& a = b.AddState({"A", 32, 32, NextType::LoopForever});
    StateData& s = b.AddState({"B", 32, 32, NextType::LoopForever});
    b.Durational(a, "d", 0, 32);
    b.Instant(s, "b", 0);
    return b.Build();
}

// Given three frames of time at once, A uses two and B is entered with one left. B runs frame 0 on
// entry and frame 1 from the leftover, which gives the two "Update b" entries, and is still short
// of its end at frame 2.
std::unique_ptr<StateMachineData> ChainToNext() {
    MachineBuilder b;
    StateData& a = b.AddState({"A", 2, 32, NextType::ToState, "B"});
    StateData& s = b.AddState({"B", 2, 32, NextType::Stop});
    b.Instant(a, "a", 0);
    b.Durational(s, "b", 0, 2);
    return b.Build();
}

std::unique_ptr<StateMachineData> Hooks() {
    MachineBuilder b;
    StateData& a = b.AddState({"A", 2, 32, NextType::Stop});
    // With stateHooks set, the instance is created when the state is entered, because StateEnter
    // needs an object to run on. That is why "Init late" and "StateEnter late" come from Start,
    // ahead of the action's own frame 1.
    b.Instant(a, "late", 1).stateHooks = true;
    return b.Build();
}

INSTANTIATE_TEST_SUITE_P(
    Machines, MachineTraces,
    testing::Values(
        TraceCase{"instant_and_durational",
                  InstantAndDurational,
                  [](StateMachine& m) {
                      m.Update(kFrame);      // frame 1
                      m.Update(kFrame);      // frame 2: d exits by its keyframe
                      m.Update(2 * kFrame);  // end of state, stop
                  },
                  {"Init d", "Enter d", "Update d", "Update d", "Init i", "Enter i", "Exit d"},
                  nullptr},
        TraceCase{"endless_action_exits_with_state",
                  Endless,
                  [](StateMachine& m) {
                      m.Update(kFrame);
                      m.Update(kFrame);
                      m.Update(2 * kFrame);
                  },
                  {"Init e", "Enter e", "Update e", "Update e", "Update e", "Exit e"},
                  nullptr},
        TraceCase{"keep_shape_and_range_past_end",
                  KeepShape,
                  [](StateMachine& m) {
                      // The fourth step reaches the end of the four-frame state and stops the
                      // machine; the fifth runs with no current state and must add nothing to the
                      // trace.
                      for (int i = 0; i < 5; ++i) m.Update(kFrame);
                  },
                  {"Init k", "Enter k", "Init tail", "Enter tail", "Exit k", "Exit tail"},
                  nullptr},
        TraceCase{"transit_inside_enter_is_taken_in_the_same_update",
                  TransitInsideEnter,
                  [](StateMachine& m) { m.Update(kFrame); },
                  {"Init held", "Enter held", "Init go", "Enter go", "Exit held", "Init b", "Enter b"},
                  "B"},
        TraceCase{"stop_then_forced_transit_runs_one_pass",
                  StopAndForce,
                  [](StateMachine& m) {
                      m.Update(kFrame);
                      m.Stop();
                      m.Update(kFrame);  // one more pass, then exit and stop
                      // ForceTransit switches immediately, so "Init b" and "Enter b" are due
                      // before the next Update. Unlike a deferred Transit it does not make the
                      // machine play again, so B is left after one step.
                      m.ForceTransit("B");
                      m.Update(kFrame);  // forced state runs once more, then stops again
                  },
                  {"Init d", "Enter d", "Update d", "Update d", "Update d", "Exit d", "Init b", "Enter b"},
                  nullptr},
        TraceCase{"to_state_chain_with_leftover",
                  ChainToNext,
                  [](StateMachine& m) { m.Update(3 * kFrame); },  // A ends after 2 frames, B gets 1
                  {"Init a", "Enter a", "Init b", "Enter b", "Update b", "Update b"},
                  "B"},
        TraceCase{"state_hooks_create_the_instance",
                  Hooks,
                  [](StateMachine& m) { m.Update(4 * kFrame); },
                  {"Init late", "StateEnter late", "Enter late", "StateExit late"},
                  nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

// The override makes a looping state last 0 s, so a positive delta could be spent on re-entering
// it without end. Each entry fires the action on frame 0, which makes the rounds countable through
// enters.
TEST(StateMachineLoop, ZeroLengthLoopIsCaughtAtIteratorMaxCount) {
    LogCapture log;
    MachineBuilder b("Z");
    StateData& z = b.AddState({"Zero", 30, 30, NextType::LoopForever});
    z.overrideDuration = FloatFn([] { return 0.0f; });
    auto& counter = b.Instant(z, "i", 0);
    int enters = 0;
    counter.onHook = [&](const std::string& hook, TraceAction&) { enters += hook == "Enter"; };
    Running run(b.Build());
    EXPECT_EQ(enters, 1);

    run.machine.Update(0.0f);  // a delta of 0 loops once
    EXPECT_EQ(enters, 2);
    EXPECT_TRUE(log.errors.empty());

    run.machine.Update(0.1f);
    // Each re-entry uses two of the iterator's steps, hence the halved limit: a limit of 100 would
    // add 50 entries to the 2 already counted. On reaching the limit the machine logs the loop and
    // stops playing.
    EXPECT_EQ(enters, 2 + StateMachine::ITERATOR_MAX_COUNT / 2);
    EXPECT_FALSE(run.machine.play);
    EXPECT_EQ(log.errors, (std::vector<std::string>{"Potential Dead Loop @Zero - Z"}));
    Trace().clear();
}

// The next state receives only what the finished one did not use. A lasts 2/32 s: a step of
// exactly that leaves 0, and B stays at its start, while a step of 0.0625 + 0.25 leaves 0.25 for
// B, although machine time grows by the full 0.3125.
TEST(StateMachineLoop, OvershootAdvancesTheNextStateByTheLeftoverOnly) {
    MachineBuilder b;
    b.AddState({"A", 2, 32, NextType::ToState, "B"});
    StateData& s = b.AddState({"B", 32, 32, NextType::Stop});
    float seen = -1;
    b.Durational(s, "probe", 0, 32).onHook = [&](const std::string& hook, TraceAction& action) {
        if (hook == "Update") seen = action.stateMachine()->deltaTime();
    };
    Running run(b.Build());
    run.machine.Update(2 * kFrame);  // ends exactly: B is entered and not advanced
    ASSERT_EQ(run.machine.currentState->stateName(), "B");
    EXPECT_EQ(run.machine.currentState->stateUnscaledTime(), 0.0f);

    MachineBuilder b2;
    b2.AddState({"A", 2, 32, NextType::ToState, "B"});
    StateData& s2 = b2.AddState({"B", 32, 32, NextType::Stop});
    b2.Durational(s2, "probe", 0, 32).onHook = [&](const std::string& hook, TraceAction& action) {
        if (hook == "Update") seen = action.stateMachine()->deltaTime();
    };
    Running run2(b2.Build());
    run2.machine.Update(2 * kFrame + 0.25f);
    EXPECT_EQ(run2.machine.currentState->stateUnscaledTime(), 0.25f);
    EXPECT_EQ(seen, 0.25f);
    EXPECT_EQ(run2.machine.stateMachineTime(), 2 * kFrame + 0.25f);
    Trace().clear();
}

// Records machine callbacks as text. The handlers keep this, so the object must not be moved or
// destroyed while the machine can still raise events. When built after Running, it misses the
// callbacks of Start.
struct Callbacks {
    explicit Callbacks(StateMachine& m) {
        m.onTransit.Add([this](State* a, State* b) { log.push_back("transit " + Name(a) + ">" + Name(b)); });
        m.onStateMachineStart.Add([this](State* s) { log.push_back("start " + Name(s)); });
        m.onStateMachineStop.Add([this](State* s) { log.push_back("stop " + Name(s)); });
    }
    static std::string Name(State* s) { return s ? s->stateName() : "none"; }
    std::vector<std::string> log;
};

std::unique_ptr<StateMachineData> ThreeStates() {
    MachineBuilder b;
    b.AddState({"A", 32, 32, NextType::LoopForever});
    b.AddState({"B", 32, 32, NextType::LoopForever});
    b.AddState({"C", 32, 32, NextType::LoopForever});
    return b.Build();
}

// Transit only stores its target, and a later call replaces an earlier one. B is therefore never
// entered, and a single callback reports the direct switch from A to C. The failed lookups return
// false and leave the request for C as it was.
TEST(StateMachineTransit, SecondRequestInOneUpdateWins) {
    Running run(ThreeStates());
    Callbacks calls(run.machine);
    EXPECT_TRUE(run.machine.Transit("B"));
    EXPECT_TRUE(run.machine.Transit("C"));
    EXPECT_FALSE(run.machine.Transit("missing"));
    EXPECT_FALSE(run.machine.Transit(""));
    run.machine.Update(kFrame);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"transit A>C"}));
    EXPECT_EQ(run.machine.currentState->stateName(), "C");
}

// A switch to the state that is already current raises onTransit but not onStateComplete. Leaving
// for another state calls the complete handlers once and then removes them, so a handler has to be
// added again for a later switch.
TEST(StateMachineTransit, TransitToSelfKeepsCompleteHandlers) {
    Running run(ThreeStates());
    Callbacks calls(run.machine);
    int completes = 0;
    run.machine.onStateComplete.Add([&](State*, State*) { ++completes; });
    run.machine.Transit("A");
    run.machine.Update(kFrame);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"transit A>A"}));
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(run.machine.onStateComplete.empty());
    run.machine.Transit("B");
    run.machine.Update(kFrame);
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(run.machine.onStateComplete.empty());
}

TEST(StateMachineTransit, CompleteHandlerRedirectsTheSwitch) {
    Running run(ThreeStates());
    // The handler is called before the switch is made, so this request replaces B with C within
    // the same Update. The null nextState shows that the request was used up.
    run.machine.onStateComplete.Add([&](State*, State*) { run.machine.Transit("C"); });
    run.machine.Transit("B");
    run.machine.Update(kFrame);
    EXPECT_EQ(run.machine.currentState->stateName(), "C");
    EXPECT_EQ(run.machine.nextState, nullptr);
}

TEST(StateMachineTransit, ForcedTransitFailuresAndStop) {
    LogCapture log;
    Running run(ThreeStates());
    Callbacks calls(run.machine);
    run.machine.ForceTransit("nowhere");
    EXPECT_EQ(run.machine.currentState->stateName(), "A");
    run.machine.ForceTransit(static_cast<State*>(nullptr));
    EXPECT_EQ(log.errors,
              (std::vector<std::string>{"state nowhere not exist - M", "Force Transit to None State - M"}));

    log.errors.clear();
    // This name is reserved for stopping, so nothing is logged; play drops at once and the next
    // Update leaves the machine without a state. The stop callback gets null, and no transit
    // callback is raised.
    run.machine.ForceTransit("(STOP)");
    EXPECT_TRUE(log.errors.empty());
    EXPECT_FALSE(run.machine.play);
    run.machine.Update(kFrame);
    EXPECT_EQ(run.machine.currentState, nullptr);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"stop none"}));

    // A deferred transit starts it again, without a start callback (the machine was started).
    run.machine.Transit("B");
    run.machine.Update(kFrame);
    EXPECT_TRUE(run.machine.play);
    EXPECT_EQ(run.machine.currentState->stateName(), "B");
}

TEST(StateMachineLifecycle, StartBeforeInitAndStartCallbacks) {
    LogCapture log;
    auto data = ThreeStates();
    StateMachine machine(nullptr);
    machine.data = data.get();
    machine.LoadData();
    machine.Start();
    EXPECT_EQ(log.errors, (std::vector<std::string>{"State Machine Not Intialized"}));
    EXPECT_EQ(machine.currentState, nullptr);

    machine.Init();
    Callbacks calls(machine);
    machine.Start();
    EXPECT_EQ(calls.log, (std::vector<std::string>{"transit none>A", "start A"}));

    // A machine begun by a deferred transit raises no start callback.
    machine.Init();
    // A second Init drops the current state and the started flag without telling a handler. The
    // later switch from no state to C is silent as well, which is why the log stays at its two
    // entries.
    EXPECT_EQ(machine.currentState, nullptr);
    EXPECT_FALSE(machine.started());
    machine.Transit("C");
    machine.Update(kFrame);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"transit none>A", "start A"}));
    EXPECT_EQ(machine.currentState->stateName(), "C");
}

// Machine time counts the 0.5 s spent paused, state time does not. After Resume a step of one
// frame lands on frame 1, so the paused time is not made up.
TEST(StateMachineLifecycle, PausedMachineKeepsStateTimeButCountsMachineTime) {
    Running run(ThreeStates());
    std::vector<bool> pauses;
    run.machine.onPause.Add([&](bool p) { pauses.push_back(p); });
    run.machine.Pause();
    run.machine.Update(0.5f);
    EXPECT_EQ(run.machine.stateMachineTime(), 0.5f);
    EXPECT_EQ(run.machine.currentState->stateTime(), 0.0f);
    run.machine.Resume();
    run.machine.Update(kFrame);
    EXPECT_EQ(run.machine.currentState->stateFrame(), 1);
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
}

TEST(StateMachineLookups, OutOfRangeAndForeignData) {
    LogCapture log;
    MachineBuilder b;
    StateData& a = b.AddState({"A"});
    auto& tagged = b.Instant(a, "t", 5);
    tagged.actionData.actionTag = "tag";
    Running run(b.Build());
    EXPECT_EQ(run.machine.GetAction(-1, 0), nullptr);
    EXPECT_EQ(run.machine.GetAction(1, 0), nullptr);
    EXPECT_EQ(run.machine.GetAction(0, 1), nullptr);
    EXPECT_EQ(run.machine.GetState(-1), nullptr);
    EXPECT_EQ(run.machine.GetState(""), nullptr);
    BaseAction* byTag = run.machine.GetAction("tag");
    ASSERT_NE(byTag, nullptr);
    EXPECT_EQ(byTag, run.machine.GetAction(&tagged));
    EXPECT_EQ(run.machine.GetActions("tag"), (std::vector<BaseAction*>{byTag}));

    auto enumerator = run.machine.EnumActions("tag");
    ASSERT_TRUE(enumerator.MoveNext());
    EXPECT_EQ(enumerator.Current(), byTag);
    EXPECT_FALSE(enumerator.MoveNext());
    EXPECT_THROW(enumerator.Reset(), engine::Exception);

    MachineBuilder other("Other");
    StateData& o = other.AddState({"O"});
    // Sits at state 0, slot 0, just as "t" does in the tested machine. A lookup by position alone
    // would return "t", so ownership of the data has to be checked.
    auto& foreign = other.Instant(o, "f", 0);
    auto otherData = other.Build();
    EXPECT_EQ(run.machine.GetAction(&foreign), nullptr);
    EXPECT_EQ(run.machine.GetAction(static_cast<const BaseActionData*>(nullptr)), nullptr);
    EXPECT_EQ(log.errors,
              (std::vector<std::string>{
                  "Action Data Other/O/#0 f (aptest.TraceActionData) Doesn't Belong To State Machine M",
                  "Action Data No Valid - M"}));
    Trace().clear();
}

}  // namespace

namespace {

using namespace aptest;

// A reload asked for from inside the machine's own walk: state A runs "held" on every frame,
// "trigger" reloads the machine from one of its hooks and "after" stands on the trigger's frame
// behind it. The reload waits until the call that walked the hook returns: the rest of that
// frame still runs on the old states, then the old state exits and fresh states are built.
struct ReloadCase {
    const char* label;
    const char* hook;  // the trigger's hook that reloads
    int triggerEnd;    // trigger occupies [1, triggerEnd)
    bool triggerUpdates;
    // Has to be the frame on which the chosen hook runs: 1 for Enter and Update, 2 for Exit, since
    // that trigger ends at 2. Only then does "after" show that the rest of the frame is still
    // walked.
    int afterFrame;
    int updates;  // frames stepped after the start
    std::vector<std::string> trace;
};

void PrintTo(const ReloadCase& c, std::ostream* os) {
    *os << c.label;
}

class ReloadFromAction : public testing::TestWithParam<ReloadCase> {};

TEST_P(ReloadFromAction, WaitsForTheWalkAndThenRebuilds) {
    const ReloadCase& c = GetParam();
    LogCapture log;
    Trace().clear();
    MachineBuilder b;
    StateData& a = b.AddState({"A", 32, 32, NextType::LoopForever});
    b.Durational(a, "held", 0, 32);
    // Still null while Running is constructed. No hook reads it that early, because the trigger
    // starts on frame 1 and Start walks only frame 0.
    StateMachine* machine = nullptr;
    int reloads = 0;
    auto& trigger = b.Durational(a, "trigger", 1, c.triggerEnd, c.triggerUpdates);
    trigger.onHook = [&](const std::string& hook, TraceAction&) {
        if (hook == c.hook && reloads++ == 0) machine->LoadData();
    };
    b.Instant(a, "after", c.afterFrame);
    Running run(b.Build());
    machine = &run.machine;
    // Expires when the old State object is destroyed. Comparing addresses could mislead, since the
    // rebuilt state may be placed where the old one was.
    const std::weak_ptr<const void> oldA = run.machine.states[0]->aliveToken();
    Trace().clear();
    for (int i = 0; i < c.updates; ++i) run.machine.Update(kFrame);

    EXPECT_EQ(Trace(), c.trace);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(run.machine.currentState, nullptr);
    EXPECT_FALSE(run.machine.initialized());
    ASSERT_EQ(run.machine.states.size(), 1u);
    EXPECT_TRUE(oldA.expired());

    // The rebuilt machine starts like a freshly loaded one.
    Trace().clear();
    run.machine.Init();
    run.machine.Start();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"Init held", "Enter held", "Update held"}));
    EXPECT_TRUE(log.errors.empty());
    Trace().clear();
}

// The entries after the trigger's chosen hook belong to the rest of the frame; the closing exits
// come from the reload leaving state A. The exit case closes with "Exit held" alone, because its
// trigger had already left on frame 2.
INSTANTIATE_TEST_SUITE_P(
    Hooks, ReloadFromAction,
    testing::Values(ReloadCase{"enter",
                               "Enter",
                               3,
                               false,
                               1,
                               1,
                               {"Update held", "Init trigger", "Enter trigger", "Init after", "Enter after",
                                "Exit held", "Exit trigger"}},
                    ReloadCase{"update",
                               "Update",
                               3,
                               true,
                               1,
                               1,
                               {"Update held", "Init trigger", "Enter trigger", "Update trigger",
                                "Init after", "Enter after", "Exit held", "Exit trigger"}},
                    ReloadCase{"exit",
                               "Exit",
                               2,
                               false,
                               2,
                               2,
                               {"Update held", "Init trigger", "Enter trigger", "Update held", "Exit trigger",
                                "Init after", "Enter after", "Exit held"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(StateMachineReentry, ReloadFromAHandlerWaitsForTheTransit) {
    LogCapture log;
    Running run(ThreeStates());
    std::vector<std::string> seen;
    run.machine.onTransit.Add([&](State* from, State* to) {
        seen.push_back(Callbacks::Name(from) + ">" + Callbacks::Name(to));
        // Limited to the first call: Start after the rebuild raises onTransit again with "none>A",
        // and a reload there would clear the state just entered.
        if (seen.size() == 1) run.machine.LoadData();
    });
    std::vector<std::string> entered;
    run.machine.onStateMachineStop.Add([&](State* s) { entered.push_back("stop " + Callbacks::Name(s)); });
    run.machine.Transit("B");
    run.machine.Update(kFrame);
    // The transit completed on the old states (B was current when the update returned); the
    // reload then cleared them.
    EXPECT_EQ(seen, (std::vector<std::string>{"A>B"}));
    EXPECT_EQ(run.machine.currentState, nullptr);
    EXPECT_TRUE(entered.empty());
    run.machine.Init();
    run.machine.Start();
    EXPECT_EQ(run.machine.currentState->stateName(), "A");
    EXPECT_EQ(seen, (std::vector<std::string>{"A>B", "none>A"}));
    EXPECT_TRUE(log.errors.empty());
}

// Update asks for the reload, and clearing A then runs Exit, which asks once more. The exit count
// of 1 shows that the nested request does not clear the same state again.
TEST(StateMachineReentry, ReloadAskedForAgainByItsOwnHooksRunsOnce) {
    MachineBuilder b;
    StateData& a = b.AddState({"A", 32, 32, NextType::LoopForever});
    StateMachine* machine = nullptr;
    int exits = 0;
    b.Durational(a, "held", 0, 32).onHook = [&](const std::string& hook, TraceAction&) {
        if (hook == "Exit") {
            ++exits;
            machine->LoadData();  // the exit of the reload's own clear
        }
        // The null test matters: Start walks frame 0 and runs this hook before machine is
        // assigned.
        if (hook == "Update" && machine) machine->LoadData();
    };
    Running run(b.Build());
    machine = &run.machine;
    run.machine.Update(kFrame);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(run.machine.currentState, nullptr);
    Trace().clear();
}

// Tag lookups create instances, so they run Init: one that reloads ends the enumeration instead
// of leaving it on freed states.
TEST(StateMachineReentry, TagEnumerationStopsWhenAnInitReloads) {
    MachineBuilder b;
    StateData& a = b.AddState({"A", 32, 32, NextType::LoopForever});
    StateMachine* machine = nullptr;
    // Frame 20 is never walked here, so Init can come only from the tag lookup, after machine has
    // been assigned.
    auto& first = b.Instant(a, "first", 20);
    first.actionData.actionTag = "t";
    first.onHook = [&](const std::string& hook, TraceAction&) {
        if (hook == "Init") machine->LoadData();
    };
    b.Instant(a, "second", 20).actionData.actionTag = "t";
    Running run(b.Build());
    machine = &run.machine;
    auto inState = run.machine.currentState->EnumActions("t");
    int steps = 0;
    while (inState.MoveNext()) ++steps;
    EXPECT_EQ(steps, 1);  // "second" (registered last) came first; "first" then reloaded
    EXPECT_EQ(run.machine.currentState, nullptr);
    Trace().clear();
}

}  // namespace
