/*
 * Checks how MergeSpeedTweaks flattens speed requests into a list of start frames, each with the
 * scale that holds until the next entry. A request is a start, an exclusive end and a scale.
 * Frames that no request covers get the scale passed last.
 */
#include "actionplayer/tweak_play_speed.h"

#include <gtest/gtest.h>

namespace {

using namespace ActionPlayer;

TEST(MergeSpeedTweaks, BoundedRequestGivesThreeSegments) {
    const auto one = MakeFloatConst(1);
    const auto a = MakeFloatConst(2);
    const auto tweaks = MergeSpeedTweaks({{10, 20, a}}, 30, one);
    ASSERT_EQ(tweaks.size(), 3u);
    EXPECT_EQ(tweaks[0].startFrame, 0);
    EXPECT_EQ(tweaks[0].playSpeedScale, one);
    EXPECT_EQ(tweaks[1].startFrame, 10);
    EXPECT_EQ(tweaks[1].playSpeedScale, a);
    EXPECT_EQ(tweaks[2].startFrame, 20);
    EXPECT_EQ(tweaks[2].playSpeedScale, one);
}

TEST(MergeSpeedTweaks, OpenRequestStartsAtMinusOne) {
    const auto one = MakeFloatConst(1);
    const auto b = MakeFloatConst(0.5f);
    // An end of -1 leaves the request open, so no third entry returns to the base scale, and the
    // first entry starts at -1 and not 0.
    const auto tweaks = MergeSpeedTweaks({{5, -1, b}}, 30, one);
    ASSERT_EQ(tweaks.size(), 2u);
    EXPECT_EQ(tweaks[0].startFrame, -1);
    EXPECT_EQ(tweaks[0].playSpeedScale, one);
    EXPECT_EQ(tweaks[1].startFrame, 5);
    EXPECT_EQ(tweaks[1].playSpeedScale, b);
}

TEST(MergeSpeedTweaks, LatestCoveringRequestWinsAndNoRequestGivesOneTweak) {
    const auto one = MakeFloatConst(1);
    const auto a = MakeFloatConst(2);
    const auto b = MakeFloatConst(3);
    // b added after a and overlapping it on [5, 10).
    const auto tweaks = MergeSpeedTweaks({{0, 10, a}, {5, 15, b}}, 20, one);
    // Frame 10, where a ends, gets no entry because b already holds from 5 to 15.
    ASSERT_EQ(tweaks.size(), 3u);
    EXPECT_EQ(tweaks[0].playSpeedScale, a);
    EXPECT_EQ(tweaks[1].startFrame, 5);
    EXPECT_EQ(tweaks[1].playSpeedScale, b);
    EXPECT_EQ(tweaks[2].startFrame, 15);
    EXPECT_EQ(tweaks[2].playSpeedScale, one);

    const auto none = MergeSpeedTweaks({}, 30, one);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].startFrame, 0);
    EXPECT_EQ(none[0].playSpeedScale, one);
}

}  // namespace
