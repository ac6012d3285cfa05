/*
 * Checks a control point that keeps a separate progress bar for each team. Build prepares the
 * match, the point and the counters, after which heroes enter or leave and the logic clock runs
 * on. At each step the fixture notes the time and the team on the offence, which lets a test check
 * when the offence changed hands.
 */
#include "modes/dp_control_point.h"

#include <gtest/gtest.h>

#include "core/logic_time.h"
#include "modes/mode_events.h"
#include "modes/support/mode_scene.h"

namespace {

using modestest::ModeHero;

class DPControlPointTest : public modestest::ModeScene {
protected:
    // Each test calls this first. A duration of 10 and a flat multiplier of 1 give 0.02 per step,
    // so one team needs 50 steps, or 10 s, to fill its bar.
    void Build() {
        MakeMatch(4);
        point = MakeBehaviour<DPControlPoint>("Load");
        point->occupationDuration = 10.0f;
        point->multiOccupationMultiplier = {1.0f};
        point->SetActivation(true);
        ModeHero::places.push_back(&point->presence);
        point->dispatcher().AddEventHandler<DPControlPoint_Switch>(
            GameEventHandler::From(this, [this] { ++switches; }));
        point->dispatcher().AddEventHandler<DPControlPoint_TakeOver>(
            GameEventHandler::From(this, [this] { ++takeOvers; }));
        // The first argument is the key under which the handler can later be removed.
        point->AddOnTick(this, [this](float) {
            offense.push_back({LogicTime::logicTime(), point->offenseTeam});
        });
        Tick();
    }
    // Six ticks at 30 Hz make one step of 0.2 s.
    void RunSteps(int steps) { Tick(6 * steps); }

    DPControlPoint* point = nullptr;
    int switches = 0;
    int takeOvers = 0;
    std::vector<std::pair<float, LogicUnitTeam>> offense;
};

TEST_F(DPControlPointTest, AloneATeamFillsItsBarAndTakesThePointWithBothBarsReset) {
    Build();
    Enter(0, 0);
    RunUntil(12.5f);
    EXPECT_EQ(point->controlTeam, LogicUnitTeam::Team1);
    EXPECT_EQ(point->offenseTeam, LogicUnitTeam::Team1);
    EXPECT_EQ(point->team1OccupationProgress, 0.0f);
    EXPECT_EQ(takeOvers, 1);
    // This is 0, as just checked, so the last comparison requires Team2's bar to be still empty
    // after its ten steps.
    const float t1 = point->team1OccupationProgress;
    Enter(2, 0);
    RunSteps(10);
    EXPECT_EQ(point->controlTeam, LogicUnitTeam::Team1) << "an owned two-bar point does not change";
    EXPECT_EQ(point->team2OccupationProgress, t1);
}

TEST_F(DPControlPointTest, TheOffenceWaitsOneSecondAfterTheEnemysLastStep) {
    Build();
    Enter(2, 0);
    RunUntil(3.0f);
    ASSERT_EQ(point->offenseTeam, LogicUnitTeam::Team2);
    const float team2Bar = point->team2OccupationProgress;
    Leave(2);
    Enter(0, 0);
    Tick();
    // Read after the Tick that carries out the swap, so it holds the end of Team2's last step.
    const float team2LastEnd = point->team2OccupationExitTime;
    // Drops the samples from Team2's own spell, leaving only those after the swap.
    offense.clear();
    RunUntil(6.0f);
    bool switched = false;
    for (const auto& [time, team] : offense) {
        if (time - team2LastEnd < 1.0f) {
            EXPECT_NE(team, LogicUnitTeam::Team1)
                << "at " << time << ", " << time - team2LastEnd << " s after";
        } else if (team == LogicUnitTeam::Team1) {
            switched = true;
        }
    }
    // The loop alone would also pass if Team1 never took the offence, so the switch itself has to
    // be seen.
    EXPECT_TRUE(switched);
    EXPECT_EQ(point->team2OccupationProgress, team2Bar) << "the other bar keeps its value";
    // At least one switch to Team2 and one to Team1.
    EXPECT_GE(switches, 2);
}

TEST_F(DPControlPointTest, BarsStayWhenEverybodyLeavesAndResetOnActivation) {
    Build();
    Enter(0, 0);
    RunUntil(4.0f);
    Leave(0);
    // Gives the leave command time to take effect, so the bar is read at its final value.
    RunSteps(3);
    const float bar = point->team1OccupationProgress;
    EXPECT_GT(bar, 0.0f);
    RunSteps(10);
    EXPECT_EQ(point->team1OccupationProgress, bar);
    EXPECT_EQ(point->offenseTeam, LogicUnitTeam::Neutral);
    // Leaving keeps the bars, but changing the activation clears them, here by switching the point
    // off.
    point->SetActivation(false);
    EXPECT_EQ(point->team1OccupationProgress, 0.0f);
}

TEST_F(DPControlPointTest, BothTeamsPresentReportAConflict) {
    Build();
    int conflicts = 0;
    point->OnConflict = [&](float dt) {
        EXPECT_FLOAT_EQ(dt, 0.2f);
        ++conflicts;
    };
    Enter(0, 0);
    Enter(2, 0);
    RunUntil(3.0f);
    // Three seconds hold about 15 steps, so the conflict must be reported repeatedly and not just
    // when it begins.
    EXPECT_GT(conflicts, 10);
    EXPECT_EQ(point->offenseTeam, LogicUnitTeam::Neutral);
    EXPECT_EQ(point->team1OccupationProgress, 0.0f);
}

TEST_F(DPControlPointTest, RemovedTickHandlersAreNotCalled) {
    Build();
    int calls = 0;
    // Only the address of this variable matters: it serves as the key for adding and removing the
    // handler.
    const int owner = 0;
    point->AddOnTick(&owner, [&](float) { ++calls; });
    RunSteps(2);
    point->RemoveOnTick(&owner);
    const int before = calls;
    RunSteps(2);
    // Shows that the handler did run before its removal; otherwise equal counts would mean
    // nothing.
    EXPECT_GT(before, 0);
    EXPECT_EQ(calls, before);
}

}  // namespace
