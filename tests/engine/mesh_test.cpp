/*
 * Checks that Mesh refuses triangle indices outside its vertices, both when code sets them and
 * when Resources loads the mesh from a data file. The asset tests point the Resources root at the
 * test data in SetUp and clear it in TearDown, since the root would otherwise stay set for later
 * tests.
 */
#include "engine/mesh.h"
#include "engine/exception.h"

#include "engine/resources.h"
#include "engine/serializer.h"
#include "engine/support/test_types.h"

namespace {

using engine::Mesh;
using engine::Vector3;

TEST(MeshTest, BuiltByCodeWithCheckedTriangles) {
    Mesh mesh;
    mesh.set_vertices({{0, 0, 0}, {2, 0, 0}, {0, 1, -3}});
    mesh.set_triangles({0, 1, 2});
    EXPECT_EQ(mesh.triangles(), (std::vector<int>{0, 1, 2}));
    // Bounds are taken per axis: x runs from 0 to 2, y from 0 to 1 and z from -3 to 0, so neither
    // corner has to be a vertex.
    EXPECT_TRUE(mesh.bounds().min().Equals({0, 0, -3}));
    EXPECT_TRUE(mesh.bounds().max().Equals({2, 1, 0}));
    EXPECT_THROW(mesh.set_triangles({0, 1}), engine::ArgumentException);
    EXPECT_THROW(mesh.set_triangles({0, 1, 3}), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(mesh.set_triangles({0, -1, 2}), engine::ArgumentOutOfRangeException);
    // One colour for three vertices: the counts must match.
    EXPECT_THROW(mesh.set_colors({engine::Color::red()}), engine::ArgumentException);
    EXPECT_THROW(mesh.GetTriangles(1), engine::IndexOutOfRangeException);
    mesh.set_subMeshCount(2);
    mesh.SetTriangles({2, 1, 0}, 1);
    // The submeshes are joined in order. Submesh 0 still holds its first list, so the refused
    // calls and the higher submesh count left it alone.
    EXPECT_EQ(mesh.triangles(), (std::vector<int>{0, 1, 2, 2, 1, 0}));
}

class MeshAssetTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Resources::SetRoot(enginetest::DataDir());
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::Resources::SetRoot({});
    }
};

TEST_F(MeshAssetTest, LoadsAsADataAssetAndChecksIndices) {
    Mesh* mesh = engine::Resources::Load<Mesh>("Meshes/Quad");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount(), 4);
    EXPECT_EQ(mesh->subMeshCount(), 2);
    EXPECT_EQ(mesh->GetTriangles(1), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(mesh->colors().size(), 4u);
    EXPECT_FLOAT_EQ(mesh->bounds().max().y, 2.0f);
    try {
        engine::Resources::Load<Mesh>("BadMeshes/OutOfRange");
        FAIL() << "no error";
    } catch (const engine::DataError& e) {
        EXPECT_NE(e.message().find("triangle index 3 is outside the 3 vertices"), std::string::npos)
            << e.what();
    }
}

}  // namespace
