/*
 * Runs navigation surfaces together with the agents and obstacles that depend on them. Tests
 * either load a scene whose surface bakes its own file, or create nodes and hand level data to
 * BuildNavMesh. The usual probe is the path status of the agent on Bot: partial while the wall
 * blocks the doorway, complete once it is open, invalid when no surface can answer. The remaining
 * tests cover bad input, the removal of a surface and the choice between two of them.
 */
#include "engine/nav/nav_mesh_surface.h"

#include <gtest/gtest.h>

#include "engine/data_error.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "support/nav_fixture.h"

namespace {

using engine::NavMeshAgent;
using engine::NavMeshObstacle;
using engine::NavMeshPath;
using engine::NavMeshPathStatus;
using engine::NavMeshSurface;
using engine::Node;
using engine::Vector3;

class NavMeshSurfaceTest : public navtest::NavTest {
protected:
    // The component search includes inactive objects, so a disabled or switched-off component is
    // still returned. A missing node gives null, as does a node without such a component.
    template <class T>
    static T* Find(const char* node) {
        Node* n = Node::FindInScenes(node);
        return n == nullptr ? nullptr : n->GetComponentInChildren<T>(true);
    }
    // Asks for a route from Bot to the far side of the doorway and folds a refused query into
    // PathInvalid, so tests compare a single value. The loaded scene must contain Bot with an
    // agent, because the lookup result is used directly.
    NavMeshPathStatus DoorwayPath() {
        NavMeshPath path;
        if (!Find<NavMeshAgent>("Bot")->CalculatePath({5, 0, 0}, path)) return NavMeshPathStatus::PathInvalid;
        return path.status();
    }
};

TEST_F(NavMeshSurfaceTest, SceneLoadBakesTheLevelAndCarvesObstaclesEnabledBeforeIt) {
    engine::SceneManager::LoadScene("NavDoorway");
    auto* surface = Find<NavMeshSurface>("Level");
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(surface->navMeshData(), nullptr) << (log_.Errors().empty() ? "" : log_.Errors()[0]);
    EXPECT_EQ(surface->navMeshData()->name(), "Nav/Doorway");
    EXPECT_EQ(NavMeshSurface::ActiveSurfaces(), std::vector<NavMeshSurface*>{surface});
    EXPECT_TRUE(Find<NavMeshAgent>("Bot")->isOnNavMesh());
    // Partial means that the obstacle already blocks the doorway, though no frame has run since
    // the load.
    EXPECT_EQ(DoorwayPath(), NavMeshPathStatus::PathPartial);
    EXPECT_TRUE(log_.Errors().empty());
}

TEST_F(NavMeshSurfaceTest, BrokenWallOpensAtTheNextUpdateAndClosesWhenRebuilt) {
    engine::SceneManager::LoadScene("NavDoorway");
    auto* surface = Find<NavMeshSurface>("Level");
    auto* wall = Find<NavMeshObstacle>("BreakableWall");
    ASSERT_NE(wall, nullptr);
    // One frame settles whatever the load left pending, so the flag checked after the wall is
    // disabled can only come from the wall.
    Frames(1);
    EXPECT_FALSE(surface->navMeshData()->hasPendingChanges());

    wall->set_enabled(false);  // what NavMeshObstacleEnable = false does when the wall breaks
    // Disabling the obstacle only marks the mesh as changed; the following frame applies the
    // change and clears the flag.
    EXPECT_TRUE(surface->navMeshData()->hasPendingChanges());
    Frames(1);
    EXPECT_FALSE(surface->navMeshData()->hasPendingChanges());
    EXPECT_EQ(DoorwayPath(), NavMeshPathStatus::PathComplete);

    wall->set_enabled(true);
    Frames(1);
    EXPECT_EQ(DoorwayPath(), NavMeshPathStatus::PathPartial);

    // Deactivating the wall's node switches its obstacle off as well.
    wall->node().SetActive(false);
    // No frame runs between the deactivation and this query, so the answer must reflect the opened
    // doorway without waiting for an update.
    EXPECT_EQ(DoorwayPath(), NavMeshPathStatus::PathComplete);
}

TEST_F(NavMeshSurfaceTest, DisabledSurfaceAnswersNothingAndTakesItsObstaclesBackWhenEnabled) {
    engine::SceneManager::LoadScene("NavDoorway");
    auto* surface = Find<NavMeshSurface>("Level");
    surface->set_enabled(false);
    EXPECT_TRUE(NavMeshSurface::ActiveSurfaces().empty());
    EXPECT_FALSE(Find<NavMeshAgent>("Bot")->isOnNavMesh());
    EXPECT_EQ(DoorwayPath(), NavMeshPathStatus::PathInvalid);
    surface->set_enabled(true);
    // Partial rather than complete shows that the wall is carved again, although the obstacle
    // itself was never toggled.
    EXPECT_EQ(DoorwayPath(), NavMeshPathStatus::PathPartial);
}

TEST_F(NavMeshSurfaceTest, BadNavigationFileIsReportedWithItsLocationAndBakesNothing) {
    engine::SceneManager::LoadScene("NavBadFile");
    auto* surface = Find<NavMeshSurface>("Level");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->navMeshData(), nullptr);
    // Asserted rather than expected, because the next check reads element 0.
    ASSERT_EQ(log_.Errors().size(), 1u);
    // The location reads as floor 0, triangle 1, third corner. With 4 vertices the valid indexes
    // are 0 to 3, so 7 is refused.
    EXPECT_EQ(
        log_.Errors()[0],
        "NavMeshSurface on 'Level' could not bake: Nav/BadIndex: /floors/0/triangles/1/2: vertex index 7 is "
        "out of range (the floor has 4 vertices)");
    EXPECT_FALSE(Find<NavMeshAgent>("Bot")->isOnNavMesh());
    NavMeshPath path;
    EXPECT_FALSE(Find<NavMeshAgent>("Bot")->CalculatePath({2, 0, 2}, path));
}

TEST_F(NavMeshSurfaceTest, SettingsOutOfRangeRefuseTheScene) {
    // Bad settings make the load itself throw, whereas a bad navigation file is only logged and
    // leaves the scene loaded.
    EXPECT_THROW(engine::SceneManager::LoadScene("NavBadSettings"), engine::DataError);
    EXPECT_EQ(Node::FindInScenes("Level"), nullptr);
}

TEST_F(NavMeshSurfaceTest, FailedRebakeKeepsTheMeshThereWas) {
    Node* level = Node::Create("Level");
    auto* surface = level->AddComponent<NavMeshSurface>();
    EXPECT_EQ(surface->navMeshData(), nullptr);  // no source: nothing baked at awake, nothing said
    EXPECT_TRUE(log_.Errors().empty());
    // Without an argument the bake uses the surface's own source. Asking for it explicitly with
    // none set is an error, while the same state at awake stays silent.
    EXPECT_FALSE(surface->BuildNavMesh());
    ASSERT_EQ(log_.Errors().size(), 1u);
    EXPECT_EQ(log_.Errors()[0], "NavMeshSurface on 'Level' has no navigation file (source) to bake");

    ASSERT_TRUE(surface->BuildNavMesh(navtest::LoadLevel("WallRoom")));
    // Pointer and generation are both kept, so a mesh swapped for another or rebuilt in place
    // would be noticed after the failed bake.
    engine::NavMeshData* baked = surface->navMeshData();
    const auto generation = surface->generation();
    engine::NavLevelData broken = navtest::LoadLevel("WallRoom");
    // Corner 1 of triangle 0 on floor 0, which is the location the error text must name.
    broken.floors[0].triangles[0][1] = 99;
    EXPECT_FALSE(surface->BuildNavMesh(broken));
    EXPECT_EQ(surface->navMeshData(), baked);
    EXPECT_EQ(surface->generation(), generation);
    // The earlier missing-source error is still in the log, so the newest entry is the one to
    // read.
    EXPECT_NE(log_.Errors().back().find("/floors/0/triangles/0/1: vertex index 99 is out of range"),
              std::string::npos)
        << log_.Errors().back();

    surface->RemoveData();
    EXPECT_EQ(surface->navMeshData(), nullptr);
    EXPECT_TRUE(NavMeshSurface::ActiveSurfaces().empty());
}

TEST_F(NavMeshSurfaceTest, SurfaceDestroyedUnderItsObstaclesAndAgents) {
    engine::SceneManager::LoadScene("NavDoorway");
    auto* wall = Find<NavMeshObstacle>("BreakableWall");
    auto* agent = Find<NavMeshAgent>("Bot");
    agent->SetDestination({5, 0, 0});
    // Destroys the surface's node at once, while the agent has a destination and the wall still
    // has its obstacle.
    engine::Object::DestroyImmediate(&Find<NavMeshSurface>("Level")->node());
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_TRUE(agent->isPathStale());
    // Toggling the obstacle and then running frames takes both the wall and the agent through
    // their updates with no surface left to report to.
    wall->set_enabled(false);
    wall->set_enabled(true);
    Frames(2);
    EXPECT_FALSE(agent->hasPath());
    NavMeshPath path;
    EXPECT_FALSE(agent->CalculatePath({5, 0, 0}, path));
    EXPECT_FALSE(agent->Warp({-5, 0, 0}));
    EXPECT_TRUE(NavMeshSurface::ActiveSurfaces().empty());
}

TEST_F(NavMeshSurfaceTest, FindForPicksTheSurfaceUnderThePoint) {
    auto* west = Node::Create("West")->AddComponent<NavMeshSurface>();
    auto* east = Node::Create("East")->AddComponent<NavMeshSurface>();
    // A copy of the same room moved 100 units along x, so each of the first two points below lies
    // on only one surface.
    engine::NavLevelData far = navtest::LoadLevel("WallRoom");
    for (auto& floor : far.floors)
        for (Vector3& v : floor.vertices) v.x += 100.0f;
    ASSERT_TRUE(west->BuildNavMesh(navtest::LoadLevel("WallRoom")));
    ASSERT_TRUE(east->BuildNavMesh(far));
    EXPECT_EQ(NavMeshSurface::FindFor({0, 0, 0}), west);
    EXPECT_EQ(NavMeshSurface::FindFor({100, 0, 0}), east);
    EXPECT_EQ(NavMeshSurface::FindFor({50, 0, 0}), west);  // under none: the first
    west->set_enabled(false);
    // One surface left: the answer for points under it and beyond it, none once it has no mesh.
    for (const Vector3 at : {Vector3{0, 0, 0}, Vector3{100, 0, 0}, Vector3{-1e6f, 0, 1e6f}})
        EXPECT_EQ(NavMeshSurface::FindFor(at), east);
    east->RemoveData();
    EXPECT_EQ(NavMeshSurface::FindFor({100, 0, 0}), nullptr);
    west->set_enabled(true);
    // The point is far outside the west room, but west is now the only enabled surface with a
    // mesh, so it answers.
    EXPECT_EQ(NavMeshSurface::FindFor({100, 0, 0}), west);
    engine::Object::DestroyImmediate(&west->node());
    // The east surface still exists but has no mesh, so it cannot take over.
    EXPECT_EQ(NavMeshSurface::FindFor({0, 0, 0}), nullptr);
}

}  // namespace
