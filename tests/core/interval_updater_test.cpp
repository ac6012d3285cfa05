#include "core/interval_updater.h"

#include <gtest/gtest.h>

#include "core/logic_time.h"
#include "core/support/logic_fixture.h"
#include "engine/exception.h"

namespace {

class IntervalUpdaterTest : public testsupport::LogicFixture {
protected:
    void SetUp() override {
        LogicFixture::SetUp();
        m_savedRate = LogicTime::logicTickRate;
    }
    void TearDown() override {
        LogicTime::logicTickRate = m_savedRate;
        LogicFixture::TearDown();
    }
    int32_t m_savedRate = 0;
};

TEST_F(IntervalUpdaterTest, CallsAtItsSpacingAt30And60Hz) {
    struct Case {
        int rate;
        std::vector<int> frames;  // logicFrame at each call
    };
    const Case cases[] = {{30, {2, 2, 8, 14, 20}}, {60, {2, 2, 14, 26, 38}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        engine::PlayerLoop::Reset();
        LogicManager::Init();
        LogicManager::InitLogic(1);
        manager = LogicManager::instance();
        manager->logicTimeStep = 1.0f / static_cast<float>(c.rate);
        LogicTime::logicTickRate = c.rate;
        manager->Tick();
        manager->Tick();          // the counter reads 2
        IntervalUpdater updater;  // intervalFrame 6
        std::vector<int> frames;
        std::vector<float> deltas;
        auto* a = Make("A");
        a->trace = nullptr;
        a->onStart = [&] {
            updater.Start(a, [&](float d) {
                frames.push_back(LogicTime::logicFrame());
                deltas.push_back(d);
                return true;
            });
        };
        LogicBehaviour::LogicWakeup(a);
        while (frames.size() < c.frames.size()) manager->Tick();
        EXPECT_EQ(frames, c.frames);
        const float expectedDelta = manager->logicDeltaTime() * static_cast<float>(6 * c.rate) / 30.0f;
        for (float d : deltas) EXPECT_EQ(d, expectedDelta);
        EXPECT_FLOAT_EQ(expectedDelta, 0.2f);
    }
}

TEST_F(IntervalUpdaterTest, EndsOneStepAfterTheCallbackDeclines) {
    LogicTime::logicTickRate = 30;
    IntervalUpdater updater;
    updater.intervalFrame = 1;
    int calls = 0;
    auto* a = Make("A");
    LogicBehaviour::LogicWakeup(a);
    auto co = updater.Start(a, [&](float) { return ++calls < 3; });
    ASSERT_NE(co, nullptr);
    for (int i = 0; i < 5; ++i) manager->Tick();
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(co->finished());
}

TEST_F(IntervalUpdaterTest, NonPositiveIntervalThrows) {
    LogicTime::logicTickRate = 30;
    auto* a = Make("A");
    LogicBehaviour::LogicWakeup(a);
    for (int32_t interval : {0, -6}) {
        IntervalUpdater updater;
        updater.intervalFrame = interval;
        try {
            updater.Start(a, [](float) { return true; });
            ADD_FAILURE() << "no exception for " << interval;
        } catch (const engine::Exception& e) {
            EXPECT_STREQ(e.what(), "interval frame <= 0");
        }
    }
}

}  // namespace
