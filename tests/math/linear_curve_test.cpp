/*
 * Checks a curve stored as evenly spaced float samples: reading it at a time, filling it from a
 * keyframed engine curve, and its JSON form inside an asset. Reading scales the time by fps to a
 * sample position and blends the two neighbours, except in the first interval, which holds the
 * first value. Loading depends on the fps already set on the object and replaces its old samples.
 */
#include "math/linear_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/exception.h"
#include "engine/serializer.h"

namespace {

LinearCurve Samples(std::vector<float> values, int fps = 30) {
    LinearCurve c;
    c.fps = fps;
    c.values = std::move(values);
    return c;
}

TEST(LinearCurve, EvaluatesBetweenSamples) {
    const LinearCurve c = Samples({0, 10, 20});
    EXPECT_EQ(c.fps, 30);
    EXPECT_EQ(c.frameCount(), 3);
    // Duration counts samples, not intervals: 3 / 30 = 0.1, although the last sample sits at 2/30.
    EXPECT_FLOAT_EQ(c.duration(), 0.1f);
    struct Case {
        float time;
        float value;
    };
    // At 30 fps, 0.05 is position 1.5, halfway between 10 and 20, and 0.04 is position 1.2, so 12.
    // Times outside the samples hold the nearest end value, infinity included, and NaN must give 0
    // here.
    const Case cases[] = {
        {0.02f, 0.0f},  // the whole first interval is flat
        {0.05f, 15.0f},
        {-1.0f, 0.0f},
        {5.0f, 20.0f},
        {0.04f, 12.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {std::numeric_limits<float>::infinity(), 20.0f},
    };
    for (const Case& k : cases) EXPECT_NEAR(c.Evaluate(k.time), k.value, 1e-4f) << k.time;
}

TEST(LinearCurve, DegenerateCurves) {
    const LinearCurve one = Samples({7});
    for (const float t : {-1.0f, 0.0f, 0.5f, 100.0f}) EXPECT_EQ(one.Evaluate(t), 7.0f);
    EXPECT_EQ(Samples({}).Evaluate(0.5f), 0.0f);
    // An fps of 0 must give a length of 0, not the infinity that 2 / 0 would be.
    EXPECT_EQ(Samples({1, 2}, 0).duration(), 0.0f);
    EXPECT_EQ(LinearCurve().fps, 30);
    EXPECT_TRUE(LinearCurve().values.empty());
}

TEST(LinearCurve, LoadsSamplesCoveringTheSourceCurve) {
    const engine::AnimationCurve linear = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 3.0f);
    LinearCurve c;
    // A leftover sample, to show that loading replaces the list and does not append to it.
    c.values = {99};
    c.LoadFromAnimationCurve(linear);
    ASSERT_EQ(c.frameCount(), 31);  // 0, 1/30, ..., 1: the last sample is at the last key
    EXPECT_EQ(c.values.front(), 0.0f);
    EXPECT_FLOAT_EQ(c.values.back(), 3.0f);
    EXPECT_NEAR(c.Evaluate(0.5f), 1.5f, 1e-5f);
    EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 3.0f);

    // A last key between two sample times: one sample past it, which the curve holds at its end value.
    LinearCurve partial;
    // Set before loading because fps decides the sample times: 0, 0.1, 0.2 and 0.3 are needed to
    // cover a last key at 0.25.
    partial.fps = 10;
    partial.LoadFromAnimationCurve(engine::AnimationCurve::Linear(0.0f, 1.0f, 0.25f, 2.0f));
    ASSERT_EQ(partial.frameCount(), 4);
    EXPECT_FLOAT_EQ(partial.values[3], 2.0f);
}

TEST(LinearCurve, LoadsNothingFromAnEmptyOrInstantCurve) {
    LinearCurve c;
    // Starts filled, so the empty list after the first load proves that old samples are dropped
    // even when there is nothing to load.
    c.values = {1, 2};
    c.LoadFromAnimationCurve(engine::AnimationCurve());
    EXPECT_TRUE(c.values.empty());
    c.LoadFromAnimationCurve(engine::AnimationCurve({engine::Keyframe(0.0f, 5.0f)}));
    EXPECT_TRUE(c.values.empty());
    // A last key before time 0 leaves no span to sample, just like a single key at 0.
    c.LoadFromAnimationCurve(engine::AnimationCurve({engine::Keyframe(-3.0f, 5.0f)}));
    EXPECT_TRUE(c.values.empty());
    c.fps = 0;
    c.LoadFromAnimationCurve(engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_TRUE(c.values.empty());
}

TEST(LinearCurve, RefusesACurveThatWouldTakeTooManySamples) {
    LinearCurve c;
    // 1e9 seconds at 30 fps would be 3e10 samples, more than a 32-bit int can count. An infinite
    // last key has no finite count at all.
    EXPECT_THROW(c.LoadFromAnimationCurve(engine::AnimationCurve::Linear(0.0f, 0.0f, 1e9f, 1.0f)),
                 engine::ArgumentException);
    EXPECT_THROW(
        c.LoadFromAnimationCurve(engine::AnimationCurve(
            {engine::Keyframe(0.0f, 0.0f), engine::Keyframe(std::numeric_limits<float>::infinity(), 1.0f)})),
        engine::ArgumentException);
}

TEST(LinearCurveAsset, ReadsAndWritesItsCurve) {
    LinearCurveAsset asset;
    engine::ReadFields(asset, nlohmann::json::parse(R"({"curve": {"fps": 10, "values": [1, 2, 4]}})"),
                       "curve.asset.json", "");
    EXPECT_EQ(asset.curve.fps, 10);
    // At 10 fps, 0.15 is position 1.5, halfway between 2 and 4.
    EXPECT_FLOAT_EQ(asset.curve.Evaluate(0.15f), 3.0f);
    const nlohmann::json written = engine::WriteFields(asset);
    EXPECT_EQ(written["curve"]["values"], nlohmann::json::parse("[1.0, 2.0, 4.0]"));
    EXPECT_EQ(written["curve"]["fps"], 10);
}

}  // namespace
