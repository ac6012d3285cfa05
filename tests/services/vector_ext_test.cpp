/*
 * Pins down the sign, range and axis conventions of the vector helpers with small hand-checked
 * values: angles, rotations, turn sense, component picks, Euler angles and random points in a
 * rectangle. Exact results are compared with EXPECT_EQ, and those that go through trigonometry
 * with a small tolerance. The helpers called CW count positive from +x towards +y, so go by the
 * tables rather than by the names.
 */
#include "services/vector_ext.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/random.h"

namespace {

using engine::Vector2;
using engine::Vector3;

constexpr float kTol = 1e-5f;

// A vector and the angle in degrees that AngleCW must give for it.
struct AngleCase {
    Vector2 v;
    float cw;
};

TEST(VectorExtTest, PlatformAnglesOfAxes) {
    // The angle runs from +x, positive towards +y, and the zero vector gives 0.
    const std::vector<AngleCase> cases = {
        {{1, 0}, 0.0f},    {{0, 1}, 90.0f}, {{-1, 0}, 180.0f},
        {{0, -1}, -90.0f}, {{0, 0}, 0.0f},  {{1, 1}, 45.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(VectorExt::AngleCW(c.v), c.cw, kTol) << c.v.x << "," << c.v.y;
        EXPECT_NEAR(VectorExt::AngleCCW(c.v), -c.cw, kTol) << c.v.x << "," << c.v.y;
    }
    // Along -x the counter-clockwise form gives -180, not 180.
    EXPECT_EQ(VectorExt::AngleCCW({-1, 0}), -180.0f);
}

TEST(VectorExtTest, PairAnglesFoldIntoFullTurn) {
    // The pair form is the second angle minus the first, folded: 0 - 90 = -90, and adding 360
    // gives 270.
    EXPECT_NEAR(VectorExt::AngleCW({0, 1}, {1, 0}), 270.0f, kTol);
    EXPECT_NEAR(VectorExt::AngleCW({1, 0}, {0, 1}), 90.0f, kTol);
    // The counter-clockwise angles are negated before the subtraction: -90 - 0 = -90, again folded
    // to 270.
    EXPECT_NEAR(VectorExt::AngleCCW({1, 0}, {0, 1}), 270.0f, kTol);
    EXPECT_NEAR(VectorExt::FoldAngleDifference(360.0f), 360.0f, 0.0f);  // only d > 360 is folded down
    // 370 - 360 = 10, and below, -90 + 360 = 270.
    EXPECT_EQ(VectorExt::FoldAngleDifference(370.0f), 10.0f);
    EXPECT_EQ(VectorExt::FoldAngleDifference(-90.0f), 270.0f);
}

TEST(VectorExtTest, RotationsTurnCounterClockwiseInOwnAxes) {
    const Vector2 r = VectorExt::Rotate({1, 0}, 90.0f);
    EXPECT_NEAR(r.x, 0.0f, kTol);
    EXPECT_NEAR(r.y, 1.0f, kTol);
    const Vector2 f = VectorExt::Vector2ForAngle(180.0f);
    EXPECT_NEAR(f.x, -1.0f, kTol);
    EXPECT_NEAR(f.y, 0.0f, kTol);
    // Clockwise maps (x, y) to (y, -x) and counter-clockwise to (-y, x), without rounding, so
    // exact equality holds.
    const Vector2 cw = VectorExt::Rotate90CW({2, 3});
    const Vector2 ccw = VectorExt::Rotate90CCW({2, 3});
    EXPECT_EQ(cw.x, 3.0f);
    EXPECT_EQ(cw.y, -2.0f);
    EXPECT_EQ(ccw.x, -3.0f);
    EXPECT_EQ(ccw.y, 2.0f);
}

TEST(VectorExtTest, CrossAndTurnSense) {
    // x1 * y2 - y1 * x2 = 1 * 1 - 0 * 0 = 1. A positive product goes with ClockWiseTo and a
    // negative one with CounterClockWiseTo.
    EXPECT_EQ(VectorExt::Cross({1, 0}, {0, 1}), 1.0f);
    EXPECT_TRUE(VectorExt::ClockWiseTo({1, 0}, {0, 1}));
    EXPECT_FALSE(VectorExt::CounterClockWiseTo({1, 0}, {0, 1}));
    EXPECT_TRUE(VectorExt::CounterClockWiseTo({0, 1}, {1, 0}));
    // Parallel vectors have a product of 1 * 2 - 1 * 2 = 0, which does not count as a clockwise
    // turn.
    EXPECT_FALSE(VectorExt::ClockWiseTo({1, 1}, {2, 2}));
}

TEST(VectorExtTest, ComponentPicksAndSwap) {
    const Vector3 v{1, 2, 3};
    struct Pick {
        Vector2 got;
        float x, y;
    };
    const std::vector<Pick> picks = {
        {VectorExt::XY(v), 1, 2},
        {VectorExt::YX(v), 2, 1},
        {VectorExt::XZ(v), 1, 3},
        {VectorExt::ZX(v), 3, 1},
        {VectorExt::YZ(v), 2, 3},
        {VectorExt::ZY(v), 3, 2},
        {VectorExt::SwapXY(VectorExt::ZX(v)), 1, 3},
    };
    for (std::size_t i = 0; i < picks.size(); ++i) {
        EXPECT_EQ(picks[i].got.x, picks[i].x) << i;
        EXPECT_EQ(picks[i].got.y, picks[i].y) << i;
    }
    const Vector3 a = VectorExt::Abs(Vector3{-1, 2, -3});
    EXPECT_EQ(a.x, 1.0f);
    EXPECT_EQ(a.z, 3.0f);
    EXPECT_EQ(VectorExt::Abs(Vector2{-0.5f, -2}).x, 0.5f);
}

TEST(VectorExtTest, EulerGameIsTheEngineEuler) {
    const auto q = QuaternionExt::EulerGame(10, 20, 30);
    const auto e = engine::Quaternion::Euler(10, 20, 30);
    EXPECT_EQ(q.x, e.x);
    EXPECT_EQ(q.w, e.w);
    const auto y90 = QuaternionExt::EulerGame(Vector3{0, 90, 0});
    // A quaternion holds the half angle: the sine and cosine of 45 degrees are both about 0.7071.
    EXPECT_NEAR(y90.y, 0.70710677f, kTol);
    EXPECT_NEAR(y90.w, 0.70710677f, kTol);
}

TEST(VectorExtTest, RandomPointStaysInRect) {
    engine::Random::InitState(3);
    // The arguments are x, y, width and height, so x spans -2 to 2 and y spans 5 to 6. Points on
    // the border are allowed.
    const engine::Rect rect(-2.0f, 5.0f, 4.0f, 1.0f);
    for (int i = 0; i < 100; ++i) {
        const auto p = VectorExt::RandomPointInRect(rect);
        EXPECT_GE(p.x, -2.0f);
        EXPECT_LE(p.x, 2.0f);
        EXPECT_GE(p.y, 5.0f);
        EXPECT_LE(p.y, 6.0f);
    }
}

}  // namespace
