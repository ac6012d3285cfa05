/*
 * Drives a debug component that tests two triangles, given by six corner nodes, for overlap on the
 * ground plane and draws their outlines in green or red. Each test places the corners, calls the
 * draw method directly, then reads the hit flag and the lines caught by a sink. The sink is global
 * state shared with the engine, so the fixture installs it before each test and removes it
 * afterwards.
 */
#include "math/test_triangle_overlap.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/gizmos.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace {

using engine::Vector3;

class TriangleOverlapTool : public ::testing::Test {
protected:
    void SetUp() override {
        scene = &engine::SceneManager::CreateScene("TriangleOverlapScene");
        tool = engine::Node::CreateIn(*scene, "tool")->AddComponent<TestTriangleOverlap>();
        engine::Gizmos::SetSink([this](const engine::GizmoLine& line) { lines.push_back(line); });
    }
    void TearDown() override {
        // The sink captures this fixture, so it has to be removed before the fixture is destroyed,
        // or a later draw would write into a dead vector.
        engine::Gizmos::SetSink({});
        engine::SceneManager::UnloadScene(*scene);
    }
    engine::Ref<engine::Node> Corner(Vector3 p) {
        engine::Node* n = engine::Node::CreateIn(*scene, "corner");
        n->transform().set_position(p);
        return n;
    }
    // The second triangle lies at x offset dx; heights differ to show only (x, z) counts.
    void Place(float dx) {
        // In (x, z) the first triangle is (0,0), (2,0), (0,2). An offset of 1 puts the corner
        // (1,0) on its edge and makes the areas overlap, while an offset of 5 starts well past its
        // largest x of 2.
        tool->a = Corner({0, 0, 0});
        tool->b = Corner({2, 5, 0});
        tool->c = Corner({0, -3, 2});
        tool->x = Corner({dx, 1, 0});
        tool->y = Corner({dx + 2, 1, 0});
        tool->z = Corner({dx, 1, 2});
    }
    engine::Scene* scene = nullptr;
    TestTriangleOverlap* tool = nullptr;
    std::vector<engine::GizmoLine> lines;
    // Stays empty except in the destruction test, where the sink uses it to reach a corner.
    engine::Ref<engine::Node> toolCorner;
};

TEST_F(TriangleOverlapTool, OverlappingTrianglesDrawGreen) {
    Place(1.0f);
    tool->OnDrawGizmos();
    EXPECT_TRUE(tool->hit);
    // Three edges for each triangle: indexes 0 to 2 belong to a, b, c and 3 to 5 to x, y, z.
    ASSERT_EQ(lines.size(), 6u);
    for (const engine::GizmoLine& line : lines) EXPECT_EQ(line.color, engine::Color(0, 1, 0, 1));
    // The outline uses the 3D positions: a to b, then b to c, c to a.
    EXPECT_EQ(lines[0].from, Vector3(0, 0, 0));
    EXPECT_EQ(lines[0].to, Vector3(2, 5, 0));
    EXPECT_EQ(lines[5].from, Vector3(1, 1, 2));
    EXPECT_EQ(lines[5].to, Vector3(1, 1, 0));
}

TEST_F(TriangleOverlapTool, SeparateTrianglesDrawRed) {
    Place(5.0f);
    // A stale hit, which the draw call must overwrite with false.
    tool->hit = true;
    tool->OnDrawGizmos();
    EXPECT_FALSE(tool->hit);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3].color, engine::Color(1, 0, 0, 1));
    EXPECT_EQ(engine::Gizmos::color(), engine::Color(1, 1, 1, 1));  // the colour is restored
}

TEST_F(TriangleOverlapTool, NothingHappensWithoutAllCornersOrWithoutASink) {
    Place(1.0f);
    engine::Node* gone = tool->z.get();
    // Destroying the node leaves the tool with five usable corners, and then neither the flag nor
    // the outline may change.
    engine::Object::DestroyImmediate(gone);
    tool->OnDrawGizmos();
    EXPECT_FALSE(tool->hit);
    EXPECT_TRUE(lines.empty());
    // Fresh corners that do overlap, so the missing sink alone explains why hit stays false.
    Place(1.0f);
    engine::Gizmos::SetSink({});
    tool->OnDrawGizmos();
    EXPECT_FALSE(tool->hit);
}

TEST_F(TriangleOverlapTool, AnOutlineSinkMayDestroyTheToolWhileItDraws) {
    Place(1.0f);
    engine::Ref<engine::Node> node = &tool->node();
    engine::Gizmos::SetSink([&](const engine::GizmoLine& line) {
        lines.push_back(line);
        // The first line destroys the tool while its draw call is still running. Later lines find
        // the reference empty and do not destroy it twice. After the call the test must not touch
        // the tool pointer.
        if (engine::Node* n = node.get()) engine::Object::DestroyImmediate(n);
        if (engine::Node* corner = toolCorner.get()) engine::Object::DestroyImmediate(corner);
    });
    toolCorner = tool->a;
    tool->OnDrawGizmos();
    EXPECT_FALSE(node);
    EXPECT_EQ(lines.size(), 6u);  // the outline was taken before the first line went out
}

}  // namespace
