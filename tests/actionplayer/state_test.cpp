/*
 * Checks how a state turns machine time into frames, hook calls and leftover time. An Update maps
 * its time through the speed curve built from the state's tweaks, walks the frames passed and, at
 * the end, hands what is unused to the next state. The tests read the results from the time and
 * frame getters, the shared Trace() list and LogCapture. Tweaks are given either as actions added
 * before Build or as speedTweaks written into the built data, past its validation. The later
 * groups feed zero, negative, infinite and NaN values and require that times stay finite.
 */
#include "actionplayer/state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "actionplayer/base_action.h"
#include "actionplayer/support/machine_fixture.h"
#include "actionplayer/tweak_actions.h"
#include "engine/exception.h"
#include "variables/value_sources.h"

namespace {

using namespace aptest;

struct Running {
    explicit Running(std::unique_ptr<StateMachineData> d) : data(std::move(d)), machine(nullptr) {
        LoadAndInit(machine, data.get());
        machine.Start();
    }
    // Usable only while the machine has a current state; after a stop currentState is null. It is
    // looked up on each call, so after a transit the same expression means the new state.
    State& state() { return *machine.currentState; }
    std::unique_ptr<StateMachineData> data;
    StateMachine machine;
};

// A step of 0.1 s at 30 frames per second passes frames 1, 2 and 3; frame 0 was walked by Start.
// The frames in between report their own times, 1/30 and 2/30, while the last reports the time
// actually reached, 0.1, and not a product of its number.
TEST(StateFrames, OneUpdateWalksEveryFramePassedWithItsOwnTime) {
    MachineBuilder b;
    StateData& s = b.AddState({"S", 30, 30, NextType::LoopForever});
    std::vector<std::pair<int, float>> seen;
    for (int f = 0; f < 4; ++f) {
        b.Instant(s, "i" + std::to_string(f), f).onHook = [&](const std::string& hook, TraceAction& a) {
            if (hook == "Enter") seen.emplace_back(a.state->stateFrame(), a.state->stateTime());
        };
    }
    Running run(b.Build());
    run.machine.Update(0.1f);
    const float interval = 1.0f / 30.0f;
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1], std::make_pair(1, 1 * interval));
    EXPECT_EQ(seen[2], std::make_pair(2, 2 * interval));
    EXPECT_EQ(seen[3], std::make_pair(3, 0.1f));
    Trace().clear();
}

// Pausing stops state time, not the walk: each Update visits frame 0 again, and a running action
// still gets its update.
TEST(StateFrames, PausedMachineRewalksTheCurrentFrame) {
    MachineBuilder b;
    StateData& s = b.AddState({"S", 30, 30, NextType::LoopForever});
    b.Durational(s, "d", 0, 30);
    Running run(b.Build());
    run.machine.Pause();
    Trace().clear();
    run.machine.Update(0.1f);
    run.machine.Update(0.1f);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"Update d", "Update d"}));
    EXPECT_EQ(run.state().stateFrame(), 0);
    Trace().clear();
}

// The condition is tested when the action's start frame is walked: once by Start and once by the
// paused step, which stays on frame 0. On frame 1 it is not asked again, so opening it late leaves
// the action out of this pass.
TEST(StateFrames, EnterConditionIsRetriedOnlyOnTheStartFrame) {
    MachineBuilder b;
    StateData& s = b.AddState({"S", 30, 32, NextType::LoopForever});
    bool open = false;
    int evaluations = 0;
    auto& gated = b.Durational(s, "g", 0, 30, false);
    gated.enterCond = BoolFn([&] {
        ++evaluations;
        return open;
    });
    Running run(b.Build());
    run.machine.Pause();
    run.machine.Update(0.1f);  // still on frame 0: evaluated again
    EXPECT_EQ(evaluations, 2);
    run.machine.Resume();
    open = true;
    Trace().clear();
    run.machine.Update(1.0f / 32);  // frame 1: no enter keyframe any more
    EXPECT_EQ(evaluations, 2);
    EXPECT_TRUE(Trace().empty());
    Trace().clear();
}

TEST(StateFrames, FailingConditionCountsAsFalseAndIsLogged) {
    LogCapture log;
    MachineBuilder b;
    StateData& s = b.AddState({"S", 30, 30, NextType::LoopForever});
    // Init comes before the condition is tested, which is why "Init g" is traced although g is
    // never entered. For u the failing condition suppresses only the update, not the entry.
    b.Durational(s, "g", 0, 30).enterCond = Throwing();
    auto& u = b.Durational(s, "u", 0, 30);
    u.updateCond = Throwing();
    Trace().clear();
    Running run(b.Build());
    EXPECT_EQ(Trace(), (std::vector<std::string>{"Init g", "Init u", "Enter u"}));
    EXPECT_EQ(log.exceptions.size(), 2u);
    Trace().clear();
}

TEST(StateFrames, ThrowingHookIsLoggedAndTheWalkGoesOn) {
    LogCapture log;
    MachineBuilder b("H");
    StateData& s = b.AddState({"S", 30, 30, NextType::LoopForever});
    b.Instant(s, "bad", 0).onHook = [](const std::string& hook, TraceAction&) {
        if (hook == "Enter") throw engine::InvalidOperationException("boom");
    };
    b.Instant(s, "next", 0);
    Trace().clear();
    Running run(b.Build());
    EXPECT_EQ(Trace(), (std::vector<std::string>{"Init bad", "Enter bad", "Init next", "Enter next"}));
    EXPECT_EQ(log.errors,
              (std::vector<std::string>{
                  "Error On Action H/S/#0 bad (aptest.TraceActionData)\nInvalidOperationException: boom"}));
    // The entry stands even though its hook threw. Both context pointers must be reset on the
    // throwing path too, or code that runs later would see a stale action or state.
    EXPECT_TRUE(run.machine.GetAction(0, 0)->running);
    EXPECT_EQ(BaseAction::context, nullptr);
    EXPECT_EQ(State::context, nullptr);
    Trace().clear();
}

// Every guarded hook reports what it threw, a foreign value too, and the walk goes on: the next
// action runs, the state still exits and both contexts end as none.
TEST(StateFrames, EveryGuardedHookReportsItsFailureAndTheWalkGoesOn) {
    struct Case {
        const char* hook;
        bool foreign;
    };
    const std::string kStd =
        "Error On Action H/S/#0 bad (aptest.TraceActionData)\nInvalidOperationException: boom";
    const Case cases[] = {
        {"Init", false},       {"Enter", false},     {"Update", false},    {"Exit", false},
        {"StateEnter", false}, {"StateExit", false}, {"Init", true},       {"Enter", true},
        {"Update", true},      {"Exit", true},       {"StateEnter", true}, {"StateExit", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hook) + (c.foreign ? " foreign" : " std"));
        LogCapture log;
        MachineBuilder b("H");
        StateData& s = b.AddState({"S", 2, 30, NextType::Stop});
        TraceActionData& bad = b.Durational(s, "bad", 0, 2);
        bad.stateHooks = true;
        const std::string hook = c.hook;
        const bool foreign = c.foreign;
        bad.onHook = [hook, foreign](const std::string& h, TraceAction&) {
            if (h != hook) return;
            // An int is not a std::exception, so only a catch-all handler can take it, and the log
            // message has no text to quote from it.
            if (foreign) throw 42;
            throw engine::InvalidOperationException("boom");
        };
        b.Durational(s, "next", 0, 2).stateHooks = true;
        Trace().clear();
        Running run(b.Build());
        // The first step walks frame 1, the second reaches the end and walks frame 1 again as the
        // clamped last frame, and the third finds the machine stopped. Together with frame 0 from
        // Start this makes three updates, hence three reports when Update is the failing hook.
        for (int i = 0; i < 3; ++i) run.machine.Update(1.0f / 30);
        EXPECT_FALSE(run.machine.play);
        const std::vector<std::string> trace = Trace();
        EXPECT_NE(std::find(trace.begin(), trace.end(), "Update next"), trace.end());
        EXPECT_NE(std::find(trace.begin(), trace.end(), "Exit next"), trace.end());
        EXPECT_NE(std::find(trace.begin(), trace.end(), "StateExit next"), trace.end());
        // Update fails on every frame it runs; the other hooks run once.
        ASSERT_EQ(log.errors.size(), hook == "Update" ? 3u : 1u);
        for (const std::string& e : log.errors)
            EXPECT_EQ(e, foreign ? "Unknown exception in an action" : kStd);
        EXPECT_EQ(BaseAction::context, nullptr);
        EXPECT_EQ(State::context, nullptr);
        Trace().clear();
    }
}

// A speed source that throws is reported and counts as 1; a foreign value is reported as unknown.
TEST(StateTime, FailingSpeedSourceIsReportedAndCountsAsOne) {
    for (const bool foreign : {false, true}) {
        SCOPED_TRACE(foreign ? "foreign" : "std");
        LogCapture log;
        MachineBuilder b("H");
        StateData& s = b.AddState({"S", 32, 32, NextType::LoopForever});
        auto tweak = std::make_unique<TweakSpeedActionData>();
        tweak->actionData.start = 0;
        tweak->endless = true;
        tweak->speed = FloatFn([foreign]() -> float {
            if (foreign) throw 42;
            throw engine::InvalidOperationException("slow");
        });
        s.AddAction(std::move(tweak));
        Running run(b.Build());
        run.machine.Update(1.0f / 32);
        EXPECT_EQ(run.state().stateFrame(), 1);
        EXPECT_EQ(run.state().statePlaySpeed(), 1.0f);
        const std::string expected = foreign ? "Unknown exception in a speed source"
                                             : "Error On Speed H/S\nInvalidOperationException: slow";
        // How often the source is read is left open: there must be at least one report, and each
        // must carry the expected text.
        ASSERT_FALSE(log.errors.empty());
        for (const std::string& e : log.errors) EXPECT_EQ(e, expected);
    }
}

TEST(StateTime, SpeedCurveMapsMachineTimeToStateTime) {
    MachineBuilder b;
    b.AddState({"S", 30, 30, NextType::LoopForever});
    auto data = b.Build();
    // Written into the data after Build, so the curve has exactly these segments: speed 1 from
    // frame 0 and speed 0.5 from frame 10.
    data->stateDatas[0]->speedTweaks = {{0, MakeFloatConst(1.0f)}, {10, MakeFloatConst(0.5f)}};
    Running run(std::move(data));
    const auto& curve = run.state().speedCurve();
    ASSERT_EQ(curve.size(), 2u);
    EXPECT_EQ(curve[0].rawTime, 0.0f);
    EXPECT_EQ(curve[0].speed, 1.0f);
    EXPECT_FLOAT_EQ(curve[1].rawTime, 1.0f / 3);
    EXPECT_FLOAT_EQ(curve[1].time, 1.0f / 3);
    EXPECT_EQ(curve[1].speed, 0.5f);
    // The second segment begins at 1/3 s on both clocks. Of 0.5 s of machine time, 1/6 s falls
    // into it at half speed, giving 1/3 + 1/12 = 0.41666. A time of 0.2 s lies in the first
    // segment and maps to itself.
    EXPECT_NEAR(run.state().MapTime(0.5f), 0.41666f, 1e-5);
    EXPECT_NEAR(run.state().MapTime(0.2f), 0.2f, 1e-6);
}

TEST(StateTime, TweakSpeedSegmentsSetTheFramesReached) {
    // 1/32 s frames keep every product exact.
    MachineBuilder b;
    StateData& s = b.AddState({"S", 32, 32, NextType::Stop});
    auto tweak = std::make_unique<TweakSpeedActionData>();
    tweak->actionData.start = 8;
    tweak->actionData.end = 16;
    // Doubles the pace between frames 8 and 16: eight steps reach frame 8, four steps of two
    // frames reach 16, and the thirteenth, back at speed 1, gives 17.
    tweak->speed = MakeFloatConst(2.0f);
    s.AddAction(std::move(tweak));
    Running run(b.Build());
    std::vector<int> frames;
    for (int i = 0; i < 13; ++i) {
        run.machine.Update(1.0f / 32);
        frames.push_back(run.state().stateFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 17}));
    EXPECT_EQ(run.state().statePlaySpeed(), 1.0f);
}

TEST(StateTime, DurationTweakStretchesItsRange) {
    MachineBuilder b;
    StateData& s = b.AddState({"S", 30, 30, NextType::Stop});
    auto tweak = std::make_unique<TweakDurationActionData>();
    tweak->actionData.start = 0;
    tweak->actionData.end = 15;
    // The 15 frames are 0.5 s of state time. Stretching them to 1 s of machine time means speed
    // 0.5, so the segment after them starts at raw time 1.
    tweak->tweakDuration = MakeFloatConst(1.0f);
    s.AddAction(std::move(tweak));
    Running run(b.Build());
    EXPECT_FLOAT_EQ(run.state().speedCurve()[1].rawTime, 1.0f);
    EXPECT_FLOAT_EQ(run.state().MapTime(1.0f), 0.5f);
}

TEST(StateTime, SpeedSourceChangedMidVisitChangesReportedSpeedOnly) {
    MachineBuilder b;
    StateData& s = b.AddState({"S", 32, 32, NextType::LoopForever});
    float speed = 1.0f;
    auto tweak = std::make_unique<TweakSpeedActionData>();
    tweak->actionData.start = 0;
    tweak->endless = true;
    tweak->speed = FloatFn([&] { return speed; });
    s.AddAction(std::move(tweak));
    Running run(b.Build());
    std::vector<float> reported;
    // Collects the third argument, the new speed. The first step reports nothing, since the speed
    // was already 1; a pause is reported as a change to 0 on the next Update.
    run.state().onPlaySpeedChange.Add([&](float, float, float v) { reported.push_back(v); });
    run.machine.Update(1.0f / 32);
    speed = 3.0f;
    run.machine.Update(1.0f / 32);
    EXPECT_EQ(run.state().stateFrame(), 2);  // mapping built at entry
    EXPECT_EQ(run.state().statePlaySpeed(), 3.0f);
    EXPECT_EQ(reported, (std::vector<float>{3.0f}));
    run.machine.Pause();
    run.machine.Update(1.0f / 32);
    EXPECT_EQ(reported, (std::vector<float>{3.0f, 0.0f}));
}

// A lasts 1 s, so a step of 1.05 s ends it with 0.05 s left for B. Its time and frame finish at
// 1.0 and 30, but the walk is held to the last frame, 29, so the action there fires although the
// step jumped past it.
TEST(StateEnd, LastUpdateClampsTheFrameAndHandsOnTheLeftover) {
    MachineBuilder b;
    StateData& a = b.AddState({"A", 30, 30, NextType::ToState, "B"});
    b.AddState({"B", 30, 30, NextType::LoopForever});
    b.Instant(a, "last", 29);
    float endTime = -1;
    int endFrame = -1;
    Running run(b.Build());
    run.machine.onTransit.Add([&](State* last, State*) {
        endTime = last->stateTime();
        endFrame = last->stateFrame();
    });
    run.machine.Update(1.05f);
    EXPECT_EQ(Trace().back(), "Enter last");  // frame 30 walked as the clamped frame 29
    EXPECT_EQ(endFrame, 30);
    EXPECT_EQ(endTime, 1.0f);
    ASSERT_EQ(run.state().stateName(), "B");
    EXPECT_NEAR(run.state().stateUnscaledTime(), 0.05f, 1e-6);
    Trace().clear();
}

TEST(StateEnd, OverrideDurationSetsTheRuntimeLength) {
    MachineBuilder b;
    StateData& s = b.AddState({"S", 30, 30, NextType::Stop});
    s.overrideDuration = MakeFloatConst(0.5f);
    Running run(b.Build());
    EXPECT_EQ(run.state().runtimeFrameCount(), 14);
    EXPECT_EQ(run.state().runtimeStateDuration(), 0.5f);
    EXPECT_EQ(run.state().stateDuration(), 1.0f);
    // 0.75 s lies beyond the overridden 0.5 s but inside the authored 1 s, so the machine stops
    // only if the override is what ends the state.
    run.machine.Update(0.75f);
    EXPECT_FALSE(run.machine.play);
}

TEST(StateEnd, ThirtyFrameStepsEndOnTheThirtiethWithATinyLeftover) {
    MachineBuilder b;
    b.AddState({"A", 30, 30, NextType::ToState, "B"});
    b.AddState({"B", 30, 30, NextType::LoopForever});
    Running run(b.Build());
    // Adding the rounded 1/30 thirty times in single precision comes out slightly above 1, so the
    // thirtieth step ends A and B receives the excess. The checks bound it from both sides instead
    // of expecting 0.
    for (int i = 0; i < 29; ++i) run.machine.Update(1.0f / 30);
    EXPECT_EQ(run.state().stateName(), "A");
    run.machine.Update(1.0f / 30);
    ASSERT_EQ(run.state().stateName(), "B");
    EXPECT_GT(run.state().stateUnscaledTime(), 0.0f);
    EXPECT_LT(run.state().stateUnscaledTime(), 1e-5f);
}

TEST(StateRelease, KeptInstanceStaysWithoutExitOrNewInit) {
    MachineBuilder b;
    StateData& a = b.AddState({"A", 32, 32, NextType::LoopForever});
    b.AddState({"B", 32, 32, NextType::LoopForever});
    auto& kept = b.Durational(a, "kept", 0, 40, false);
    // Keeps the same object across visits: on the second entry to A it is found again and goes
    // straight to Enter without a new Init, where an ordinary instance would have gone back to its
    // pool.
    kept.keepInstance = true;
    Running run(b.Build());
    BaseAction* first = run.machine.GetAction(0, 0);
    ASSERT_TRUE(first->running);
    Trace().clear();
    run.machine.ForceTransit("B");
    // The exit table exits it (its range passes the state's end); release only clears running.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"Exit kept"}));
    EXPECT_FALSE(first->running);
    Trace().clear();
    run.machine.ForceTransit("A");
    EXPECT_EQ(run.machine.GetAction(0, 0), first);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"Enter kept"}));
    Trace().clear();
}

TEST(StateRelease, ReleasedInstancesReturnToTheirPoolLastInFirstOut) {
    MachineBuilder b;
    StateData& a = b.AddState({"A", 32, 32, NextType::LoopForever});
    b.AddState({"B", 32, 32, NextType::LoopForever});
    b.Instant(a, "x", 0);
    b.Instant(a, "y", 0);
    Running run(b.Build());
    BaseAction* y = run.machine.GetAction(0, 1);
    // The pool is shared and may already hold instances from earlier tests, so only the difference
    // is compared.
    const auto before = RecyclePool<TraceAction>::count();
    run.machine.ForceTransit("B");
    EXPECT_EQ(RecyclePool<TraceAction>::count(), before + 2);
    EXPECT_EQ(BaseAction::Pop<TraceAction>().get(), y);  // slot 1 was pushed last
    Trace().clear();
}

struct FaultCase {
    const char* label;
    std::function<void(StateData&)> shape;
    float delta;
};

// A constant speed is read without the guard and the table; it must play exactly as any other
// source giving the same values: the same frames, times, reported speeds and leftovers, in every
// shape (one segment, a segment after others, the open tail of an endless state), for degenerate
// values too, and with the constant's value changed while the state runs.
TEST(StateTime, ConstantSpeedPlaysAsAnEvaluatedSourceOfTheSameValue) {
    struct Shape {
        const char* label;
        NextType next;
        std::function<void(StateData&, FloatSourcePtr)> set;  // after validation
    };
    const Shape shapes[] = {
        {"one segment", NextType::ToState,
         [](StateData& s, FloatSourcePtr v) {
             s.speedTweaks = {{0, v}};
         }},
        {"after others", NextType::ToState,
         [](StateData& s, FloatSourcePtr v) {
             // The source's own speed decides when frame 12 is reached: at speed 2 the frames from
             // 6 to 12 take three steps, at 0.5 they take twelve.
             s.speedTweaks = {{0, MakeFloatConst(1.0f)}, {6, v}, {12, MakeFloatConst(0.5f)}};
         }},
        {"open tail of an endless state", NextType::Endless,
         [](StateData& s, FloatSourcePtr v) {
             s.speedTweaks = {{0, MakeFloatConst(1.0f)}, {8, v}};
         }},
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {2.0f, 0.5f, 0.0f, -1.0f, inf, -inf, NAN};
    // One run: a line per step with the bits of every time and speed the state reports.
    auto play = [](const Shape& shape, FloatSourcePtr source, const std::function<void()>& change) {
        MachineBuilder b;
        StateData& a = b.AddState({"A", 16, 32, shape.next, "B"});
        b.AddState({"B", 16, 32, NextType::LoopForever});
        b.Durational(a, "d", 0, 16);
        auto data = b.Build();
        shape.set(*data->stateDatas[0], std::move(source));
        Running run(std::move(data));
        std::vector<std::string> lines;
        // Compares bit patterns instead of values: NaN is not equal to itself and 0 equals -0, so
        // comparing floats would report false differences and hide real ones.
        auto bits = [](float f) { return std::to_string(std::bit_cast<std::uint32_t>(f)); };
        // Attached to A alone, the state that is current after Start. The speeds of B are still
        // covered, because each step's line records statePlaySpeed of the state then current.
        run.state().onPlaySpeedChange.Add([&](float u, float t, float v) {
            lines.push_back("change " + bits(u) + " " + bits(t) + " " + bits(v));
        });
        for (int i = 0; i < 24; ++i) {
            // Both runs change their source before the eleventh step, so a state still using it
            // has to take up the new value in the same way.
            if (i == 10) change();
            run.machine.Update(1.0f / 32);
            const State& st = run.state();
            lines.push_back(st.stateName() + " " + std::to_string(st.stateFrame()) + " " +
                            bits(st.stateTime()) + " " + bits(st.stateUnscaledTime()) + " " +
                            bits(st.statePlaySpeed()));
        }
        return lines;
    };
    for (const Shape& shape : shapes) {
        for (const float value : values) {
            SCOPED_TRACE(std::string(shape.label) + ", speed " + std::to_string(value));
            LogCapture log;
            // Kept here as a shared_ptr so that the constant's value can be changed while the
            // machine's data still refers to the same object.
            auto constant = std::make_shared<Struct<float>::Const>(value);
            const auto fromConst = play(shape, constant, [&] { constant->value = 3.0f; });
            float current = value;
            const auto fromSource = play(shape, FloatFn([&] { return current; }), [&] { current = 3.0f; });
            EXPECT_EQ(fromConst, fromSource);
            EXPECT_TRUE(log.errors.empty());
            Trace().clear();
        }
    }
}

TEST(StateFaults, DegenerateTimesStayFinite) {
    const FaultCase cases[] = {
        {"speed 0",
         [](StateData& s) {
             s.speedTweaks = {{0, MakeFloatConst(0.0f)}};
         },
         0.5f},
        {"speed NaN",
         [](StateData& s) {
             s.speedTweaks = {{0, MakeFloatConst(NAN)}};
         },
         0.5f},
        {"zero then one",
         [](StateData& s) {
             s.speedTweaks = {{0, MakeFloatConst(0.0f)}, {5, MakeFloatConst(1)}};
         },
         0.5f},
        {"no tweaks", [](StateData& s) { s.speedTweaks.clear(); }, 0.5f},
        {"frame count 0", [](StateData& s) { s.frameCount = 0; }, 0.5f},
        {"override NaN", [](StateData& s) { s.overrideDuration = MakeFloatConst(NAN); }, 0.5f},
        {"override negative", [](StateData& s) { s.overrideDuration = MakeFloatConst(-3.0f); }, 0.5f},
        {"infinite delta", [](StateData&) {}, INFINITY},
        {"NaN delta", [](StateData&) {}, NAN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LogCapture log;
        MachineBuilder b;
        StateData& s = b.AddState({"S", 30, 30, NextType::Stop});
        b.Durational(s, "d", 0, 30);
        auto data = b.Build();
        // Applied after Build, so its validation does not see these values and the running state
        // has to cope with them itself.
        c.shape(*data->stateDatas[0]);
        Running run(std::move(data));
        for (int i = 0; i < 3; ++i) run.machine.Update(c.delta);
        // A case may stop the machine and leave no state to inspect; it is then checked only for
        // staying free of logged errors.
        if (run.machine.currentState) {
            EXPECT_TRUE(std::isfinite(run.state().stateTime()));
            EXPECT_TRUE(std::isfinite(run.state().stateUnscaledTime()));
            EXPECT_TRUE(std::isfinite(run.machine.deltaTime()));
        }
        EXPECT_TRUE(log.errors.empty());
        Trace().clear();
    }
}

// Degenerate speeds must still let time pass: an infinite speed (a range tweaked to last 0 s)
// plays its segment in no machine time, so the state ends and the next one runs on the leftover;
// a speed that is not a number, or minus infinity, stands still.
struct SpeedCase {
    const char* label;
    NextType next;
    std::function<void(StateData&)> addActions;  // before validation
    std::function<void(StateData&)> setTweaks;   // after validation
    float delta;
    int steps;
    const char* wantState;
    float wantUnscaled;   // of the state current at the end
    float wantStateTime;  // NaN: not checked
};

// The speed follows from the length of the range divided by seconds: frames 10 to 20 at 30 per
// second are 1/3 s, and allowing 0 s for them makes the speed infinite.
std::unique_ptr<TweakDurationActionData> TweakDuration(int start, int end, float seconds) {
    auto tweak = std::make_unique<TweakDurationActionData>();
    tweak->actionData.start = start;
    tweak->actionData.end = end;
    tweak->tweakDuration = MakeFloatConst(seconds);
    return tweak;
}

// With endless set no end frame is needed: the speed holds from start until the state is over.
std::unique_ptr<TweakSpeedActionData> OpenTweakSpeed(int start, float speed) {
    auto tweak = std::make_unique<TweakSpeedActionData>();
    tweak->actionData.start = start;
    tweak->endless = true;
    tweak->speed = MakeFloatConst(speed);
    return tweak;
}

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(StateFaults, DegenerateSpeedsStillLetTimePass) {
    // wantUnscaled is the machine time spent in the final state. In the second case A uses 5/30 s
    // to reach frame 5 and nothing after that, so B gets 0.25 - 5/30, about 0.083 s.
    const SpeedCase cases[] = {
        // Frames 10..19 take no time: 20 of the 30 frames are played, in 2/3 s.
        {"range tweaked to 0 s", NextType::ToState,
         [](StateData& s) { s.AddAction(TweakDuration(10, 20, 0.0f)); }, nullptr, 1.0f / 30, 25, "B",
         25.0f / 30 - 20.0f / 30, NAN},
        // Everything from frame 5 on takes no time: A is over once frame 5 is reached.
        {"open tweak of infinite speed", NextType::ToState,
         [](StateData& s) { s.AddAction(OpenTweakSpeed(5, kInf)); }, nullptr, 0.25f, 1, "B",
         0.25f - 5.0f / 30, NAN},
        {"constant infinite speed", NextType::ToState, nullptr,
         [](StateData& s) {
             // A uses no machine time at all, so the whole 0.1 s goes to B.
             s.speedTweaks = {{0, MakeFloatConst(kInf)}};
         },
         0.1f, 1, "B", 0.1f, NAN},
        {"speed NaN stands still", NextType::ToState, nullptr,
         [](StateData& s) {
             // Three steps of 0.5 s add up to 1.5 s of unscaled time while state time stays at 0,
             // so A never reaches its end.
             s.speedTweaks = {{0, MakeFloatConst(NAN)}};
         },
         0.5f, 3, "A", 1.5f, 0.0f},
        {"minus infinity stands still", NextType::ToState, nullptr,
         [](StateData& s) {
             s.speedTweaks = {{0, MakeFloatConst(-kInf)}};
         },
         0.5f, 3, "A", 1.5f, 0.0f},
        // An endless state has no end to skip to: its open infinite segment stands still.
        {"endless state, open infinite tail", NextType::Endless,
         [](StateData& s) { s.AddAction(OpenTweakSpeed(5, kInf)); }, nullptr, 0.25f, 4, "A", 1.0f, 5.0f / 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LogCapture log;
        MachineBuilder b;
        StateData& a = b.AddState({"A", 30, 30, c.next, "B"});
        b.AddState({"B", 30, 30, NextType::LoopForever});
        b.Instant(a, "frame15", 15);  // walked even when its frame is jumped over
        // The table passes nullptr for a stage that a case does not use, and calling an empty
        // std::function would throw.
        if (c.addActions) c.addActions(a);
        auto data = b.Build();
        if (c.setTweaks) c.setTweaks(*data->stateDatas[0]);
        Running run(std::move(data));
        Trace().clear();
        for (int i = 0; i < c.steps; ++i) run.machine.Update(c.delta);
        ASSERT_NE(run.machine.currentState, nullptr);
        EXPECT_EQ(run.state().stateName(), c.wantState);
        EXPECT_NEAR(run.state().stateUnscaledTime(), c.wantUnscaled, 1e-5f);
        // Tested with isnan because NaN compares unequal even to itself, so == could not recognise
        // the marker.
        if (!std::isnan(c.wantStateTime)) {
            EXPECT_FLOAT_EQ(run.state().stateTime(), c.wantStateTime);
        }
        EXPECT_TRUE(std::isfinite(run.state().stateTime()));
        if (std::string(c.wantState) == "B") {
            EXPECT_EQ(Trace(), (std::vector<std::string>{"Init frame15", "Enter frame15"}));
        }
        EXPECT_TRUE(log.errors.empty());
        Trace().clear();
    }
}

TEST(ActionValues, NormalizedTimeOfZeroDurationIsZero) {
    MachineBuilder b;
    StateData& s = b.AddState({"S", 30, 30, NextType::LoopForever});
    b.Instant(s, "i", 0);
    b.Durational(s, "d", 0, 10);
    Running run(b.Build());
    run.machine.Update(0.1f);
    // An instant action has no length to divide by, so the result is defined as 0. The other
    // action spans 10 frames, of which 0.1 s covers 3, giving 0.3.
    EXPECT_EQ(run.machine.GetAction(0, 0)->normalizedTime(), 0.0f);
    EXPECT_FLOAT_EQ(run.machine.GetAction(0, 1)->normalizedTime(), 0.3f);
    EXPECT_EQ(run.machine.GetAction(0, 1)->frame(), 3);
    Trace().clear();
}

}  // namespace
