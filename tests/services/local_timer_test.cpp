/*
 * Checks a timer component that keeps its own frame and fixed clocks, each advancing at the
 * engine's scale times a local scale. The tests set the scales, step frames by hand and compare
 * the clocks, the change event, the list of enabled timers and the waits. The engine's scale is
 * static, so the fixture sets it back to 1 on both sides of each test.
 */
#include "services/local_timer.h"

#include <gtest/gtest.h>

#include "engine/player_loop.h"
#include "engine/time.h"

namespace {

class LocalTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PlayerLoop::Reset();
        engine::Time::UseManualClock(true);
        engine::Time::set_fixedDeltaTime(0.1f);
        engine::Time::set_timeScale(1.0f);
        timer = engine::Node::Create("timer")->AddComponent<LocalTimer>();
    }
    void TearDown() override {
        engine::Time::set_timeScale(1.0f);
        engine::PlayerLoop::Reset();
        engine::Time::UseManualClock(false);
    }
    LocalTimer* timer = nullptr;
};

TEST_F(LocalTimerTest, ScaleAssignmentClampsAndAlwaysRaises) {
    std::vector<std::pair<float, float>> changes;
    // The handler is kept in a variable because Remove below needs the same one that was added.
    const auto handler = Event<float, float>::Handler::From(
        this, [&changes](float o, float n) { changes.emplace_back(o, n); });
    timer->onTimeScaleChanged.Add(handler);
    timer->set_localTimeScale(0.0f);
    timer->set_localTimeScale(-3.0f);
    timer->set_localTimeScale(2.0f);
    timer->set_localTimeScale(2.0f);
    using P = std::pair<float, float>;
    // Zero and -3 are both raised to 1e-5. The second and fourth pairs have equal values: the
    // event is raised on every assignment, not only on a change.
    EXPECT_EQ(changes, (std::vector<P>{{1.0f, 1e-5f}, {1e-5f, 1e-5f}, {1e-5f, 2.0f}, {2.0f, 2.0f}}));
    EXPECT_TRUE(timer->onTimeScaleChanged.Remove(handler));
    timer->set_localTimeScale(3.0f);
    EXPECT_EQ(changes.size(), 4u);
}

TEST_F(LocalTimerTest, ClocksRunAtEngineScaleTimesLocalScale) {
    engine::Time::set_timeScale(0.5f);
    timer->set_localTimeScale(2.0f);
    // Four frames of 0.1 s at engine scale 0.5 make 0.2 scaled seconds, doubled locally to 0.4. On
    // the fixed side that is two steps of 0.1, each counted as 0.2, so both clocks agree.
    for (int i = 0; i < 4; ++i) engine::PlayerLoop::RunFrame(0.1f);
    EXPECT_NEAR(timer->time(), 0.4f, 1e-5f);
    EXPECT_FLOAT_EQ(timer->timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(timer->deltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(timer->fixedDeltaTime(), 0.2f);  // a step of 0.1 scaled seconds, doubled locally
    EXPECT_NEAR(timer->fixedTime(), 0.4f, 1e-5f);
}

// The frame clock and the fixed clock of one timer agree whatever the two scales: the engine's
// scale is applied once, not again on top of its slower fixed steps.
TEST_F(LocalTimerTest, FrameAndFixedClocksAgreeUnderEveryScale) {
    struct Case {
        float engineScale;
        float localScale;
    };
    for (const Case c : {Case{1.0f, 1.0f}, Case{0.5f, 1.0f}, Case{0.5f, 2.0f}, Case{2.0f, 0.25f}}) {
        SCOPED_TRACE(testing::Message() << c.engineScale << " x " << c.localScale);
        // Each case needs clocks at zero and a new timer, so the fixture is restarted by hand;
        // SetUp also replaces the timer pointer used below.
        TearDown();
        SetUp();
        engine::Time::set_timeScale(c.engineScale);
        timer->set_localTimeScale(c.localScale);
        for (int i = 0; i < 8; ++i) engine::PlayerLoop::RunFrame(0.1f);  // whole fixed steps at each scale
        // At engine scale 0.5 the frames hold four fixed steps and at 2 they hold sixteen. For 2 x
        // 0.25 the result is 0.8 x 2 x 0.25 = 0.4.
        const float expected = 0.8f * c.engineScale * c.localScale;
        EXPECT_NEAR(timer->time(), expected, 1e-4f);
        EXPECT_NEAR(timer->fixedTime(), expected, 1e-4f);
    }
}

TEST_F(LocalTimerTest, DisableResetsAndRegistryKeepsEnableOrder) {
    auto* second = engine::Node::Create("second")->AddComponent<LocalTimer>();
    EXPECT_EQ(LocalTimer::indexedList().list, (std::vector<LocalTimer*>{timer, second}));
    timer->set_localTimeScale(4.0f);
    engine::PlayerLoop::RunFrame(0.1f);
    EXPECT_GT(timer->time(), 0.0f);
    timer->set_enabled(false);
    EXPECT_EQ(LocalTimer::indexedList().list, std::vector<LocalTimer*>{second});
    // Enabling again appends the timer at the end, so it now follows second. Its clocks and local
    // scale start from their defaults; the 4 set earlier is gone.
    timer->set_enabled(true);
    EXPECT_EQ(timer->time(), 0.0f);
    EXPECT_EQ(timer->fixedTime(), 0.0f);
    EXPECT_EQ(timer->localTimeScale(), 1.0f);
    EXPECT_EQ(LocalTimer::indexedList().list, (std::vector<LocalTimer*>{second, timer}));
}

TEST_F(LocalTimerTest, WaitsFollowTheLocalClock) {
    timer->set_localTimeScale(2.0f);
    const auto frames = timer->WaitForSeconds(0.4f);
    const auto fixed = timer->WaitForFixedSeconds(0.4f);
    engine::PlayerLoop::RunFrame(0.1f);
    EXPECT_TRUE(frames.running());
    engine::PlayerLoop::RunFrame(0.1f);
    engine::PlayerLoop::RunFrame(0.1f);
    EXPECT_FALSE(frames.running());  // 0.2 local seconds per frame
    EXPECT_FALSE(fixed.running());
}

}  // namespace
