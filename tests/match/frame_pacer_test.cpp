/*
 * Checks how the pacer turns the length of a rendered frame into a number of logic ticks, and
 * which remainder it leaves for the render interpolation. The fixture resets the player loop,
 * fixes the step at 1/30 s and spends one tick up front; the tests then enter a frame and consume
 * until the pacer refuses.
 */
#include "match/frame_pacer.h"

#include <gtest/gtest.h>

#include "core/logic_manager.h"
#include "engine/player_loop.h"

namespace {

class FramePacerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PlayerLoop::Reset();
        LogicManager::Init();
        logic = LogicManager::instance();
        logic->logicTimeStep = 1.0f / 30.0f;
        LogicManager::InitLogic(1);
        LogicManager::TickLogic();  // after the first tick a tick costs one step
    }
    void TearDown() override { engine::PlayerLoop::Reset(); }

    int Ticks(MTLS::FramePacer<float>& pacer, float frameTime, int unpaced = 0) {
        pacer.Enter(frameTime, unpaced);
        int ticks = 0;
        while (pacer.Consume()) ++ticks;
        return ticks;
    }
    LogicManager* logic = nullptr;
};

TEST_F(FramePacerTest, AFrameOfFiftyMillisecondsRunsTwoTicks) {
    ASSERT_FLOAT_EQ(LogicTime::logicDeltaTime(), 1.0f / 30.0f);
    MTLS::FramePacer<float> pacer;
    // A tick is granted while time is left, even less than a whole step: 0.05 leaves 0.0167, then
    // -0.0167, so two ticks run.
    EXPECT_EQ(Ticks(pacer, 0.05f), 2);
    EXPECT_NEAR(pacer.timeRemainder(), -0.0166667f, 1e-6f);
    EXPECT_EQ(logic->compensiteTime(), pacer.timeRemainder())
        << "the remainder goes to the render interpolation";
    // The debt carries over: -0.0167 + 0.01 is still below zero.
    EXPECT_EQ(Ticks(pacer, 0.01f), 0);
    EXPECT_NEAR(pacer.timeRemainder(), -0.0066667f, 1e-6f);
}

TEST_F(FramePacerTest, AStoppedFrameStaysStopped) {
    MTLS::FramePacer<double> pacer;
    pacer.Enter(0.05f, 0);
    while (pacer.Consume()) {
    }
    EXPECT_FALSE(pacer.Consume());
    EXPECT_TRUE(pacer.loopStop());
}

TEST_F(FramePacerTest, UnpacedIgnoresFrameTimeAndLeavesTheRemainder) {
    MTLS::FramePacer<float> pacer;
    EXPECT_EQ(Ticks(pacer, 10.0f, 3), 3);
    EXPECT_EQ(Ticks(pacer, 0.0f, 3), 3);
    EXPECT_EQ(pacer.timeRemainder(), 0.0f);
    EXPECT_EQ(logic->compensiteTime(), 0.0f);
}

}  // namespace
