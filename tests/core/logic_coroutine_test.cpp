#include "core/logic_coroutine.h"

#include <gtest/gtest.h>

#include "core/logic_time.h"
#include "core/support/logic_fixture.h"
#include "engine/exception.h"

namespace {

using testsupport::Trace;
using testsupport::TraceLogic;

LogicRoutine EndsAtOnce(int* runs) {
    ++*runs;
    co_return;
}

LogicRoutine Steps(Trace* trace, std::string name, int count) {
    for (int i = 0; i < count; ++i) {
        trace->push_back(name + std::to_string(i));
        co_yield nullptr;
    }
}

class LogicCoroutineTest : public testsupport::LogicFixture {
protected:
    TraceLogic* Owner(const std::string& name = "A") {
        TraceLogic* b = Make(name);
        b->trace = nullptr;
        LogicBehaviour::LogicWakeup(b);
        return b;
    }
};

TEST_F(LogicCoroutineTest, RoutineEndingInItsFirstStepIsNotKept) {
    int runs = 0;
    auto* a = Owner();
    EXPECT_EQ(a->StartLogicCoroutine(EndsAtOnce(&runs)), nullptr);
    EXPECT_EQ(runs, 1);
    // A second start links normally: the first left no run behind.
    auto co = a->StartLogicCoroutine(Steps(&trace, "s", 3));
    ASSERT_NE(co, nullptr);
    manager->Tick();
    EXPECT_EQ(trace, (Trace{"s0", "s1"}));
}

TEST_F(LogicCoroutineTest, StartedInUpdateIsSteppedAgainInTheSamePass) {
    auto* a = Make("A");
    a->trace = nullptr;
    a->onStart = [&] { a->StartLogicCoroutine(Steps(&trace, "c", 10)); };
    LogicBehaviour::LogicWakeup(a);
    manager->Tick();
    manager->Tick();
    EXPECT_EQ(trace, (Trace{"c0", "c1", "c2"}));
}

TEST_F(LogicCoroutineTest, WaitForLogicFrameReleasesInTheNextTick) {
    auto* a = Owner();
    std::vector<int> resumed;
    auto routine = [](std::vector<int>* out) -> LogicRoutine {
        co_yield WaitForLogicFrame(1);
        out->push_back(LogicTime::logicFrame());
    };
    manager->Tick();
    manager->Tick();  // frame counter reads 2
    a->StartLogicCoroutine(routine(&resumed));
    manager->Tick();  // holds in this tick's pass: the counter still reads 2
    EXPECT_TRUE(resumed.empty());
    manager->Tick();
    EXPECT_EQ(resumed, std::vector<int>{3});
}

TEST_F(LogicCoroutineTest, WaitForLogicTimeAt30And60Hz) {
    // Released in the first pass whose logicTime (single-precision sum of steps) reaches 0.5.
    struct Case {
        int rate;
        int releaseTick;  // 0-based index of the tick whose pass releases it
    };
    for (Case c : {Case{30, 15}, Case{60, 30}}) {
        SCOPED_TRACE(c.rate);
        engine::PlayerLoop::Reset();
        LogicManager::Init();
        LogicManager::InitLogic(1);
        manager = LogicManager::instance();
        manager->logicTimeStep = 1.0f / static_cast<float>(c.rate);
        auto* a = Owner();
        int releasedAt = -1;
        int tick = 0;
        auto routine = [](int* out, int* tickIndex) -> LogicRoutine {
            WaitForLogicTime wait(0.5f);
            co_yield wait;
            *out = *tickIndex;
        };
        a->StartLogicCoroutine(routine(&releasedAt, &tick));
        for (tick = 0; tick < 2 * c.rate && releasedAt < 0; ++tick) manager->Tick();
        EXPECT_EQ(releasedAt, c.releaseTick);
    }
}

TEST_F(LogicCoroutineTest, OuterWaitsUntilInnerFinishesOrIsStopped) {
    auto* a = Owner();
    for (bool stopInner : {false, true}) {
        SCOPED_TRACE(stopInner);
        trace.clear();
        auto inner = a->StartLogicCoroutine(Steps(&trace, "i", 3));
        auto outer = [](Trace* t, std::shared_ptr<LogicCoroutine> wait) -> LogicRoutine {
            co_yield wait;
            t->push_back("outer");
        };
        a->StartLogicCoroutine(outer(&trace, inner));
        if (stopInner) inner->Stop();
        for (int i = 0; i < 4; ++i) manager->Tick();
        const Trace expected = stopInner ? Trace{"i0", "outer"} : Trace{"i0", "i1", "i2", "outer"};
        EXPECT_EQ(trace, expected);
    }
}

TEST_F(LogicCoroutineTest, StopDuringItsOwnStepIsReplacedByTheStepResult) {
    auto* a = Owner();
    std::shared_ptr<LogicCoroutine> self;
    int steps = 0;
    auto routine = [](int* count, std::shared_ptr<LogicCoroutine>* me,
                      LogicBehaviour* owner) -> LogicRoutine {
        for (;;) {
            ++*count;
            if (*me) (*me)->Stop();
            owner->StopAllLogicCoroutine();
            co_yield nullptr;
        }
    };
    self = a->StartLogicCoroutine(routine(&steps, &self, a));
    manager->Tick();
    manager->Tick();
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(self->finished());
    // From outside its own step, stopping takes hold.
    a->StopLogicCoroutine(self);
    manager->Tick();
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(self->finished());
}

TEST_F(LogicCoroutineTest, StopAllMarksTheWholeRunOfItsOwnerOnly) {
    auto* a = Owner("A");
    auto* b = Owner("B");
    auto a1 = a->StartLogicCoroutine(Steps(&trace, "a1-", 100));
    auto b1 = b->StartLogicCoroutine(Steps(&trace, "b1-", 100));
    auto a2 = a->StartLogicCoroutine(Steps(&trace, "a2-", 100));  // joins A's run, before b1
    auto a3 = a->StartLogicCoroutine(Steps(&trace, "a3-", 100));
    a2->Stop();
    manager->Tick();
    trace.clear();
    manager->Tick();
    EXPECT_EQ(trace, (Trace{"a1-2", "a3-2", "b1-2"}));  // A's run is contiguous
    a->StopAllLogicCoroutine();
    EXPECT_TRUE(a1->finished());
    EXPECT_TRUE(a3->finished());
    EXPECT_FALSE(b1->finished());
    trace.clear();
    manager->Tick();
    EXPECT_EQ(trace, (Trace{"b1-3"}));
    // The run is gone: a new coroutine of A starts a new run at the end of the list.
    a->StartLogicCoroutine(Steps(&trace, "a4-", 100));
    trace.clear();
    manager->Tick();
    EXPECT_EQ(trace, (Trace{"b1-4", "a4-1"}));
}

TEST_F(LogicCoroutineTest, RemovalStopsCoroutinesBeforeOnLogicDestroy) {
    auto* a = Make("A");
    a->trace = nullptr;
    std::shared_ptr<LogicCoroutine> before, during;
    bool beforeFinishedInDestroy = false;
    a->onDestroy = [&] {
        beforeFinishedInDestroy = before->finished();
        during = a->StartLogicCoroutine(Steps(&trace, "d", 100));
    };
    LogicBehaviour::LogicWakeup(a);
    before = a->StartLogicCoroutine(Steps(&trace, "b", 100));
    LogicBehaviour::LogicDestroy(a);
    manager->Tick();
    EXPECT_TRUE(beforeFinishedInDestroy);
    trace.clear();
    manager->Tick();
    EXPECT_EQ(trace, (Trace{"d1"}));
    EXPECT_FALSE(during->finished());
}

TEST_F(LogicCoroutineTest, FirstStepFailureReachesTheStarter) {
    auto* a = Owner();
    auto routine = []() -> LogicRoutine {
        throw engine::InvalidOperationException("first step");
        co_return;
    };
    EXPECT_THROW(a->StartLogicCoroutine(routine()), engine::InvalidOperationException);
    manager->Tick();  // nothing was linked
    EXPECT_EQ(LogicTime::logicFrame(), 1);
}

TEST_F(LogicCoroutineTest, RoutineThatThrewHasEndedAndLeavesTheList) {
    auto* a = Owner();
    // The routine's wait is a local: once the routine has thrown it is gone, and the next pass must
    // not read it.
    auto routine = [](Trace* trace) -> LogicRoutine {
        WaitForLogicFrame wait(0);
        co_yield wait;
        trace->push_back("resumed");
        throw engine::InvalidOperationException("step failed");
    };
    auto co = a->StartLogicCoroutine(routine(&trace));
    ASSERT_NE(co, nullptr);
    EXPECT_THROW(manager->Tick(), engine::InvalidOperationException);
    EXPECT_TRUE(co->finished());
    manager->Tick();
    manager->Tick();
    EXPECT_EQ(trace, (Trace{"resumed"}));
    // The run of the owner is gone with it: a new coroutine starts at once and runs alone.
    a->StartLogicCoroutine(Steps(&trace, "n", 10));
    trace.clear();
    manager->Tick();
    EXPECT_EQ(trace, (Trace{"n1"}));
}

TEST_F(LogicCoroutineTest, CoroutineWithoutOwnerIsReturnedButNeverSteppedAgain) {
    auto co = LogicManager::StartLogicCoroutine(Steps(&trace, "x", 5), nullptr);
    ASSERT_NE(co, nullptr);
    manager->Tick();
    EXPECT_EQ(trace, (Trace{"x0"}));
}

struct StepCounter : TraceLogic {
    int steps = 0;
};

// Counts its steps in its owner, as routines of units change their owner.
LogicRoutine CountInOwner(StepCounter* owner) {
    for (;;) {
        ++owner->steps;
        co_yield nullptr;
    }
}

TEST_F(LogicCoroutineTest, CoroutinesOfAnEngineDestroyedOwnerAreDroppedWithoutAnotherStep) {
    // B's routine destroys A earlier in the same pass, C's routine waits for A's; A's routine must
    // not run again (it would write into freed memory) and its waiter must be released.
    auto* b = Owner("B");
    auto* a = Make<StepCounter>("A");
    a->trace = nullptr;
    LogicBehaviour::LogicWakeup(a);
    auto* c = Owner("C");
    bool destroyNow = false;
    b->StartLogicCoroutine([](bool* now, engine::Ref<StepCounter> victim) -> LogicRoutine {
        for (;;) {
            if (*now && victim) engine::Object::DestroyImmediate(&victim->node());
            co_yield nullptr;
        }
    }(&destroyNow, a));
    auto co = a->StartLogicCoroutine(CountInOwner(a));
    c->StartLogicCoroutine([](Trace* t, std::shared_ptr<LogicCoroutine> wait) -> LogicRoutine {
        co_yield wait;
        t->push_back("released");
    }(&trace, co));
    manager->Tick();
    destroyNow = true;
    manager->Tick();
    EXPECT_TRUE(co->finished());
    EXPECT_EQ(co->owner(), nullptr);
    EXPECT_EQ(trace, (Trace{"released"}));
    manager->Tick();
    EXPECT_EQ(trace, (Trace{"released"}));
}

TEST_F(LogicCoroutineTest, OwnerDestroyedByItsOwnRoutineIsNotSteppedAgain) {
    auto* a = Make<StepCounter>("A");
    a->trace = nullptr;
    LogicBehaviour::LogicWakeup(a);
    int steps = 0;
    auto co = a->StartLogicCoroutine([](int* count, StepCounter* owner) -> LogicRoutine {
        co_yield nullptr;
        ++*count;
        engine::Object::DestroyImmediate(&owner->node());
        co_yield nullptr;  // yields again: by its own result it would go on
        ++*count;
    }(&steps, a));
    manager->Tick();
    manager->Tick();
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(co->finished());
}

// The frame and block of a coroutine that destroyed its owner go back to the pool when the pass
// drops it; a coroutine started later in that pass gets them. Nothing may still read the old ones
// (the sanitizer build poisons pooled blocks while they are free).
TEST_F(LogicCoroutineTest, BlocksOfACoroutineThatDestroyedItsOwnerAreReusedInTheSamePass) {
    auto* a = Make<StepCounter>("A");
    a->trace = nullptr;
    LogicBehaviour::LogicWakeup(a);
    auto* b = Owner("B");
    std::weak_ptr<LogicCoroutine> destroyer = a->StartLogicCoroutine([](StepCounter* owner) -> LogicRoutine {
        co_yield nullptr;
        engine::Object::DestroyImmediate(&owner->node());
        co_yield nullptr;
    }(a));
    b->StartLogicCoroutine(
        [](Trace* t, TraceLogic* self, const std::weak_ptr<LogicCoroutine>* old) -> LogicRoutine {
            while (!old->expired()) co_yield nullptr;
            self->StartLogicCoroutine(Steps(t, "n", 2));
        }(&trace, b, &destroyer));
    manager->Tick();  // A destroys itself
    EXPECT_FALSE(destroyer.expired()) << "still linked until the next pass meets it";
    manager->Tick();  // dropped, then B's routine starts a new one in the same pass
    EXPECT_TRUE(destroyer.expired());
    EXPECT_EQ(trace, (Trace{"n0"}));
    manager->Tick();
    EXPECT_EQ(trace, (Trace{"n0", "n1"}));
}

}  // namespace
