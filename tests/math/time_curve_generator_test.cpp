/*
 * Checks how a list of speed segments becomes a keyframed curve from time to value. A segment's
 * start and end lie on the value axis, so it lasts (end - start) / speed, and parts of 0 to 1 that
 * no segment covers run at speed 1. Callers set the segment count, then fill the entries, then
 * generate. Generating also writes the neighbour speeds and the connected flag back into the
 * entries, so a reused generator carries state between runs.
 */
#include "math/time_curve_generator.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/exception.h"

namespace {

using engine::Keyframe;

::testing::AssertionResult KeysAre(const engine::AnimationCurve& curve,
                                   const std::vector<Keyframe>& expected) {
    // Sizes are compared first so that the loop can index both lists. Time, value and both
    // tangents each get a tolerance of 1e-5, and a NaN in any of them fails the match.
    const std::vector<Keyframe>& keys = curve.keys();
    if (keys.size() != expected.size())
        return ::testing::AssertionFailure() << keys.size() << " keys, expected " << expected.size();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Keyframe& k = keys[i];
        const Keyframe& e = expected[i];
        const auto near = [](float a, float b) { return a - b < 1e-5f && b - a < 1e-5f; };
        if (!near(k.time, e.time) || !near(k.value, e.value) || !near(k.inTangent, e.inTangent) ||
            !near(k.outTangent, e.outTangent))
            return ::testing::AssertionFailure()
                   << "key " << i << ": (" << k.time << ", " << k.value << ", " << k.inTangent << ", "
                   << k.outTangent << ") expected (" << e.time << ", " << e.value << ", " << e.inTangent
                   << ", " << e.outTangent << ")";
    }
    return ::testing::AssertionSuccess();
}

TimeCurveGenerator With(const std::vector<TimeCurveGenerator::SpeedData>& segments) {
    TimeCurveGenerator g;
    // The count has to come first: an entry can be set only if its index fits the array, which is
    // sized from the count.
    g.SetSpeedDataCount(static_cast<int>(segments.size()));
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto& s = segments[i];
        g.SetSpeedData(static_cast<int>(i), s.start, s.end, s.speed, s.blendIn, s.blendOut);
    }
    return g;
}

TimeCurveGenerator::SpeedData Segment(float start, float end, float speed, float blendIn = 0,
                                      float blendOut = 0) {
    TimeCurveGenerator::SpeedData d;
    d.start = start;
    d.end = end;
    d.speed = speed;
    d.blendIn = blendIn;
    d.blendOut = blendOut;
    return d;
}

TEST(TimeCurveGenerator, NoSegmentsGiveTheIdentityEnd) {
    TimeCurveGenerator g;
    g.GenerateCurve();
    // A single key at (1, 1) and none at 0, so the list is never empty after generating.
    EXPECT_TRUE(KeysAre(g.timeCurve, {Keyframe(1, 1, 1, 1)}));
}

TEST(TimeCurveGenerator, OneSegmentOverTheWholeRange) {
    TimeCurveGenerator g = With({Segment(0, 1, 2)});
    g.GenerateCurve();
    // A value span of 1 at speed 2 ends at time 0.5. The outer tangents are 1, the speed assumed
    // outside the segments, and the inner ones are 2.
    EXPECT_TRUE(KeysAre(g.timeCurve, {Keyframe(0, 0, 1, 2), Keyframe(0.5f, 1, 2, 1)}));
}

TEST(TimeCurveGenerator, GapsRunAtSpeedOne) {
    TimeCurveGenerator g = With({Segment(0.25f, 0.75f, 0.5f)});
    g.GenerateCurve();
    // The gap takes 0.25, the segment (0.75 - 0.25) / 0.5 = 1, and the last gap 0.25 again, which
    // gives the times 0.25, 1.25 and 1.5.
    EXPECT_TRUE(KeysAre(g.timeCurve, {Keyframe(0, 0, 1, 1), Keyframe(0.25f, 0.25f, 1, 0.5f),
                                      Keyframe(1.25f, 0.75f, 0.5f, 1), Keyframe(1.5f, 1, 1, 1)}));
    // Time 0.75 is halfway through the segment, which runs from 0.25 to 1.25, so the value is
    // halfway between 0.25 and 0.75.
    EXPECT_NEAR(g.timeCurve.Evaluate(0.75f), 0.5f, 1e-5f);
}

TEST(TimeCurveGenerator, BlendInRaisesTheSpeedGradually) {
    // Blending does not change the total time of 1 / 2 = 0.5. The first 0.25 of value takes 0.25 /
    // 1.75 = 1/7, so the rest has to run faster than the requested 2 to end on time.
    TimeCurveGenerator g = With({Segment(0, 1, 2, 0.25f)});
    g.GenerateCurve();
    // The blend-in rate is lerp(1.5, 2, 0.5) = 1.75; the rest runs at (1 - 0.25) / (0.5 - 1/7) = 2.1.
    EXPECT_TRUE(KeysAre(g.timeCurve, {Keyframe(0, 0, 1, 1), Keyframe(1.0f / 7, 0.25f, 2.1f, 2.1f),
                                      Keyframe(0.5f, 1, 2.1f, 1)}));
}

TEST(TimeCurveGenerator, BlendOutEndsAtTheNextSpeed) {
    // Nothing follows the segment, so the speed it blends toward is the default 1, seen as the
    // incoming tangent of the last key.
    TimeCurveGenerator g = With({Segment(0, 1, 2, 0, 0.25f)});
    g.GenerateCurve();
    // The mirror of the blend-in: rateOut = lerp(1.5, 2, 0.5) = 1.75, so the blend-out starts at
    // value 0.75, time 0.5 - 1/7, and the segment runs at 0.75 / (0.5 - 1/7) = 2.1 before it.
    EXPECT_TRUE(KeysAre(g.timeCurve, {Keyframe(0, 0, 1, 2.1f), Keyframe(0.5f - 1.0f / 7, 0.75f, 2.1f, 2.1f),
                                      Keyframe(0.5f, 1, 1, 1)}));
}

TEST(TimeCurveGenerator, TouchingSegmentsAreConnected) {
    TimeCurveGenerator g = With({Segment(0, 0.5f, 2), Segment(0.5f, 1, 0.5f)});
    g.GenerateCurve();
    EXPECT_FALSE(g.datas[0].connected);
    // The flag sits on the later segment of a touching pair, so the first one never gets it here.
    EXPECT_TRUE(g.datas[1].connected);
    EXPECT_EQ(g.datas[1].prevSpeed, 2.0f);
    EXPECT_EQ(g.datas[0].nextSpeed, 0.5f);
    // The last segment has no follower and gets the default speed 1. The times below are 0.5 / 2 =
    // 0.25 and then 0.25 + 0.5 / 0.5 = 1.25.
    EXPECT_EQ(g.datas[1].nextSpeed, 1.0f);
    // The second segment opens no key of its own: it continues from the first one's end.
    EXPECT_TRUE(KeysAre(g.timeCurve,
                        {Keyframe(0, 0, 1, 2), Keyframe(0.25f, 0.5f, 2, 0.5f), Keyframe(1.25f, 1, 0.5f, 1)}));
}

TEST(TimeCurveGenerator, ConnectedIsNeverCleared) {
    TimeCurveGenerator g = With({Segment(0, 0.5f, 2), Segment(0.5f, 1, 0.5f)});
    g.GenerateCurve();
    // Moving the start to 0.7 opens a gap after 0.5. Neither this call nor the next run resets the
    // flag, while the previous speed goes back to the 1 of the gap.
    g.SetSpeedData(1, 0.7f, 1, 0.5f, 0, 0);
    g.GenerateCurve();
    EXPECT_TRUE(g.datas[1].connected);
    EXPECT_EQ(g.datas[1].prevSpeed, 1.0f);  // rewritten on every run
}

TEST(TimeCurveGenerator, ArrayGrowsOnlyWhenTooShort) {
    TimeCurveGenerator g;
    g.SetSpeedDataCount(2);
    g.SetSpeedData(1, 0.1f, 0.2f, 3, 0, 0);
    ASSERT_EQ(g.datas.size(), 2u);
    g.SetSpeedDataCount(3);
    g.SetSpeedData(0, 0.3f, 0.4f, 1, 0, 0);
    ASSERT_EQ(g.datas.size(), 3u);
    EXPECT_EQ(g.datas[1].speed, 0.0f);  // earlier entries are not kept when the array is replaced
    EXPECT_EQ(g.datas[0].start, 0.3f);
    // Lowering the count keeps the longer array and its contents. Index 2 is still accepted, so
    // the limit is the array's length and not the count in use.
    g.SetSpeedDataCount(1);
    g.SetSpeedData(2, 0.5f, 0.6f, 1, 0, 0);
    EXPECT_EQ(g.datas.size(), 3u);
    EXPECT_EQ(g.datas[0].start, 0.3f);
}

TEST(TimeCurveGenerator, BadIndexesAndCountsAreRefused) {
    TimeCurveGenerator g;
    g.SetSpeedDataCount(2);
    EXPECT_THROW(g.SetSpeedData(2, 0, 1, 1, 0, 0), engine::IndexOutOfRangeException);
    EXPECT_THROW(g.SetSpeedData(-1, 0, 1, 1, 0, 0), engine::IndexOutOfRangeException);
    g.SetSpeedDataCount(5);
    // The count was raised to 5 without setting an entry, so the array is shorter than the count
    // and generating is refused.
    EXPECT_THROW(g.GenerateCurve(), engine::InvalidOperationException);
    TimeCurveGenerator negative;
    // A negative count leaves no valid index, not even 0, but generating treats it like a count of
    // zero.
    negative.SetSpeedDataCount(-4);
    EXPECT_THROW(negative.SetSpeedData(0, 0, 1, 1, 0, 0), engine::IndexOutOfRangeException);
    negative.GenerateCurve();  // no segments in use
    EXPECT_TRUE(KeysAre(negative.timeCurve, {Keyframe(1, 1, 1, 1)}));
}

}  // namespace
