// Occluder outlines: one edge quad per edge, baked into world space unless dynamic.
#include "physics/combat/sight_occluder_mesh.h"

#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace {

class SightOccluderMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = &engine::SceneManager::CreateScene("Occluders");
        engine::SceneManager::SetActiveScene(*scene);
    }
    void TearDown() override { engine::SceneManager::UnloadScene(*scene); }
    // The object stands at (10, 3, 20), away from the origin, so that baked and local vertices
    // differ. The fields are set before BuildMesh, which reads them.
    SightOccluderMesh* Outline(std::vector<engine::Vector2> points, bool loop, bool dynamic) {
        engine::Node* node = engine::Node::CreateIn(*scene, "Outline");
        node->transform().set_localPosition({10.0f, 3.0f, 20.0f});
        auto* outline = node->AddComponent<SightOccluderMesh>();
        outline->vertices = std::move(points);
        outline->loop = loop;
        outline->dynamic = dynamic;
        outline->BuildMesh();
        return outline;
    }
    engine::Scene* scene = nullptr;
};

// An open outline of n points has n - 1 edges and a closed one n, so the square gives 3 or 4
// quads. Quads share no vertices: each has 4 of its own and 6 indices, forming the triangles 0, 1,
// 2 and 1, 2, 3 along a common diagonal.
TEST_F(SightOccluderMeshTest, OneQuadPerEdge) {
    const std::vector<engine::Vector2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    struct Case {
        const char* label;
        std::vector<engine::Vector2> points;
        bool loop;
        int quads;
    };
    const Case cases[] = {
        {"4 points, open", square, false, 3},
        {"4 points, closed", square, true, 4},
        {"2 points, open", {{0, 0}, {2, 0}}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const engine::Mesh* mesh = Outline(c.points, c.loop, true)->mesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->vertexCount(), 4 * c.quads);
        EXPECT_EQ(mesh->uv().size(), static_cast<std::size_t>(4 * c.quads));
        const std::vector<int> triangles = mesh->triangles();
        ASSERT_EQ(triangles.size(), static_cast<std::size_t>(6 * c.quads));
        EXPECT_EQ(std::vector<int>(triangles.begin(), triangles.begin() + 6),
                  (std::vector<int>{0, 1, 2, 1, 2, 3}));
    }
    EXPECT_EQ(Outline({}, true, false)->mesh(), nullptr) << "no points, no mesh";
}

// The two outlines differ only in the dynamic flag. The dynamic one keeps the point (1, 0) as (1,
// 0, 0) in its own space, while the static one adds the object's x and z: 1 + 10 = 11 and 0 + 20 =
// 20, with its height of 3 left out.
TEST_F(SightOccluderMeshTest, StaticOutlinesAreBakedIntoWorldSpaceOnTheGround) {
    const engine::Mesh* local = Outline({{0, 0}, {1, 0}}, false, true)->mesh();
    const engine::Mesh* baked = Outline({{0, 0}, {1, 0}}, false, false)->mesh();
    // Quad of the edge (0,0)-(1,0): a, b, a, b; the second pair carries texture v = 1.
    EXPECT_EQ(local->vertices()[1], (engine::Vector3{1, 0, 0}));
    EXPECT_EQ(local->vertices()[3], (engine::Vector3{1, 0, 0}));
    EXPECT_EQ(local->uv()[2], (engine::Vector2{0, 1}));
    EXPECT_EQ(baked->vertices()[1], (engine::Vector3{11, 0, 20})) << "height dropped, position added";
}

TEST_F(SightOccluderMeshTest, TheUpdaterKeepsADynamicOutlineOnItsObject) {
    SightOccluderMesh* outline = Outline({{0, 0}, {1, 0}}, false, true);
    auto* updater = outline->node().AddComponent<SightOccluderMeshUpdater>();
    ASSERT_EQ(updater->occluderMesh(), outline);
    outline->transform().set_localPosition({-4.0f, 1.0f, 2.0f});
    // Called by hand in place of an engine frame. A dynamic mesh keeps its local vertices, so
    // moving the object has to show in occluderMatrix: the local origin maps to (-4, 0, 2), again
    // without the height of 1.
    updater->LateUpdate();
    EXPECT_EQ(outline->occluderMatrix.MultiplyPoint3x4({0, 0, 0}), (engine::Vector3{-4, 0, 2}));
}

}  // namespace
