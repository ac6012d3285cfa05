#include "services/frame_lerp.h"

#include <gtest/gtest.h>

#include "engine/player_loop.h"
#include "engine/time.h"

namespace {

TEST(NumberExtTest, FrameLerpFollowsFrameDelta) {
    engine::PlayerLoop::Reset();
    engine::Time::UseManualClock(true);
    engine::PlayerLoop::RunFrame(0.1f);
    ASSERT_GT(engine::Time::deltaTime(), 0.0f);
    EXPECT_EQ(NumberExt::GetFrameLerp(1.0f), 1.0f);
    EXPECT_EQ(NumberExt::GetFrameLerp(0.0f), 0.0f);
    // Ten frames of 0.1 s with k = 0.5 leave half of the gap, as one frame of 1 s would.
    float remaining = 1.0f;
    for (int i = 0; i < 10; ++i) remaining *= 1.0f - NumberExt::GetFrameLerp(0.5f);
    EXPECT_NEAR(remaining, 0.5f, 1e-4f);
    engine::PlayerLoop::Reset();
    engine::Time::UseManualClock(false);
}

}  // namespace
