/*
 * Pins the angle conventions of the vector helpers, in degrees. On the ground plane a heading
 * starts at +Z and grows toward +X, while 2D angles start at +X and grow toward +Y. The last test
 * demands exact equality with GameMath, so the helpers cannot switch to another trigonometry
 * source unnoticed.
 */
#include "math/vector_ext_game.h"

#include <gtest/gtest.h>

#include <vector>

#include "math/game_math.h"

namespace {

using engine::Vector2;
using engine::Vector3;

constexpr float kTol = 1e-5f;

TEST(VectorExtGameTest, PlainRotateTurnsZTowardX) {
    struct Case {
        Vector3 in;
        float degree;
        Vector3 out;
    };
    // The height must pass through unchanged. A y of 5 also marks the row that starts at heading
    // 0, whose result must therefore read as heading 90.
    const std::vector<Case> cases = {
        {{0, 5, 1}, 90, {1, 5, 0}},
        {{1, 0, 0}, 90, {0, 0, -1}},
        {{0, 0, 1}, 180, {0, 0, -1}},
        {{0, 2, 1}, -90, {-1, 2, 0}},
    };
    for (const auto& c : cases) {
        const Vector3 r = VectorExt::PlainRotateGame(c.in, c.degree);
        EXPECT_NEAR(r.x, c.out.x, kTol) << c.degree;
        EXPECT_NEAR(r.y, c.out.y, kTol) << c.degree;
        EXPECT_NEAR(r.z, c.out.z, kTol) << c.degree;
        // A rotated direction's heading moved by the angle.
        if (c.in.y == 5) EXPECT_NEAR(VectorExt::PlainEulerY(r), 90.0f, kTol);
    }
}

TEST(VectorExtGameTest, HeadingsOnTheGroundPlane) {
    EXPECT_NEAR(VectorExt::PlainEulerY({1, 0, 0}), 90.0f, kTol);
    EXPECT_NEAR(VectorExt::PlainEulerY({0, 0, 1}), 0.0f, kTol);
    EXPECT_NEAR(VectorExt::PlainEulerY({-1, 7, 0}), -90.0f, kTol);
}

TEST(VectorExtGameTest, PairAnglesFoldIntoFullTurn) {
    // The clockwise form is the second angle minus the first: 0 - 90 = -90, folded to 270. The
    // counter-clockwise form swaps the sign. The one-vector form does not fold, so (-1, 0) gives
    // -180.
    EXPECT_NEAR(VectorExt::AngleCWGame(Vector2{0, 1}, Vector2{1, 0}), 270.0f, 1e-4f);
    EXPECT_NEAR(VectorExt::AngleCWGame(Vector2{1, 0}, Vector2{0, 1}), 90.0f, 1e-4f);
    EXPECT_NEAR(VectorExt::AngleCCWGame(Vector2{1, 0}, Vector2{0, 1}), 270.0f, 1e-4f);
    EXPECT_NEAR(VectorExt::AngleCCWGame(Vector2{-1, 0}), -180.0f, 1e-4f);
}

TEST(VectorExtGameTest, UsesThePluginTrigonometryBitForBit) {
    const float r = 33.0f * VectorExt::kDeg2Rad;
    const Vector2 f = VectorExt::Vector2ForAngleGame(33.0f);
    EXPECT_EQ(f.x, GameMath::Cos(r));
    EXPECT_EQ(f.y, GameMath::Sin(r));
    const Vector2 v = VectorExt::RotateGame({2, -1}, 33.0f);
    // Float rounding depends on the order of operations, so this repeats x * cos - y * sin exactly
    // as the helper must compute it.
    EXPECT_EQ(v.x, 2.0f * GameMath::Cos(r) - -1.0f * GameMath::Sin(r));
    EXPECT_EQ(VectorExt::AngleCWGame(Vector2{3, 4}), GameMath::Atan2(4, 3) * VectorExt::kRad2Deg);
}

}  // namespace
