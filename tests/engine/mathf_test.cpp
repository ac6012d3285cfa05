/*
 * Runs Mathf's scalar helpers through a table of small cases, each pairing a lambda with the float
 * it must return. One loop evaluates the rows and prints the label of a row that fails. Integer
 * results are cast to float to fit the table, and the checks with bool or exact int results follow
 * the loop.
 */
#include "engine/mathf.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using engine::Mathf;

struct Case {
    const char* what;
    // A std::function rather than a function pointer, because the NaN row captures a local.
    std::function<float()> eval;
    float expected;
};

TEST(MathfTest, Helpers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"Clamp below", [] { return Mathf::Clamp(-2.0f, -1.0f, 1.0f); }, -1.0f},
        {"Clamp above", [] { return Mathf::Clamp(3.0f, -1.0f, 1.0f); }, 1.0f},
        {"Lerp clamps t", [] { return Mathf::Lerp(0.0f, 10.0f, 1.5f); }, 10.0f},
        {"LerpUnclamped", [] { return Mathf::LerpUnclamped(0.0f, 10.0f, 1.5f); }, 15.0f},
        {"InverseLerp", [] { return Mathf::InverseLerp(2.0f, 6.0f, 3.0f); }, 0.25f},
        {"InverseLerp of an empty range", [] { return Mathf::InverseLerp(2.0f, 2.0f, 3.0f); }, 0.0f},
        {"MoveTowards stops at target", [] { return Mathf::MoveTowards(0.0f, 1.0f, 5.0f); }, 1.0f},
        {"MoveTowards steps", [] { return Mathf::MoveTowards(0.0f, -1.0f, 0.25f); }, -0.25f},
        {"DeltaAngle wraps", [] { return Mathf::DeltaAngle(350.0f, 10.0f); }, 20.0f},
        {"DeltaAngle negative", [] { return Mathf::DeltaAngle(10.0f, 350.0f); }, -20.0f},
        {"DeltaAngle half turn", [] { return Mathf::DeltaAngle(0.0f, 180.0f); }, 180.0f},
        {"Repeat", [] { return Mathf::Repeat(-1.0f, 3.0f); }, 2.0f},
        {"PingPong", [] { return Mathf::PingPong(4.0f, 3.0f); }, 2.0f},
        {"Sign of zero", [] { return Mathf::Sign(0.0f); }, 1.0f},
        {"Round half to even", [] { return Mathf::Round(2.5f); }, 2.0f},
        {"RoundToInt half to even", [] { return static_cast<float>(Mathf::RoundToInt(3.5f)); }, 4.0f},
        {"FloorToInt negative", [] { return static_cast<float>(Mathf::FloorToInt(-0.5f)); }, -1.0f},
        {"FloorToInt NaN", [nan] { return static_cast<float>(Mathf::FloorToInt(nan)); }, 0.0f},
        {"CeilToInt saturates", [] { return static_cast<float>(Mathf::CeilToInt(1e20f)); }, 2147483648.0f},
        {"SmoothStep middle", [] { return Mathf::SmoothStep(0.0f, 1.0f, 0.5f); }, 0.5f},
        {"NextPowerOfTwo", [] { return static_cast<float>(Mathf::NextPowerOfTwo(33)); }, 64.0f},
    };
    // The comparison allows a few units in the last place. The saturating row depends on the cast:
    // the largest int, 2147483647, becomes 2147483648 as a float. DeltaAngle takes the short way
    // round, so 350 to 10 is 20 and not -340.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(c.eval(), c.expected) << c.what;
    // The sum rounds to the next float after 1, so neighbouring floats must count as equal.
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    // The positive value does not fit an int, so the smallest int must come back unchanged.
    EXPECT_EQ(Mathf::Abs(std::numeric_limits<int>::min()), std::numeric_limits<int>::min());
}

}  // namespace
