/*
 * Checks that the static navigation queries are answered by an enabled surface and fail without
 * one. One test goes through three stages: no surface, a baked surface, and the same surface
 * disabled.
 */
#include "engine/nav/nav_mesh.h"

#include <gtest/gtest.h>

#include "engine/nav/nav_mesh_surface.h"
#include "engine/node.h"
#include "support/nav_fixture.h"

namespace {

using engine::NavMesh;
using engine::NavMeshHit;
using engine::NavMeshPath;
using engine::NavMeshPathStatus;
using engine::NavMeshSurface;

class NavMeshTest : public navtest::NavTest {};

TEST_F(NavMeshTest, QueriesGoToTheEnabledSurface) {
    NavMeshPath path;
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, path));
    EXPECT_FALSE(NavMesh::SamplePosition({-5, 0, 0}, hit, 1.0f));

    auto* surface = engine::Node::Create("Level")->AddComponent<NavMeshSurface>();
    ASSERT_TRUE(surface->BuildNavMesh(navtest::LoadLevel("WallRoom")));
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    // The sample point floats 0.3 above the floor, within the search range of 1; the distance
    // check ignores height.
    ASSERT_TRUE(NavMesh::SamplePosition({-5, 0.3f, 0}, hit, 1.0f));
    EXPECT_LT(navtest::PlaneDistance(hit.position, {-5, 0, 0}), 0.01f);

    surface->set_enabled(false);
    // The path still holds the complete route from before, so the failed query must reset it to
    // invalid.
    EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);
}

}  // namespace
