/*
 * Checks how an AnimationCurve turns a time into a value and how it looks after its list of keys.
 * The cases cover interpolation between keys, times outside them, wrap modes, refused changes and
 * the exact bits of the results. Expected values are worked out by hand except for the last test,
 * which compares a hash over many samples.
 */
#include "engine/animation_curve.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstdint>
#include <cstring>
#include "engine/exception.h"

namespace {

using engine::AnimationCurve;
using engine::Keyframe;
using engine::WrapMode;

TEST(AnimationCurveTest, HermiteValues) {
    const AnimationCurve linear = AnimationCurve::Linear(0, 0, 2, 4);
    // Flat tangents at both ends give 3t² - 2t³, so t = 0.25 yields 0.1875 - 0.03125 = 0.15625.
    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    // Both keys have the value 0, so the bump comes from the tangents alone: at t = 0.5 they add
    // 0.125 * 4 and -0.125 * -4, which makes 1.
    const AnimationCurve bump({Keyframe(0, 0, 0, 4), Keyframe(1, 0, -4, 0)});
    // An infinite tangent holds the left key's value until the next key's time is reached: still 1
    // at 0.99, then 3 at 1.
    AnimationCurve step({Keyframe(0, 1, 0, INFINITY), Keyframe(1, 3, 0, 0)});
    const struct {
        const AnimationCurve* curve;
        float time, expected;
    } cases[] = {
        {&linear, 0.5f, 1.0f}, {&linear, 2.0f, 4.0f}, {&linear, -1.0f, 0.0f},
        {&linear, 3.0f, 4.0f}, {&ease, 0.5f, 0.5f},   {&ease, 0.25f, 0.15625f},
        {&bump, 0.5f, 1.0f},   {&step, 0.99f, 1.0f},  {&step, 1.0f, 3.0f},
    };
    for (auto& c : cases) EXPECT_FLOAT_EQ(c.curve->Evaluate(c.time), c.expected) << c.time;
}

TEST(AnimationCurveTest, EdgeCasesAndWrapModes) {
    EXPECT_EQ(AnimationCurve().Evaluate(1.0f), 0.0f);
    EXPECT_EQ(AnimationCurve({Keyframe(3, 7)}).Evaluate(-10.0f), 7.0f);
    AnimationCurve loop = AnimationCurve::Linear(0, 0, 1, 1);
    loop.set_postWrapMode(WrapMode::Loop);
    loop.set_preWrapMode(WrapMode::PingPong);
    EXPECT_FLOAT_EQ(loop.Evaluate(1.25f), 0.25f);
    // Ping-pong mirrors the time at 0 and gives 0.25, where looping would give 0.75.
    EXPECT_FLOAT_EQ(loop.Evaluate(-0.25f), 0.25f);
    EXPECT_EQ(loop.Evaluate(NAN), 0.0f);
}

TEST(AnimationCurveTest, KeysStaySortedAndDuplicateTimesAreRefused) {
    AnimationCurve c({Keyframe(1, 1), Keyframe(0, 0)});
    EXPECT_EQ(c.keys()[0].time, 0.0f);
    EXPECT_EQ(c.AddKey(0.5f, 9.0f), 1);
    EXPECT_EQ(c.AddKey(0.5f, 2.0f), -1);
    c.RemoveKey(1);
    EXPECT_EQ(c.length(), 2);
    EXPECT_THROW(c.RemoveKey(5), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(c.AddKey(NAN, 1.0f), engine::ArgumentException);
    // The bad key stands between two good ones, so a setter that stored keys while checking them
    // would leave a partial list behind.
    EXPECT_THROW(c.set_keys({Keyframe(0, 0), Keyframe(NAN, 1), Keyframe(1, 1)}), engine::ArgumentException);
    EXPECT_EQ(c.length(), 2) << "a refused change leaves the keys as they were";
}

TEST(AnimationCurveTest, EvaluationIsBitExactAcrossRuns) {
    const AnimationCurve c(
        {Keyframe(0, 0.1f, 0.3f, 0.7f), Keyframe(0.7f, 2.3f, -1.1f, 0.2f), Keyframe(1.9f, -0.4f, 0, 0)});
    std::uint32_t hash = 2166136261u;
    // Times run from 0 to 2 in steps of 0.02, so the last samples lie past the final key at 1.9
    // and cover the held end as well.
    for (int i = 0; i <= 100; ++i) {
        const float v = c.Evaluate(static_cast<float>(i) / 50.0f);
        std::uint32_t bits;
        // Copies the raw bits, since comparing floats would hide tiny differences. The unsigned
        // multiplication below wraps around by definition.
        std::memcpy(&bits, &v, 4);
        hash = (hash ^ bits) * 16777619u;
    }
    // Golden hash of 101 samples: a change of the evaluation order or formula changes the bits.
    EXPECT_EQ(hash, 115910440u);
}

}  // namespace
