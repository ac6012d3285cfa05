/*
 * Checks debug line drawing by installing a sink that collects the emitted lines in a vector.
 * Colour, matrix and sink are static state that outlives a test, so the fixture resets the player
 * loop before and after each one. The tests then look at the captured endpoints and colours, or at
 * the absence of lines once the sink is gone.
 */
#include "engine/gizmos.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/player_loop.h"
#include "engine/quaternion.h"

namespace {

using engine::Color;
using engine::GizmoLine;
using engine::Gizmos;
using engine::Vector3;

class GizmosTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before SetSink, because the reset also removes the sink.
        engine::PlayerLoop::Reset();
        Gizmos::SetSink([this](const GizmoLine& line) { lines.push_back(line); });
    }
    // The sink captures this fixture, so it has to be detached before the fixture is destroyed.
    void TearDown() override { engine::PlayerLoop::Reset(); }
    std::vector<GizmoLine> lines;
};

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST_F(GizmosTest, LinesCarryTheCurrentColourAndMatrix) {
    Gizmos::set_color(Color::red());
    Gizmos::DrawLine(Vector3(0, 0, 0), Vector3(1, 0, 0));
    Gizmos::set_color(Color::green());
    // Scale acts first, then rotation, then translation: (1,0,0) becomes (2,0,0), then (0,0,-2),
    // then (10,0,-2).
    Gizmos::set_matrix(
        engine::Matrix4x4::TRS(Vector3(10, 0, 0), engine::Quaternion::Euler(0, 90, 0), Vector3(2, 2, 2)));
    Gizmos::DrawLine(Vector3(0, 0, 0), Vector3(1, 0, 0));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].color, Color::red());
    ExpectNear(lines[0].to, Vector3(1, 0, 0));
    EXPECT_EQ(lines[1].color, Color::green());
    ExpectNear(lines[1].from, Vector3(10, 0, 0));
    // A quarter turn about y takes +x to -z; the scale doubles the length.
    ExpectNear(lines[1].to, Vector3(10, 0, -2));
}

TEST_F(GizmosTest, WireCubeDrawsTwelveEdgesOfTheBox) {
    // The arguments are centre and full size, so the box runs from the origin to (2,4,6).
    Gizmos::DrawWireCube(Vector3(1, 2, 3), Vector3(2, 4, 6));
    ASSERT_EQ(lines.size(), 12u);
    for (const GizmoLine& line : lines) {
        const Vector3 d = line.to - line.from;
        // Each edge runs along exactly one axis with that axis's full size.
        const int axes = (d.x != 0) + (d.y != 0) + (d.z != 0);
        EXPECT_EQ(axes, 1);
        // The signed comparison also requires each edge to run from the lower to the higher
        // corner.
        EXPECT_TRUE(d.x == 2 || d.y == 4 || d.z == 6);
        for (const Vector3 p : {line.from, line.to}) {
            EXPECT_TRUE(p.x == 0 || p.x == 2);
            EXPECT_TRUE(p.y == 0 || p.y == 4);
            EXPECT_TRUE(p.z == 0 || p.z == 6);
        }
    }
}

TEST_F(GizmosTest, NothingHappensWithoutASinkAndResetRestoresDefaults) {
    Gizmos::set_color(Color::blue());
    Gizmos::SetSink(nullptr);
    EXPECT_FALSE(Gizmos::active());
    Gizmos::DrawLine(Vector3(0, 0, 0), Vector3(1, 1, 1));
    Gizmos::DrawWireCube(Vector3(0, 0, 0), Vector3(1, 1, 1));
    EXPECT_TRUE(lines.empty());
    Gizmos::SetSink([this](const GizmoLine& line) { lines.push_back(line); });
    Gizmos::set_matrix(engine::Matrix4x4::Translate(Vector3(5, 5, 5)));
    engine::PlayerLoop::Reset();
    EXPECT_FALSE(Gizmos::active());
    // Blue was set above, so white shows that the reset restored the default.
    EXPECT_EQ(Gizmos::color(), Color::white());
    EXPECT_TRUE(Gizmos::matrix().isIdentity());
}

}  // namespace
