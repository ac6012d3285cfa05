/*
 * Runs small meshes through a filter that welds vertices at exactly equal positions and joins the
 * sub-meshes into one index list. The table test loads each case into an engine mesh, calls the
 * filter on lists that already hold old content, and compares the result with the expected lists.
 * The second test gives the filter an index past the end of the vertices and expects an exception
 * with both outputs empty.
 */
#include "services/mesh_extension.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/exception.h"

namespace {

using engine::Vector3;

struct WeldCase {
    const char* name;
    std::vector<Vector3> vertices;
    std::vector<std::vector<int>> subMeshes;
    std::vector<Vector3> expectedVerts;
    std::vector<int> expectedTriangles;
};

TEST(MeshExtensionTest, FilterVertsTrianglesWeldsExactlyEqualPositions) {
    const Vector3 a(0, 0, 0), b(1, 0, 0), c(0, 0, 1), d(1, 0, 1);
    // Closer than the vector type's own equality tolerance, yet a different position.
    const Vector3 nearA(0.000001f, 0, 0);
    // Distinct positions are numbered by first appearance. In the quad, inputs 3 and 4 repeat c
    // and b and map to 2 and 1, while d, input 5, becomes output 3.
    const std::vector<WeldCase> cases = {
        {"quad of two triangles with duplicated corners",
         {a, b, c, c, b, d},
         {{0, 1, 2, 3, 4, 5}},
         {a, b, c, d},
         {0, 1, 2, 2, 1, 3}},
        {"no duplicates keeps everything", {a, b, c}, {{2, 1, 0}}, {a, b, c}, {2, 1, 0}},
        {"near-equal positions stay apart", {a, nearA, b}, {{0, 1, 2}}, {a, nearA, b}, {0, 1, 2}},
        {"sub-meshes are joined in order",
         {a, b, c, a},
         {{0, 1, 2}, {3, 2, 1}},
         {a, b, c},
         {0, 1, 2, 0, 2, 1}},
        {"unreferenced vertices are still welded", {a, a, b}, {{}}, {a, b}, {}},
        {"empty mesh", {}, {{}}, {}, {}},
    };
    for (const WeldCase& k : cases) {
        engine::Mesh mesh;
        mesh.set_vertices(k.vertices);
        // The count is set first so that the sub-mesh numbers used in the loop are in range.
        mesh.set_subMeshCount(static_cast<int>(k.subMeshes.size()));
        for (std::size_t i = 0; i < k.subMeshes.size(); ++i)
            mesh.SetTriangles(k.subMeshes[i], static_cast<int>(i));
        // Stale content must go: both lists are cleared first.
        std::vector<Vector3> verts = {Vector3(9, 9, 9)};
        std::vector<int> tris = {7, 7, 7};
        MeshExtension::FilterVertsTriangles(mesh, verts, tris);
        // A fatal check, because the loop below indexes expectedVerts with the size of verts.
        ASSERT_EQ(verts.size(), k.expectedVerts.size()) << k.name;
        for (std::size_t i = 0; i < verts.size(); ++i) {
            // Compared by component: vector equality has a tolerance and would accept nearA for a.
            EXPECT_EQ(verts[i].x, k.expectedVerts[i].x) << k.name << " vertex " << i;
            EXPECT_EQ(verts[i].y, k.expectedVerts[i].y) << k.name << " vertex " << i;
            EXPECT_EQ(verts[i].z, k.expectedVerts[i].z) << k.name << " vertex " << i;
        }
        EXPECT_EQ(tris, k.expectedTriangles) << k.name;
    }
}

TEST(MeshExtensionTest, TriangleIndexBeyondShrunkVerticesIsRefused) {
    engine::Mesh mesh;
    mesh.set_vertices({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)});
    mesh.set_triangles({0, 1, 2});
    // The triangles were valid for three vertices; with two left, index 2 points past the end.
    mesh.set_vertices({Vector3(0, 0, 0), Vector3(1, 0, 0)});
    std::vector<Vector3> verts;
    std::vector<int> tris;
    EXPECT_THROW(MeshExtension::FilterVertsTriangles(mesh, verts, tris), engine::ArgumentException);
    EXPECT_TRUE(verts.empty());
    EXPECT_TRUE(tris.empty());
}

}  // namespace
