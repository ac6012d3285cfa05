/*
 * Tests the overtime that delays a win: OnAboutToWin is asked once per 0.2 s step and says yes
 * only when an unopposed countdown has run out. The fixture counts the global start and end
 * events. Opposition and conflict restart the countdown but also shorten it over time, and
 * OnCriticalOver ends the overtime.
 */
#include "modes/critical_time.h"

#include <gtest/gtest.h>

#include "core/global_game_event.h"
#include "core/logic_time.h"
#include "modes/mode_events.h"
#include "modes/support/mode_scene.h"
#include "variables/game_vt.h"

namespace {

class CriticalTimeTest : public modestest::ModeScene {
protected:
    // The base scene has to exist before the match and the component. The closing Tick lets the
    // component start before a test calls it.
    void SetUp() override {
        ModeScene::SetUp();
        MakeMatch(2);
        critical = MakeBehaviour<CriticalTime>("Critical");
        GlobalGameEvent::AddEventHandler<GameMode_CriticalStart>(
            GameEventHandler::From(this, [this] { ++starts; }));
        GlobalGameEvent::AddEventHandler<GameMode_CriticalEnd>(
            GameEventHandler::From(this, [this] { ++ends; }));
        Tick();
    }
    /// Asks every 0.2 s (6 ticks at 30 Hz) until the answer is yes or `limit` steps passed; the
    /// number of the approving step, or -1.
    int AskUntilApproved(int limit, bool defending) {
        for (int step = 1; step <= limit; ++step) {
            // Returns before ticking, so the logic clock still shows the approving step when the
            // caller checks the time.
            if (critical->OnAboutToWin(0.2f, defending)) return step;
            Tick(6);
        }
        return -1;
    }

    CriticalTime* critical = nullptr;
    int starts = 0;
    int ends = 0;
};

TEST_F(CriticalTimeTest, TheFirstCallNeverApprovesAndAnUnopposedWinWaitsFifteenSeconds) {
    EXPECT_FALSE(critical->OnAboutToWin(0.2f, false));
    EXPECT_TRUE(critical->critical());
    EXPECT_EQ(starts, 1);
    EXPECT_FLOAT_EQ(critical->criticalTimeScale, 1.0f);
    const float start = critical->criticalStart();
    EXPECT_NEAR(start, LogicTime::logicTime() + 0.2f, 1e-6f) << "the countdown begins at the end of the step";
    Tick(6);
    const int approved = AskUntilApproved(200, false);
    ASSERT_GT(approved, 0);
    // Approved on the first step at which the full 15 s have run, not one step earlier.
    EXPECT_GE(LogicTime::logicTime() - start, 15.0f - 1e-4f);
    // Together with the check above this pins the approval to one step: 15 s have run now, but had
    // not 0.2 s earlier.
    EXPECT_LT(LogicTime::logicTime() - 0.2f - start, 15.0f);
    EXPECT_EQ(starts, 1) << "one start per overtime";
    EXPECT_EQ(GameVT::instance()->criticalTimeScale, 0.0f);
}

TEST_F(CriticalTimeTest, OpposedTimeShortensTheCountdown) {
    struct Case {
        int opposedSteps;
        float duration;
    };
    // Opposed time removes a tenth of itself from the 15 s, down to a floor of 3 s. For example,
    // 300 steps are 60 s and leave 9 s; 600 steps reach the floor and 900 stay there. No ticks are
    // needed, as the fade adds up the passed step lengths.
    for (const Case c : {Case{0, 15.0f}, Case{300, 9.0f}, Case{600, 3.0f}, Case{900, 3.0f}}) {
        critical->OnCriticalOver();
        critical->OnAboutToWin(0.2f, false);  // a new overtime resets the fade
        for (int i = 0; i < c.opposedSteps; ++i) critical->OnAboutToWin(0.2f, true);
        EXPECT_NEAR(critical->criticalDuration(), c.duration, 1e-3f) << c.opposedSteps << " opposed steps";
    }
}

TEST_F(CriticalTimeTest, AWinOpposedOnEveryStepNeverComes) {
    // 1000 steps are 200 s, far beyond even the shortest countdown of 3 s, so only the repeated
    // restarts can hold the win back.
    EXPECT_EQ(AskUntilApproved(1000, true), -1);
    EXPECT_NEAR(critical->criticalDuration(), 3.0f, 1e-6f);
}

TEST_F(CriticalTimeTest, ConflictRestartsTheCountdown) {
    critical->OnAboutToWin(0.2f, false);
    // Lets 2 s of the countdown pass, so that a restart can be told from the original start.
    Tick(60);
    critical->OnConflict(0.2f);
    EXPECT_FLOAT_EQ(critical->criticalStart(), LogicTime::logicTime() + 0.2f);
    EXPECT_FLOAT_EQ(critical->criticalFadeTime(), 0.2f);
    EXPECT_FLOAT_EQ(critical->criticalTimeScale, 1.0f);
}

TEST_F(CriticalTimeTest, EndingSendsTheEventOnlyWhileRunning) {
    // Nothing is running yet, so this call must stay silent, as must the second of the two calls
    // in a row below.
    critical->OnCriticalOver();
    EXPECT_EQ(ends, 0);
    critical->OnAboutToWin(0.2f, false);
    critical->OnCriticalOver();
    critical->OnCriticalOver();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(critical->critical());
}

// With no time to wait, even the call that opens the overtime approves, unlike with the default
// range.
TEST_F(CriticalTimeTest, ACountdownOfZeroApprovesAtOnce) {
    critical->criticalDurationRange = {0.0f, 0.0f};
    EXPECT_TRUE(critical->OnAboutToWin(0.2f, false));
    EXPECT_EQ(critical->criticalTimeScale, 0.0f);
}

}  // namespace
