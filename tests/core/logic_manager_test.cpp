/*
 * Pins down the order in which LogicManager calls behaviour hooks, and what a tick does when a
 * hook throws, terminates the logic or destroys something mid-pass. Each table case builds
 * behaviours on the fixture, ticks a set number of times and compares one shared trace, to which
 * hooks and coroutines append. Within a tick the order is physics precall, starts, updates,
 * coroutine steps, physics step, late updates, removals, and then the advance of time. The single
 * tests after the table cover time, logging, override flags, authoring data and more than one
 * manager.
 */
#include "core/logic_manager.h"

#include <gtest/gtest.h>

#include <ostream>

#include "core/logic_time.h"
#include "core/support/logic_fixture.h"
#include "engine/exception.h"

namespace {

using testsupport::LateOnlyLogic;
using testsupport::MasterLogic;
using testsupport::Trace;
using testsupport::TraceLogic;

// Appends its name once per resume and never finishes by itself, so a trace shows exactly how
// often the scheduler stepped it. StartLogicCoroutine runs the first step at once, hence one entry
// before any tick. The name is taken by value so that it lives in the coroutine frame, but the
// trace is a raw pointer and must outlive the coroutine.
LogicRoutine Recorder(Trace* trace, std::string name) {
    for (;;) {
        trace->push_back(name);
        co_yield nullptr;
    }
}

// The setup lambdas in the table are not members of the fixture, so Make and trace have to be made
// public here before they can use them.
class TickTrace : public testsupport::LogicFixture {
public:
    using LogicFixture::Make;
    using LogicFixture::trace;
};

struct TraceCase {
    const char* name;
    int ticks;
    std::function<void(TickTrace&)> setup;
    // Holds the whole trace, including what setup itself causes: a behaviour woken in setup puts
    // its awake entry before the first "tick".
    Trace expected;
};

const TraceCase kTraceCases[] = {
    {"WakeBetweenTicks",
     2,
     [](TickTrace& t) { LogicBehaviour::LogicWakeup(t.Make("A")); },
     {"A.awake", "tick", "A.start", "A.update", "A.late", "tick", "A.update", "A.late"}},
    {"WakeInsideStart",
     2,
     [](TickTrace& t) {
         auto* a = t.Make("A");
         auto* b = t.Make("B");
         // B's awake runs inside the LogicWakeup call, in the middle of A's start. B is too late
         // for the passes of this tick, though: its start and first update both come in tick 2.
         a->onStart = [b] { LogicBehaviour::LogicWakeup(b); };
         LogicBehaviour::LogicWakeup(a);
     },
     {"A.awake", "tick", "A.start", "B.awake", "A.update", "A.late",  //
      "tick", "B.start", "A.update", "B.update", "A.late", "B.late"}},
    {"WakeInsideUpdateStartsCoroutineInAwake",
     2,
     [](TickTrace& t) {
         auto* a = t.Make("A");
         auto* b = t.Make("B");
         // The lambda copies this flag and is mutable, so the state that changes is the copy kept
         // inside the stored hook, not this local.
         bool once = false;
         a->onUpdate = [b, once]() mutable {
             if (!once) LogicBehaviour::LogicWakeup(b);
             once = true;
         };
         // B.co is expected twice in tick 1: once when StartLogicCoroutine runs the first step
         // inside awake, and once in the coroutine pass after the updates. Coroutines therefore do
         // not wait for their owner's start, which comes in tick 2.
         b->onAwake = [b, &t] { b->StartLogicCoroutine(Recorder(&t.trace, "B.co")); };
         LogicBehaviour::LogicWakeup(a);
     },
     {"A.awake", "tick", "A.start", "A.update", "B.awake", "B.co", "B.co", "A.late",  //
      "tick", "B.start", "A.update", "B.update", "B.co", "A.late", "B.late"}},
    {"SelfDestroyInUpdate",
     2,
     [](TickTrace& t) {
         auto* a = t.Make("A");
         // LogicDestroy is a request. A still gets its late update in this tick, and
         // OnLogicDestroy follows in the remove pass, so tick 2 has nothing to run.
         a->onUpdate = [a] { LogicBehaviour::LogicDestroy(a); };
         LogicBehaviour::LogicWakeup(a);
     },
     {"A.awake", "tick", "A.start", "A.update", "A.late", "A.destroy", "tick"}},
    {"DoubleDestroyGivesOneDestroy",
     1,
     [](TickTrace& t) {
         auto* a = t.Make("A");
         a->onUpdate = [a] {
             LogicBehaviour::LogicDestroy(a);
             LogicBehaviour::LogicDestroy(a);
         };
         LogicBehaviour::LogicWakeup(a);
     },
     {"A.awake", "tick", "A.start", "A.update", "A.late", "A.destroy"}},
    {"DestroyFromOnLogicDestroyWaitsForNextTick",
     2,
     [](TickTrace& t) {
         auto* a = t.Make("A");
         auto* b = t.Make("B");
         a->onUpdate = [a] { LogicBehaviour::LogicDestroy(a); };
         // The request for B is made while the remove pass is running and is held over. B gets a
         // full update and late update in tick 2 before its destroy.
         a->onDestroy = [b] { LogicBehaviour::LogicDestroy(b); };
         LogicBehaviour::LogicWakeup(a);
         LogicBehaviour::LogicWakeup(b);
     },
     {"A.awake", "B.awake", "tick", "A.start", "B.start", "A.update", "B.update", "A.late", "B.late",
      "A.destroy", "tick", "B.update", "B.late", "B.destroy"}},
    {"MasterWithDisabledSubLogic",
     2,
     [](TickTrace& t) {
         auto* m = t.Make<MasterLogic>("M");
         auto* s1 = t.Make("S1");
         auto* s2 = t.Make("S2");
         auto* s3 = t.Make("S3");
         // Waking the master wakes its sub logics in the order they were added, but skips one
         // whose initLogicEnable is false, so S2 leaves no entry at all.
         s2->set_initLogicEnable(false);
         for (auto* s : {s1, s2, s3}) m->AddSub(s);
         // Destroying the master takes its woken sub logics with it: S1 and S3 are destroyed right
         // after M without a request of their own.
         m->onUpdate = [m] { LogicBehaviour::LogicDestroy(m); };
         LogicBehaviour::LogicWakeup(m);
     },
     {"M.awake", "S1.awake", "S3.awake", "tick", "M.start", "S1.start", "S3.start", "M.update", "S1.update",
      "S3.update", "M.late", "S1.late", "S3.late", "M.destroy", "S1.destroy", "S3.destroy", "tick"}},
    {"ThrowingHookIsLoggedAndThePassGoesOn",
     1,
     [](TickTrace& t) {
         auto* a = t.Make("A");
         // A.update is still in the trace because the entry is written before the hook body runs.
         // The throw costs A nothing else: its late update comes as usual.
         a->onUpdate = [] { throw engine::InvalidOperationException("hook failed"); };
         LogicBehaviour::LogicWakeup(a);
         LogicBehaviour::LogicWakeup(t.Make("B"));
     },
     {"A.awake", "B.awake", "tick", "A.start", "B.start", "A.update", "B.update", "A.late", "B.late"}},
    {"RemovedAndWokenAgainIsVisitedOncePerPass",
     2,
     [](TickTrace& t) {
         auto* b = t.Make("B");
         auto* a = t.Make("A");
         auto* c = t.Make("C");
         // B leaves in the remove pass of tick 1 and C's OnLogicDestroy, later in that pass, wakes
         // it again: in tick 2 it must be visited once, after its LogicStart.
         b->onUpdate = [b, c] {
             // The frame count is still 0 during the first tick, since it advances after the
             // remove pass. This limits the two destroy requests to tick 1.
             if (LogicTime::logicFrame() != 0) return;
             LogicBehaviour::LogicDestroy(b);
             LogicBehaviour::LogicDestroy(c);
         };
         c->onDestroy = [b] { LogicBehaviour::LogicWakeup(b); };
         // Wake order is B, A, C, but tick 2 updates A before B: waking B again puts it at the end
         // of the list instead of back in its old place.
         for (auto* x : {b, a, c}) LogicBehaviour::LogicWakeup(x);
     },
     {"B.awake",  "A.awake",  "C.awake",  "tick",     "B.start", "A.start",   "C.start",   "B.update",
      "A.update", "C.update", "B.late",   "A.late",   "C.late",  "B.destroy", "C.destroy", "B.awake",  //
      "tick",     "B.start",  "A.update", "B.update", "A.late",  "B.late"}},
    // Re-entrancy: a hook that terminates the tick or replaces the manager while a pass runs.
    {"TerminateInsideUpdateStopsThePass",
     2,
     [](TickTrace& t) {
         auto* a = t.Make("A");
         // Termination takes effect inside the hook: A and B are destroyed on the spot, B's update
         // is skipped, and no late pass follows. C was never woken, yet its coroutine is dropped
         // too, so C.co shows just the step made in setup.
         a->onUpdate = [] { LogicManager::TerminateLogic(); };
         LogicBehaviour::LogicWakeup(a);
         LogicBehaviour::LogicWakeup(t.Make("B"));
         t.Make("C")->StartLogicCoroutine(Recorder(&t.trace, "C.co"));
     },
     {"A.awake", "B.awake", "C.co", "tick", "A.start", "B.start", "A.update", "A.destroy", "B.destroy",
      "tick"}},
    {"TerminateInsideStart",
     2,
     [](TickTrace& t) {
         auto* a = t.Make("A");
         // B was woken but has not started when the termination comes. It still receives
         // OnLogicDestroy, without a LogicStart before it.
         a->onStart = [] { LogicManager::TerminateLogic(); };
         LogicBehaviour::LogicWakeup(a);
         LogicBehaviour::LogicWakeup(t.Make("B"));
     },
     {"A.awake", "B.awake", "tick", "A.start", "A.destroy", "B.destroy", "tick"}},
    {"TerminateInsideACoroutineStep",
     2,
     [](TickTrace& t) {
         auto* a = t.Make("A");
         auto* b = t.Make("B");
         LogicBehaviour::LogicWakeup(a);
         LogicBehaviour::LogicWakeup(b);
         // The trace is passed as a parameter, not captured. The lambda object dies at the end of
         // this statement while the coroutine lives on, so a capture would dangle, whereas
         // parameters are copied into the coroutine frame.
         a->StartLogicCoroutine([](Trace* trace) -> LogicRoutine {
             // Uses up the step that StartLogicCoroutine runs at once. Without it the termination
             // would happen during setup instead of in the coroutine pass of tick 1.
             co_yield nullptr;
             trace->push_back("A.co");
             LogicManager::TerminateLogic();
             co_yield nullptr;
         }(&t.trace));
         b->StartLogicCoroutine(Recorder(&t.trace, "B.co"));
         // This also drops the two awake entries, so the expected trace begins at "tick". B.co
         // must not appear after that, because A's coroutine steps first and ends the pass.
         t.trace.clear();  // B.co's first step
     },
     {"tick", "A.start", "B.start", "A.update", "B.update", "A.co", "A.destroy", "B.destroy", "tick"}},
    {"TerminateInsideLateUpdateAfterWakingAnother",
     2,
     [](TickTrace& t) {
         auto* a = t.Make("A");
         auto* b = t.Make("B");
         auto* c = t.Make("C");
         // C goes through two lives here: awake and destroy inside the old lists, then awake again
         // in the new ones. Tick 2 runs C alone, and B.late is missing because the late pass
         // stopped at A.
         a->onLate = [c] {
             LogicBehaviour::LogicWakeup(c);  // woken before the termination: destroyed with it
             LogicManager::TerminateLogic();
             LogicBehaviour::LogicWakeup(c);  // woken after it: joins the new lists
         };
         LogicBehaviour::LogicWakeup(a);
         LogicBehaviour::LogicWakeup(b);
     },
     {"A.awake", "B.awake", "tick", "A.start", "B.start", "A.update", "B.update", "A.late", "C.awake",
      "A.destroy", "B.destroy", "C.destroy", "C.awake", "tick", "C.start", "C.update", "C.late"}},
    {"TerminateFromOnLogicDestroyDestroysTheLeavingBehaviourOnce",
     1,
     [](TickTrace& t) {
         auto* a = t.Make("A");
         a->onUpdate = [a] { LogicBehaviour::LogicDestroy(a); };
         // A is halfway through its removal when everything is terminated. It must not be
         // destroyed a second time, while B, which asked for nothing, is destroyed by the
         // termination.
         a->onDestroy = [] { LogicManager::TerminateLogic(); };
         LogicBehaviour::LogicWakeup(a);
         LogicBehaviour::LogicWakeup(t.Make("B"));
     },
     {"A.awake", "B.awake", "tick", "A.start", "B.start", "A.update", "B.update", "A.late", "B.late",
      "A.destroy", "B.destroy"}},
    {"NewManagerInsideUpdateLeavesTheRunningPassAlone",
     2,
     [](TickTrace& t) {
         auto* a = t.Make("A");
         bool once = true;
         // Adding a second LogicManager in mid-pass must neither cut short the pass nor take A and
         // B away: B still updates in tick 1, and both run again in tick 2.
         a->onUpdate = [once]() mutable {
             if (once) engine::Node::Create("Other")->AddComponent<LogicManager>();
             once = false;
         };
         LogicBehaviour::LogicWakeup(a);
         LogicBehaviour::LogicWakeup(t.Make("B"));
     },
     {"A.awake", "B.awake", "tick", "A.start", "B.start", "A.update", "B.update", "A.late", "B.late",  //
      "tick", "A.update", "B.update", "A.late", "B.late"}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TraceCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const TraceCase& c, std::ostream* os) {
    *os << c.name;
}

class TickTraceTest : public TickTrace, public ::testing::WithParamInterface<TraceCase> {};

// The fixture's Tick() writes "tick" to the trace before the hooks run. Tests that call
// manager->Tick() directly get no such entry.
TEST_P(TickTraceTest, HooksRunInPassOrder) {
    const TraceCase& c = GetParam();
    c.setup(*this);
    for (int i = 0; i < c.ticks; ++i) Tick();
    EXPECT_EQ(trace, c.expected);
}

// The case name becomes part of the test name, so it has to be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TickTraceTest, ::testing::ValuesIn(kTraceCases),
                         [](const auto& info) { return std::string(info.param.name); });

class LogicManagerTest : public testsupport::LogicFixture {};

TEST_F(LogicManagerTest, ThrowingHookIsWrittenToTheEngineLog) {
    auto* a = Make("A");
    a->onUpdate = [] { throw engine::InvalidOperationException("hook failed"); };
    LogicBehaviour::LogicWakeup(a);
    Tick();
    ASSERT_EQ(log.Texts(engine::LogType::Exception).size(), 1u);
    EXPECT_NE(log.Texts(engine::LogType::Exception)[0].find("hook failed"), std::string::npos);
    // The tick ran to its end in spite of the throw, so the frame count advanced.
    EXPECT_EQ(LogicTime::logicFrame(), 1);
}

TEST_F(LogicManagerTest, AFailureOfAnyKindInAHookIsContainedAndThePassGoesOn) {
    auto* a = Make("A");
    auto* b = Make("B");
    // The two throws take different routes to the log. The std::out_of_range becomes one Exception
    // entry, while the int carries no message and ends up as an error with a fixed text.
    a->onUpdate = [] { throw std::out_of_range("list index"); };
    b->onUpdate = [] { throw 7; };
    LogicBehaviour::LogicWakeup(a);
    LogicBehaviour::LogicWakeup(b);
    trace.clear();
    Tick();
    EXPECT_EQ(trace,
              (testsupport::Trace{"tick", "A.start", "B.start", "A.update", "B.update", "A.late", "B.late"}));
    EXPECT_EQ(log.Texts(engine::LogType::Exception).size(), 1u);
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Unknown exception in a logic hook"}));
    EXPECT_EQ(LogicTime::logicFrame(), 1);
}

TEST_F(LogicManagerTest, ThrowingCoroutineEndsTheTickWithoutAdvancingTime) {
    auto* a = Make("A");
    // Unlike a throwing hook, a throwing coroutine step is not contained: the exception leaves
    // Tick(). The first yield keeps the throw out of StartLogicCoroutine and moves it to the
    // coroutine pass.
    a->StartLogicCoroutine([](Trace*) -> LogicRoutine {
        co_yield nullptr;
        throw engine::InvalidOperationException("step failed");
    }(&trace));
    bool stepped = false;
    LogicManager::OnPhysicsStep.Add(Delegate<void(float)>::From(this, [&](float) { stepped = true; }));
    LogicBehaviour::LogicWakeup(a);
    EXPECT_THROW(manager->Tick(), engine::InvalidOperationException);
    // The events are static and outlive the test, while the handler refers to a local variable. It
    // has to be removed before the test returns, or a later tick would call into a dead stack
    // frame.
    LogicManager::OnPhysicsStep.Clear();
    EXPECT_FALSE(stepped);
    EXPECT_EQ(trace, (Trace{"A.awake", "A.start", "A.update"}));  // no late update
    // Time advances at the very end of a tick, so a tick left early by an exception keeps frame 0
    // and time 0.
    EXPECT_EQ(LogicTime::logicFrame(), 0);
    EXPECT_EQ(LogicTime::logicTime(), 0.0f);
}

TEST_F(LogicManagerTest, ThrowingPhysicsHandlerIsNotGuarded) {
    LogicManager::OnPhysicsPrecall.Add(
        Delegate<void()>::From(this, [] { throw engine::InvalidOperationException("precall"); }));
    // The precall event comes before the start pass, so the exception leaves Tick() before any
    // hook has run, and the frame count stays at 0.
    EXPECT_THROW(manager->Tick(), engine::InvalidOperationException);
    LogicManager::OnPhysicsPrecall.Clear();
    EXPECT_EQ(LogicTime::logicFrame(), 0);
}

TEST_F(LogicManagerTest, PausedTickChangesNothingButSyncUpdateStillComes) {
    int precalls = 0, steps = 0, syncs = 0;
    LogicManager::OnPhysicsPrecall.Add(Delegate<void()>::From(this, [&] { ++precalls; }));
    LogicManager::OnPhysicsStep.Add(Delegate<void(float)>::From(this, [&](float) { ++steps; }));
    LogicManager::OnSyncUpdate.Add(Delegate<void()>::From(this, [&] { ++syncs; }));
    manager->Tick();
    const float time = LogicTime::logicTime();
    const float delta = LogicTime::logicDeltaTime();
    manager->paused = true;
    // Set during the pause to show that a paused tick does not take it up: logicDeltaTime must
    // still equal the value read before.
    manager->set_logicTimeScale(2.0f);
    manager->Tick();
    engine::PlayerLoop::RunFrame(1.0f / 30.0f);
    EXPECT_EQ(LogicTime::logicTime(), time);
    EXPECT_EQ(LogicTime::logicDeltaTime(), delta);
    EXPECT_EQ(LogicTime::logicFrame(), 1);
    // Two direct ticks and one engine frame give a single precall and a single physics step, both
    // from the tick made before the pause.
    EXPECT_EQ(precalls, 1);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(syncs, 1);
    LogicManager::OnPhysicsPrecall.Clear();
    LogicManager::OnPhysicsStep.Clear();
    LogicManager::OnSyncUpdate.Clear();
}

TEST_F(LogicManagerTest, PhysicsEventsFramePassesAndReceiveTheScaledDelta) {
    auto* a = Make("A");
    LogicBehaviour::LogicWakeup(a);
    float stepDelta = 0.0f;
    LogicManager::OnPhysicsPrecall.Add(Delegate<void()>::From(this, [&] { trace.push_back("precall"); }));
    LogicManager::OnPhysicsStep.Add(Delegate<void(float)>::From(this, [&](float dt) {
        trace.push_back("step");
        stepDelta = dt;
    }));
    // With a scale of 0.5 the handler must receive 0.5 * 1/30, about 0.0167 s. The comparison is
    // exact, so the expected value is built from the same float product.
    manager->set_logicTimeScale(0.5f);
    manager->Tick();
    LogicManager::OnPhysicsPrecall.Clear();
    LogicManager::OnPhysicsStep.Clear();
    EXPECT_EQ(trace, (Trace{"A.awake", "precall", "A.start", "A.update", "step", "A.late"}));
    EXPECT_EQ(stepDelta, 0.5f * (1.0f / 30.0f));
}

TEST_F(LogicManagerTest, TimeAdvancesAfterTheRemovePass) {
    auto* a = Make("A");
    float seenTime = -1.0f, seenNext = -1.0f;
    int seenFrame = -1;
    // Samples the clock from inside the remove pass. The last sample is taken in the third tick,
    // after two completed ones: frame 2, time 2/30 and next time 3/30. Frame 3 is visible once
    // that tick has returned.
    a->onDestroy = [&] {
        seenTime = LogicTime::logicTime();
        seenNext = LogicTime::logicTimeNext();
        seenFrame = LogicTime::logicFrame();
    };
    a->onUpdate = [a] { LogicBehaviour::LogicDestroy(a); };
    LogicBehaviour::LogicWakeup(a);
    manager->Tick();
    manager->Tick();
    a->onUpdate = nullptr;
    LogicBehaviour::LogicWakeup(a);
    a->onUpdate = [a] { LogicBehaviour::LogicDestroy(a); };
    manager->Tick();
    const float step = 1.0f / 30.0f;
    EXPECT_EQ(seenFrame, 2);
    // Written as repeated additions because the clock accumulates step by step. A product such as
    // 3 * step may round differently and fail the exact comparison.
    EXPECT_EQ(seenTime, step + step);
    EXPECT_EQ(seenNext, step + step + step);
    EXPECT_EQ(LogicTime::logicFrame(), 3);
}

// The needStart, needUpdate and needLateUpdate flags tell whether the concrete class overrides the
// hook, so a behaviour joins just the passes it has code for. An override counts wherever it sits
// between LogicBehaviour and the concrete class.
TEST_F(LogicManagerTest, OverrideFlagsFollowTheConcreteClass) {
    struct Plain : LogicBehaviour {};
    struct UpdateOnly : LogicBehaviour {
        void LogicUpdate() override {}
    };
    struct Derived : UpdateOnly {};  // overridden by a class in between
    struct Interface {
        virtual ~Interface() = default;
        virtual void Other() {}
    };
    // With Interface first, the LogicBehaviour part does not lie at the start of the object. The
    // detection must still find the LogicStart override through a LogicBehaviour pointer.
    struct SecondBase : Interface, LogicBehaviour {  // LogicBehaviour is not the primary base
        void LogicStart() override {}
    };
    engine::Node* node = engine::Node::Create("types");
    struct Case {
        LogicBehaviour* b;
        bool start, update, late;
    };
    const Case cases[] = {
        {node->AddComponent<Plain>(), false, false, false},
        {node->AddComponent<UpdateOnly>(), false, true, false},
        {node->AddComponent<Derived>(), false, true, false},
        {node->AddComponent<SecondBase>(), true, false, false},
        {node->AddComponent<LateOnlyLogic>(), false, false, true},
        {node->AddComponent<TraceLogic>(), true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::TypeRegistry::NameOf(*c.b));
        EXPECT_EQ(c.b->needStart(), c.start);
        EXPECT_EQ(c.b->needUpdate(), c.update);
        EXPECT_EQ(c.b->needLateUpdate(), c.late);
    }
}

TEST_F(LogicManagerTest, LateOnlyAndPlainBehavioursJoinOnlyTheirLists) {
    struct Plain : LogicBehaviour {};
    auto* late = Make<LateOnlyLogic>("L");
    auto* plain = engine::Node::Create("P")->AddComponent<Plain>();
    auto* a = Make("A");
    // The element type is spelled out because the three pointers have different types, and a plain
    // braced list could not deduce a common one.
    for (LogicBehaviour* b : std::initializer_list<LogicBehaviour*>{late, plain, a})
        LogicBehaviour::LogicWakeup(b);
    Tick();
    Tick();
    EXPECT_EQ(trace, (Trace{"L.awake", "A.awake", "tick", "A.start", "A.update", "L.late", "A.late", "tick",
                            "A.update", "L.late", "A.late"}));
    // Plain overrides no hook and so joins no pass, yet it counts as registered once woken.
    EXPECT_TRUE(plain->logicEnable());
}

TEST_F(LogicManagerTest, EngineDestroyedBehaviourIsDroppedFromThePasses) {
    auto* a = Make("A");
    auto* b = Make("B");
    LogicBehaviour::LogicWakeup(a);
    LogicBehaviour::LogicWakeup(b);
    Tick();
    // The Ref turns false when B is gone. The hook runs again in tick 3, where a raw pointer would
    // lead to a second destruction of a dead object.
    a->onUpdate = [ref = engine::Ref<TraceLogic>(b)] {
        if (ref) engine::Object::DestroyImmediate(&ref->node());
    };
    Tick();
    Tick();
    // B vanishes without a B.destroy entry: destruction by the engine in mid-pass is not a logic
    // destroy. Its update in the same tick is skipped as well.
    EXPECT_EQ(trace, (Trace{"A.awake", "B.awake", "tick", "A.start", "B.start", "A.update", "B.update",
                            "A.late", "B.late", "tick", "A.update", "A.late", "tick", "A.update", "A.late"}));
}

TEST_F(LogicManagerTest, WakeAndDestroyIgnoreNullAndRepeatedCalls) {
    LogicBehaviour::LogicWakeup(nullptr);
    LogicBehaviour::LogicDestroy(nullptr);
    auto* a = Make("A");
    LogicBehaviour::LogicDestroy(a);  // not registered: ignored
    LogicBehaviour::LogicWakeup(a);
    LogicBehaviour::LogicWakeup(a);  // registered: ignored
    EXPECT_TRUE(a->logicEnable());
    Tick();
    EXPECT_EQ(trace, (Trace{"A.awake", "tick", "A.start", "A.update", "A.late"}));
}

TEST_F(LogicManagerTest, InitLogicWakesTheSceneBehavioursCollectedAtCreation) {
    // Leaves no manager instance, so the three behaviours are in the scene before Init creates the
    // manager that collects them.
    engine::PlayerLoop::Reset();
    auto* a = Make("A");
    auto* b = Make("B");
    auto* c = Make("C");
    b->set_initLogicEnable(false);
    LogicManager::Init();
    manager = LogicManager::instance();
    // Init creates the manager without starting the logic. Until InitLogic the step length is 0
    // and nothing has been woken.
    EXPECT_FALSE(LogicManager::logicInitialized());
    EXPECT_EQ(LogicTime::logicDeltaTime(), 0.0f);
    LogicManager::InitLogic(7);
    EXPECT_TRUE(LogicManager::logicInitialized());
    EXPECT_EQ(LogicTime::logicDeltaTime(), 1.0f / 60.0f);
    EXPECT_EQ(trace, (Trace{"A.awake", "C.awake"}));
    EXPECT_TRUE(a->logicEnable());
    EXPECT_FALSE(b->logicEnable());
    EXPECT_TRUE(c->logicEnable());
    // The argument of InitLogic seeds the generator: a fresh generator with seed 7 must give the
    // same first number.
    EXPECT_EQ(manager->random().Next(), LogicRandomGenerator(7).Next());
}

TEST_F(LogicManagerTest, StaticOperationsWithoutAnInstanceDoNothing) {
    engine::PlayerLoop::Reset();
    EXPECT_EQ(LogicManager::instance(), nullptr);
    LogicManager::InitLogic(1);
    LogicManager::TickLogic();
    LogicManager::TerminateLogic();
    EXPECT_FALSE(LogicManager::logicInitialized());
    EXPECT_EQ(LogicTime::logicFrame(), 0);
}

TEST_F(LogicManagerTest, CompensiteTimeShowsOneStepBehindPlusTheElapsedPart) {
    manager->Tick();
    manager->Tick();
    manager->SetCompensiteUpdateTime(0.0f);
    // Two ticks of 1/30 bring logicTime to 2/30. With no compensation the shown time is one step
    // behind it, at 1/30.
    EXPECT_EQ(LogicTime::updateTime(), LogicTime::logicTime() - LogicTime::logicDeltaTime());
    const float before = LogicTime::updateTime();
    manager->set_logicTimeScale(2.0f);
    manager->SetCompensiteUpdateTime(0.01f);
    // The compensation is scaled by the time scale: 0.01 * 2 = 0.02.
    EXPECT_EQ(LogicTime::compensiteTime(), 0.02f);
    EXPECT_EQ(LogicTime::updateTime(), LogicTime::logicTime() + 0.02f - LogicTime::logicDeltaTime());
    // The delta is measured against the shown time left by the previous SetCompensiteUpdateTime
    // call, so each call moves the reference for the next.
    EXPECT_EQ(LogicTime::deltaUpdateTime(), LogicTime::updateTime() - before);
}

TEST_F(LogicManagerTest, StreamRemainderPlacesTheFrameBetweenTheLastTwoStepStates) {
    // The physics layer labels each state with the logicTime its step reads; the frame stream
    // passes its carried remainder in [-step, 0]. The rendered frame must then fall between the
    // last two states: 0 on the newest, -step on the one before.
    std::vector<float> stepTimes;
    LogicManager::OnPhysicsStep.Add(
        Delegate<void(float)>::From(&stepTimes, [&](float) { stepTimes.push_back(LogicTime::logicTime()); }));
    for (int i = 0; i < 3; ++i) manager->Tick();
    LogicManager::OnPhysicsStep.Clear();
    const float previous = stepTimes[stepTimes.size() - 2];
    const float newest = stepTimes.back();
    const float step = manager->logicDeltaTime();
    // The three steps read logicTime 0, 1/30 and 2/30, and the clock then stands at 3/30.
    // Remainder 0 shows 3/30 - 1/30 = 2/30, the newest state, so position 1. Remainder -step shows
    // 1/30, the state before, so position 0. Half a step lands at 0.5.
    const struct { float remainder, position; } cases[] = {{0.0f, 1.0f}, {-0.5f * step, 0.5f}, {-step, 0.0f}};
    for (const auto& c : cases) {
        manager->SetCompensiteUpdateTime(c.remainder);
        const float position = (LogicTime::updateTime() - previous) / (newest - previous);
        EXPECT_NEAR(position, c.position, 1e-4f) << "remainder " << c.remainder;
    }
}

TEST_F(LogicManagerTest, TerminateDestroysEveryRegisteredBehaviourAndClearsItsHandles) {
    auto* a = Make("A");
    auto* b = Make("B");
    LogicBehaviour::LogicWakeup(a);
    LogicBehaviour::LogicWakeup(b);
    a->StartLogicCoroutine(Recorder(&trace, "A.co"));
    Tick();
    trace.clear();
    // Destroying the manager's node has the effect of a termination: each registered behaviour
    // gets OnLogicDestroy and loses its registration. A's coroutine ends as well, which is why
    // A.co is missing from the trace of the new manager's tick.
    engine::Object::DestroyImmediate(&manager->node());
    EXPECT_EQ(trace, (Trace{"A.destroy", "B.destroy"}));
    EXPECT_FALSE(a->logicEnable());
    // A new manager collects the same scene behaviours and takes them afresh.
    trace.clear();
    LogicManager::Init();
    LogicManager::InitLogic(1);
    LogicManager::TickLogic();
    EXPECT_EQ(trace, (Trace{"A.awake", "B.awake", "A.start", "B.start", "A.update", "B.update", "A.late",
                            "B.late"}));
}

TEST_F(LogicManagerTest, AuthoringStepCollectsSubLogicsOfAMaster) {
    auto* m = Make<MasterLogic>("M");
    auto* same = m->node().AddComponent<TraceLogic>();
    auto* child = Make("C", &m->node());
    auto* nested = Make<MasterLogic>("N", &m->node());
    auto* hidden = Make("H", &m->node());
    // An inactive node keeps its behaviour out of the master's list. A disabled component on an
    // active node, like D below, is still collected.
    hidden->node().SetActive(false);
    auto* disabled = Make("D", &m->node());
    disabled->set_enabled(false);
    for (LogicBehaviour* b : std::initializer_list<LogicBehaviour*>{same, child, nested, disabled})
        b->OnValidate();
    // An empty nameRef is filled from the node's name by OnValidate.
    m->nameRef.clear();
    m->OnValidate();
    EXPECT_EQ(m->nameRef, "M");
    EXPECT_EQ(m->engineObjectRef.get(), &m->node());
    const std::vector<LogicBehaviour*> expected{same, child, nested, disabled};
    std::vector<LogicBehaviour*> subs;
    for (const auto& ref : m->subLogics()) subs.push_back(ref.get());
    EXPECT_EQ(subs, expected);
    // A master inside another master is reported as an error but is collected all the same, so it
    // also appears among the expected sub logics.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Logic Master Nested - " + nested->ToString() +
                                                     " inside " + m->ToString()});
    EXPECT_FALSE(disabled->initLogicEnable());
    EXPECT_TRUE(child->initLogicEnable());
    // The enabled state is copied both ways.
    child->set_initLogicEnable(false);
    child->OnValidate();
    // OnValidate overwrites the flag set by hand with the component's own enabled state, which is
    // true here.
    EXPECT_TRUE(child->initLogicEnable());
    EXPECT_EQ(child->ToString(), "C(" + engine::TypeRegistry::NameOf(*child) + ")");
}

TEST_F(LogicManagerTest, InitCreatesOneManagerObject) {
    LogicManager* first = LogicManager::instance();
    LogicManager::Init();
    EXPECT_EQ(LogicManager::instance(), first);
    EXPECT_EQ(first->node().name(), "LogicManager");
}

TEST_F(LogicManagerTest, SecondManagerBecomesTheInstanceWhileTheFirstKeepsItsBehaviours) {
    auto* a = Make("A");
    LogicBehaviour::LogicWakeup(a);
    a->StartLogicCoroutine(Recorder(&trace, "c"));
    Tick();
    trace.clear();
    LogicManager* first = manager;
    Make("B");  // in the scene, not woken
    auto* second = engine::Node::Create("SecondManager")->AddComponent<LogicManager>();
    ASSERT_EQ(LogicManager::instance(), second);
    EXPECT_TRUE(trace.empty()) << "the first manager is not terminated";
    EXPECT_TRUE(a->logicEnable());
    // Goes to the second manager, the current instance. It meets A in the scene too, but A is
    // registered with the first one and gets no second awake.
    LogicManager::InitLogic(2);  // wakes the scene's behaviours: A is taken already, B is not
    EXPECT_EQ(trace, (Trace{"B.awake"}));
    // Each manager ticks its own behaviours; A's coroutines stay in A's run in the first one.
    a->StartLogicCoroutine(Recorder(&trace, "d"));
    // Also drops the entry that "d" wrote when it was started.
    trace.clear();
    first->Tick();
    second->Tick();
    EXPECT_EQ(trace, (Trace{"A.update", "c", "d", "A.late", "B.start", "B.update", "B.late"}));
    // A leaves the tick of the manager that holds it.
    LogicBehaviour::LogicDestroy(a);
    trace.clear();
    // The second manager ticks first to show that its remove pass leaves A alone, although it is
    // the instance when the request is made. A's destroy waits for the first manager's tick.
    second->Tick();
    first->Tick();
    EXPECT_EQ(trace, (Trace{"B.update", "B.late", "A.update", "c", "d", "A.late", "A.destroy"}));
    EXPECT_FALSE(a->logicEnable());
    // Destroying the first manager ends nothing of the second's.
    LogicBehaviour::LogicWakeup(a);
    // A was woken again after leaving the first manager, so it now belongs to the second, behind
    // B. Destroying the first must not end it: A still starts and updates in the next tick.
    engine::Object::DestroyImmediate(&first->node());
    trace.clear();
    second->Tick();
    EXPECT_EQ(trace, (Trace{"A.start", "B.update", "A.update", "B.late", "A.late"}));
}

TEST_F(LogicManagerTest, ManagerDestroyedByItsOwnHookEndsTheTickThere) {
    auto* a = Make("A");
    auto* b = Make("B");
    int steps = 0;
    LogicManager::OnPhysicsStep.Add(Delegate<void(float)>::From(this, [&](float) { ++steps; }));
    // The rest of the tick must not touch the destroyed manager: no update for B, no coroutine
    // step for A.co, no physics step and no late pass. Both behaviours are still destroyed
    // properly.
    a->onUpdate = [this] { engine::Object::DestroyImmediate(&manager->node()); };
    LogicBehaviour::LogicWakeup(a);
    LogicBehaviour::LogicWakeup(b);
    a->StartLogicCoroutine(Recorder(&trace, "A.co"));
    trace.clear();
    manager->Tick();
    LogicManager::OnPhysicsStep.Clear();
    EXPECT_EQ(trace, (Trace{"A.start", "B.start", "A.update", "A.destroy", "B.destroy"}));
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(LogicManager::instance(), nullptr);
    EXPECT_FALSE(a->logicEnable());
    EXPECT_FALSE(b->logicEnable());
}

TEST_F(LogicManagerTest, TickAskedForInsideATickIsRefused) {
    auto* a = Make("A");
    // The inner call is logged and ignored. If it ran, A's update would call itself through the
    // manager without end.
    a->onUpdate = [] { LogicManager::TickLogic(); };
    LogicBehaviour::LogicWakeup(a);
    Tick();
    EXPECT_EQ(LogicTime::logicFrame(), 1);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"LogicManager.Tick called inside a tick is ignored"});
    EXPECT_EQ(trace, (Trace{"A.awake", "tick", "A.start", "A.update", "A.late"}));
    a->onUpdate = nullptr;
    Tick();  // the refusal left the manager able to tick
    EXPECT_EQ(LogicTime::logicFrame(), 2);
}

TEST_F(LogicManagerTest, HooksMayEngineDestroyBehavioursAheadAndBehindThePass) {
    // A's update destroys C (ahead) and, in the late pass, D destroys B (behind): the passes must
    // skip what is gone and keep the order of the rest.
    auto* a = Make("A");
    auto* b = Make("B");
    auto* c = Make("C");
    auto* d = Make("D");
    for (auto* x : {a, b, c, d}) LogicBehaviour::LogicWakeup(x);
    a->onUpdate = [c = engine::Ref<TraceLogic>(c)] {
        if (c) engine::Object::DestroyImmediate(&c->node());
    };
    d->onLate = [b = engine::Ref<TraceLogic>(b)] {
        if (b) engine::Object::DestroyImmediate(&b->node());
    };
    trace.clear();
    Tick();
    Tick();
    EXPECT_EQ(trace,
              (Trace{"tick", "A.start", "B.start", "C.start", "D.start", "A.update", "B.update", "D.update",
                     "A.late", "B.late", "D.late", "tick", "A.update", "D.update", "A.late", "D.late"}));
    // C and B were destroyed by the engine, not through LogicDestroy, and no longer count as
    // registered. A and D remain.
    EXPECT_EQ(manager->registeredCount(), 2u);
}

}  // namespace
