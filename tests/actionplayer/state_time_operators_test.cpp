/*
 * Reads the time operators while a built state machine runs, and again where no state or action is
 * running. They are given a null table, so their values come from the context that is current
 * during a hook; the first test therefore samples them inside Update and compares after the
 * machine returns. The trace is process-wide, so each test that runs a machine clears it before
 * ending.
 */
#include "actionplayer/state_time_operators.h"

#include <gtest/gtest.h>

#include "actionplayer/support/machine_fixture.h"
#include "engine/exception.h"

namespace {

using namespace aptest;

TEST(StateTimeOperators, ReadTheRunningStateAndAction) {
    MachineBuilder b;
    StateData& s = b.AddState({"S", 32, 32, NextType::LoopForever});
    auto& d = b.Durational(s, "d", 4, 12);
    s.overrideDuration = MakeFloatConst(2.0f);  // normalised time still uses the authored 1 s
    std::vector<float> seen;
    d.onHook = [&](const std::string& hook, TraceAction&) {
        if (hook != "Update") return;
        seen = {StateTimeOperator().GetValue(nullptr), StateUnscaledTimeOperator().GetValue(nullptr),
                StateNormalizedTimeOperator().GetValue(nullptr), ActionTimeOperator().GetValue(nullptr),
                ActionNormalizedTimeOperator().GetValue(nullptr)};
    };
    // The machine gets a plain pointer to this data, so data is declared first and destroyed last.
    auto data = b.Build();
    StateMachine machine(nullptr);
    LoadAndInit(machine, data.get());
    machine.Start();
    machine.Update(6.0f / 32);  // frames 0..6; the range's first update runs on frame 4
    EXPECT_EQ(seen, (std::vector<float>{4.0f / 32, 6.0f / 32, 4.0f / 32, 0.0f, 0.0f}));
    machine.Update(2.0f / 32);  // frames 7 and 8; one update per pass, on frame 7
    // The action spans frames 4 to 12, so frame 7 is 3/32 s into it and 3/8 = 0.375 of its length.
    // Unscaled time already holds the whole 6/32 + 2/32.
    EXPECT_EQ(seen, (std::vector<float>{7.0f / 32, 8.0f / 32, 7.0f / 32, 3.0f / 32, 0.375f}));
    Trace().clear();
}

TEST(StateTimeOperators, OutsideAContextTheyFailAndConditionsReadFalse) {
    EXPECT_THROW(StateTimeOperator().GetValue(nullptr), engine::NullReferenceException);
    EXPECT_THROW(ActionTimeOperator().GetValue(nullptr), engine::NullReferenceException);
    EXPECT_EQ(StateNormalizedTimeOperator().ToString(), "StateNormalizedTime");

    // An action-time source in the action's own enter condition: no action context yet.
    LogCapture log;
    MachineBuilder b;
    StateData& s = b.AddState({"S", 32, 32, NextType::LoopForever});
    auto actionTime = std::make_shared<ActionTimeOperator>();
    b.Instant(s, "i", 0).enterCond =
        SourceFn<bool>([actionTime] { return actionTime->GetValue(nullptr) >= 0; });
    auto data = b.Build();
    StateMachine machine(nullptr);
    LoadAndInit(machine, data.get());
    Trace().clear();
    machine.Start();
    // No "Enter i" follows, so the throwing condition counted as false; the single logged
    // exception shows it was caught inside Start.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"Init i"}));
    EXPECT_EQ(log.exceptions.size(), 1u);
    Trace().clear();
}

}  // namespace
