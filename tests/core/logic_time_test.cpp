/*
 * Checks the static LogicTime facade, which reads its clock from the current LogicManager and
 * falls back to defaults when there is none. The fixture tests tick a manager and compare frame,
 * time and step through the facade. One test swaps managers to show which of them the clock
 * follows, and the last derives the sparse update pattern from the static tick rate.
 */
#include "core/logic_time.h"

#include <gtest/gtest.h>

#include "core/support/logic_fixture.h"

namespace {

// Restores the tick rate on scope exit, also when an assertion returns early. The rate is static,
// so a changed value would otherwise carry over into later tests.
class RateGuard {
public:
    RateGuard() : m_saved(LogicTime::logicTickRate) {}
    ~RateGuard() { LogicTime::logicTickRate = m_saved; }

private:
    int32_t m_saved;
};

// The setters must be harmless without a manager and leave nothing behind: the scale still reads 1
// after writing 3, and paused still reads false.
TEST(LogicTimeNoManagerTest, DefaultsWithoutAManager) {
    engine::PlayerLoop::Reset();
    LogicTime::set_logicTimeScale(3.0f);
    LogicTime::set_paused(true);
    EXPECT_EQ(LogicTime::logicTime(), 0.0f);
    EXPECT_EQ(LogicTime::logicTimeNext(), 0.0f);
    EXPECT_EQ(LogicTime::logicDeltaTime(), 0.0f);
    EXPECT_EQ(LogicTime::logicFrame(), 0);
    EXPECT_EQ(LogicTime::logicTimeScale(), 1.0f);
    EXPECT_FALSE(LogicTime::paused());
    EXPECT_EQ(LogicTime::updateTime(), 0.0f);
    EXPECT_EQ(LogicTime::deltaUpdateTime(), 0.0f);
    EXPECT_EQ(LogicTime::compensiteTime(), 0.0f);
}

class LogicTimeTest : public testsupport::LogicFixture {};

TEST_F(LogicTimeTest, TimeIsAccumulatedInSinglePrecisionTickByTick) {
    // Summed in float just like the clock under test, so that the exact comparison holds on each
    // tick; computing k * step would round differently.
    float expected = 0.0f;
    const float step = 1.0f / 30.0f;
    for (int k = 1; k <= 100; ++k) {
        Tick();
        expected += step;
        ASSERT_EQ(LogicTime::logicFrame(), k);
        ASSERT_EQ(LogicTime::logicTime(), expected);
    }
    // 100 single-precision steps drift away from the exact 10/3.
    EXPECT_NE(static_cast<double>(LogicTime::logicTime()), 100.0 / 30.0);
}

TEST_F(LogicTimeTest, FacadeWritesReachTheManager) {
    LogicTime::set_logicTimeScale(0.5f);
    LogicTime::set_paused(true);
    EXPECT_EQ(manager->logicTimeScale(), 0.5f);
    EXPECT_TRUE(manager->paused);
}

// The clock is read through the manager's plain pointer: it must name the manager the singleton's
// handle names, through a second manager, its destruction and the first one's.
TEST_F(LogicTimeTest, TheClockFollowsTheManagerTheSingletonHandleNames) {
    auto matchesHandle = [] {
        EXPECT_EQ(LogicManager::liveInstance(), LogicManager::instanceRef().get());
        EXPECT_EQ(LogicManager::instance(), LogicManager::instanceRef().get());
    };
    Tick();
    Tick();
    matchesHandle();
    EXPECT_EQ(LogicTime::logicFrame(), 2);

    // A newly added manager takes over the handle at once, so the facade's frame drops from 2 to
    // 0.
    auto* second = engine::Node::Create("SecondManager")->AddComponent<LogicManager>();
    matchesHandle();
    EXPECT_EQ(LogicManager::liveInstance(), second);
    EXPECT_EQ(LogicTime::logicFrame(), 0);  // the second manager's clock
    second->logicTimeStep = 0.25f;
    // Ticked directly, because the fixture's Tick() drives the first manager. The step 0.25 is
    // exact in binary, so equality is valid.
    second->Tick();
    EXPECT_EQ(LogicTime::logicFrame(), 1);
    EXPECT_EQ(LogicTime::logicDeltaTime(), 0.25f);
    EXPECT_EQ(LogicTime::logicTime(), 0.25f);

    // The first one going changes nothing; the second one going leaves no manager, although the
    // first still lives.
    LogicManager* first = manager;
    engine::Object::DestroyImmediate(&first->node());
    matchesHandle();
    EXPECT_EQ(LogicTime::logicFrame(), 1);
    engine::Node* thirdNode = engine::Node::Create("Third");
    // The third manager takes the handle before the second is destroyed, so the second's
    // destruction must not clear it. Only destroying the third empties the handle.
    LogicManager* third = thirdNode->AddComponent<LogicManager>();
    engine::Object::DestroyImmediate(&second->node());
    matchesHandle();
    EXPECT_EQ(LogicManager::liveInstance(), third);
    engine::Object::DestroyImmediate(thirdNode);
    matchesHandle();
    EXPECT_EQ(LogicManager::liveInstance(), nullptr);
    EXPECT_EQ(LogicTime::logicFrame(), 0);
    EXPECT_EQ(LogicTime::logicDeltaTime(), 0.0f);
    // The fixture's pointer names the component destroyed above, so it is cleared.
    manager = nullptr;
}

TEST_F(LogicTimeTest, SparseUpdateByTickRate) {
    RateGuard guard;
    // The expected interval is the rate divided by 10 in integer arithmetic: 15 gives 1 and 9
    // gives 0. Frames that are multiples of the interval are due, frame 0 included; with interval
    // 0 no frame is due.
    struct Case {
        int32_t rate;
        int32_t interval;
        std::vector<bool> frames;  // frames 0..6
    };
    const Case cases[] = {
        {30, 3, {true, false, false, true, false, false, true}},
        {60, 6, {true, false, false, false, false, false, true}},
        {15, 1, {true, true, true, true, true, true, true}},
        {9, 0, {false, false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // Each case needs a new manager so that its frames count from 0. Ticks then go through the
        // static TickLogic(), because the fixture's pointer was taken before this reset.
        engine::PlayerLoop::Reset();
        LogicManager::Init();
        LogicManager::InitLogic(0);
        LogicTime::logicTickRate = c.rate;
        EXPECT_EQ(LogicTime::sparseUpdateFrameInterval(), c.interval);
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            // Checked before ticking, so index f is also the current logic frame.
            EXPECT_EQ(LogicTime::sparseUpdate(), c.frames[f]) << "frame " << f;
            LogicManager::TickLogic();
        }
    }
}

}  // namespace
