// Baking a ground mesh into the mesh ground-height provider: coordinates, heights, buckets, and the
// refusal of meshes and grids it cannot bake.
#include <gtest/gtest.h>

#include "common/log_capture.h"
#include "engine/exception.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "physics/ground_height.h"

namespace {

class MeshBakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = &engine::SceneManager::CreateScene("Bake");
        engine::SceneManager::SetActiveScene(*scene);
        provider = engine::Node::CreateIn(*scene, "Ground")->AddComponent<MeshGroundHeight>();
        // Two triangles over [0, 4] x [0, 2], a ramp rising along x from height 0 to 4.
        mesh.set_vertices({{0, 0, 0}, {4, 4, 0}, {4, 4, 2}, {0, 0, 2}});
        mesh.SetTriangles({0, 1, 2, 0, 2, 3}, 0);
        provider->mesh = &mesh;
        // The counts are cells along x and z. The mesh spans 4 by 2, so 2 and 1 make two square
        // cells of side 2.
        provider->gridXCount = 2;
        provider->gridYCount = 1;
    }
    // The scene goes first, while the mesh member is still alive, so the provider never outlasts
    // the mesh it points to.
    void TearDown() override { engine::SceneManager::UnloadScene(*scene); }

    testsupport::LogCapture log;
    engine::Scene* scene = nullptr;
    engine::Mesh mesh;
    MeshGroundHeight* provider = nullptr;
};

TEST_F(MeshBakeTest, BakesCoordinatesHeightsAndBuckets) {
    provider->ReadMesh();
    EXPECT_EQ(provider->indecies, (std::vector<int>{0, 1, 2, 0, 2, 3}));
    ASSERT_EQ(provider->coords.size(), 4u);
    EXPECT_EQ(provider->coords[2], (engine::Vector2{4, 2})) << "(x, z) of the vertex";
    EXPECT_EQ(provider->heights, (std::vector<float>{0, 4, 4, 0}));
    EXPECT_EQ(provider->gridMin, (engine::Vector2{0, 0}));
    EXPECT_EQ(provider->gridSize, (engine::Vector2{2, 2}));
    ASSERT_EQ(provider->gridIndexSerialization.size(), 2u);
    // The first triangle (0, 4, 4 on x) touches both buckets; the second one too (the diagonal).
    EXPECT_EQ(provider->gridIndexSerialization[0].list, (std::vector<int>{0, 3}));
    // An entry is the position in indecies where a triangle starts, not the triangle's number: the
    // second triangle is 3.
    EXPECT_EQ(provider->gridIndexSerialization[1].list, (std::vector<int>{0, 3}));
    // Four entries over two buckets make 2.
    EXPECT_EQ(provider->avrageIndexCount, 2.0f);
    EXPECT_EQ(log.Lines().size(), 2u) << "one line per triangle";
    EXPECT_EQ(log.Lines().front(), "Triangle 0 1 2 = (0.00, 0.00) (4.00, 0.00) (4.00, 2.00)");
    // The lookup reads what was baked.
    provider->Init();
    // The ramp's height equals x. This point lies above the diagonal z = x / 2, in the second
    // triangle and the first bucket; the next one lies below it, in the first triangle and the
    // second bucket.
    EXPECT_FLOAT_EQ(provider->GetGroundHeight({1.0f, 0.0f, 1.5f}), 1.0f);
    EXPECT_FLOAT_EQ(provider->GetGroundHeight({3.0f, 0.0f, 0.5f}), 3.0f);
}

TEST_F(MeshBakeTest, RefusesWhatItCannotBakeAndChangesNothing) {
    struct Case {
        const char* label;
        int gridX, gridY;
        bool emptyMesh, noMesh;
        const char* message;
    };
    // The last row's product, 10,000,000,000, does not fit in a 32-bit int, so the limit has to
    // hold for counts of that size too.
    const Case cases[] = {
        {"no mesh", 2, 1, false, true, "no mesh"},
        {"a mesh without vertices", 2, 1, true, false, "no vertices"},
        {"no columns", 0, 1, false, false, "at least 1"},
        {"negative rows", 2, -3, false, false, "at least 1"},
        {"a grid beyond the limit", 100000, 100000, false, false, "exceed the limit"},
    };
    // The provider points at this local during one row only. The last row switches back to the
    // fixture's mesh, so nothing refers to it when TearDown runs.
    engine::Mesh empty;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        provider->mesh = c.noMesh ? nullptr : (c.emptyMesh ? &empty : &mesh);
        provider->gridXCount = c.gridX;
        provider->gridYCount = c.gridY;
        // A marker no bake of these meshes would produce, set anew for each row: if it survives,
        // the refusal came before coords was touched.
        provider->coords = {{9, 9}};
        try {
            provider->ReadMesh();
            // Records the failure without leaving the loop, so the remaining rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const engine::ArgumentException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(provider->coords, (std::vector<engine::Vector2>{{9, 9}}));
    }
}

}  // namespace
