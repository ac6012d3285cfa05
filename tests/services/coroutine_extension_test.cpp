/*
 * Checks two coroutine waits by stepping engine frames by hand under a manual clock. The fixture
 * resets the player loop, sets the fixed step to 0.1 s and creates the component that hosts the
 * waits. FramesUntilDone turns a returned handle into a frame count, which the tests compare with
 * the expected number or bound.
 */
#include "services/coroutine_extension.h"

#include <gtest/gtest.h>

#include "engine/player_loop.h"
#include "engine/time.h"

namespace {

struct Host : engine::Component {};

class CoroutineExtensionTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PlayerLoop::Reset();
        engine::Time::UseManualClock(true);
        engine::Time::set_fixedDeltaTime(0.1f);
        host = engine::Node::Create("host")->AddComponent<Host>();
    }
    void TearDown() override {
        engine::PlayerLoop::Reset();
        engine::Time::UseManualClock(false);
    }
    // Frames until the routine is done, bounded.
    int FramesUntilDone(const engine::CoroutineHandle& handle, int limit = 50) {
        int frames = 0;
        // The limit stops a wait that never ends from hanging the run; the 50 it then returns
        // fails every expectation here.
        while (handle.running() && frames < limit) {
            engine::PlayerLoop::RunFrame(0.1f);
            ++frames;
        }
        return frames;
    }
    Host* host = nullptr;
};

TEST_F(CoroutineExtensionTest, FixedSecondsCountFixedSteps) {
    struct Case {
        float seconds;
        int frames;
    };
    // One frame of 0.1 s holds one fixed step, so frames count steps: 0.25 s needs a third because
    // 0.2 is still short. Zero and negative waits must already be done on return.
    for (const Case c : {Case{0.0f, 0}, Case{-1.0f, 0}, Case{0.3f, 3}, Case{0.25f, 3}}) {
        engine::PlayerLoop::RunFrame(0.1f);
        const auto handle = CoroutineExtension::WaitForFixedSeconds(*host, c.seconds);
        EXPECT_EQ(FramesUntilDone(handle), c.frames) << c.seconds;
    }
}

TEST_F(CoroutineExtensionTest, WaitForDeactiveEndsWhenSwitchedOffOrDestroyed) {
    engine::Node* target = engine::Node::Create("target");
    const auto handle = CoroutineExtension::WaitForDeactive(*host, target);
    engine::PlayerLoop::RunFrame(0.1f);
    engine::PlayerLoop::RunFrame(0.1f);
    EXPECT_TRUE(handle.running());
    target->SetActive(false);
    EXPECT_LE(FramesUntilDone(handle), 1);
    EXPECT_FALSE(handle.running());

    engine::Node* doomed = engine::Node::Create("doomed");
    const auto second = CoroutineExtension::WaitForDeactive(*host, doomed);
    engine::Object::Destroy(doomed);
    EXPECT_LE(FramesUntilDone(second), 2);
    EXPECT_FALSE(second.running());
}

}  // namespace
