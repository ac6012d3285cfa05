/*
 * Checks how NavMeshAgent finds its place on a mesh, plans a path and keeps up when the mesh
 * changes. A NavMeshSurface bakes a level, an agent is enabled at a point, and the tests then
 * place it with Warp or give it a destination. Agents, surfaces and obstacles affect each other
 * through the shared scene, so the order in which they are made and enabled matters. A stale path
 * is planned again by the next frame if autoRepath is on, or by a new SetDestination.
 */
#include "engine/nav/nav_mesh_agent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/node.h"
#include "engine/transform.h"
#include "support/nav_fixture.h"

namespace {

using engine::NavMeshAgent;
using engine::NavMeshObstacle;
using engine::NavMeshPath;
using engine::NavMeshPathStatus;
using engine::NavMeshSurface;
using engine::Node;
using engine::Vector3;
using navtest::PlaneDistance;

class NavMeshAgentTest : public navtest::NavTest {
protected:
    NavMeshSurface* Surface(const char* level) {
        auto* surface = Node::Create("Level")->AddComponent<NavMeshSurface>();
        // An ASSERT cannot stand here, because it returns without a value and this method returns
        // a pointer.
        EXPECT_TRUE(surface->BuildNavMesh(navtest::LoadLevel(level)));
        return surface;
    }
    NavMeshAgent* Agent(Vector3 at) {
        Node* node = Node::Create("Bot");
        // The node is moved before the component is added, since the agent takes its place on the
        // mesh when it is enabled.
        node->transform().set_position(at);
        return node->AddComponent<NavMeshAgent>();
    }
};

TEST_F(NavMeshAgentTest, WarpPlacesTheAgentOnTheMeshAndMovesItsNode) {
    Surface("WallRoom");
    NavMeshAgent* agent = Agent({-5, 0, 0});
    EXPECT_TRUE(agent->isOnNavMesh());  // placed where it was enabled
    // A point 0.7 above the floor still lands on it; the height is then checked with a wider
    // margin than the plane position.
    ASSERT_TRUE(agent->Warp({3, 0.7f, -2}));
    EXPECT_LT(PlaneDistance(agent->nextPosition(), {3, 0, -2}), 0.01f);
    EXPECT_NEAR(agent->nextPosition().y, 0.0f, 0.2f);
    EXPECT_EQ(agent->transform().position(), agent->nextPosition());

    agent->updatePosition = false;
    ASSERT_TRUE(agent->Warp({-3, 0, -2}));
    // With updatePosition off the agent moves to x -3 while its node stays at x 3. The path below
    // must therefore start at the agent and not at the node.
    EXPECT_LT(PlaneDistance(agent->transform().position(), {3, 0, -2}), 0.01f);

    NavMeshPath path;
    ASSERT_TRUE(agent->CalculatePath({5, 0, 0}, path));
    EXPECT_EQ(path.corners().front(), agent->nextPosition());
}

TEST_F(NavMeshAgentTest, AgentAwayFromEveryMeshAnswersNoPath) {
    NavMeshAgent* early = Agent({-5, 0, 0});  // enabled before any surface
    EXPECT_FALSE(early->isOnNavMesh());
    // The answer is false because nothing can be planned yet, but the destination is kept and the
    // Warp below plans with it.
    EXPECT_FALSE(early->SetDestination({5, 0, 0}));
    Surface("WallRoom");
    // The destination waits for the agent's placement.
    ASSERT_TRUE(early->Warp({-5, 0, 0}));
    EXPECT_EQ(early->pathStatus(), NavMeshPathStatus::PathComplete);

    // A failed Warp does not leave the agent where it was: it loses both its place and its path.
    EXPECT_FALSE(early->Warp({100, 0, 0}));
    EXPECT_FALSE(early->isOnNavMesh());
    EXPECT_FALSE(early->hasPath());
    NavMeshPath path;
    EXPECT_FALSE(early->CalculatePath({5, 0, 0}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);
}

TEST_F(NavMeshAgentTest, DestinationKeepsAPathAndItsRemainingDistance) {
    Surface("WallRoom");
    NavMeshAgent* agent = Agent({-5, 0, 0});
    // Infinity stands for having no path.
    EXPECT_TRUE(std::isinf(agent->remainingDistance()));
    ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
    EXPECT_TRUE(agent->hasPath());
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
    EXPECT_EQ(agent->destination(), Vector3(5, 0, 0));
    const float far = agent->remainingDistance();
    EXPECT_FLOAT_EQ(far, agent->path().length());
    // The straight line is 10 long, so a longer path shows the way round the wall.
    EXPECT_GT(far, 10.0f);

    // Past the wall's end, the rest is a straight line.
    ASSERT_TRUE(agent->Warp({2, 0, 5}));
    // The Warp planned again to the kept destination: from (2, 5) to (5, 0) on the plane is the
    // root of 34, about 5.83.
    EXPECT_NEAR(agent->remainingDistance(), std::sqrt(9.0f + 25.0f), 0.05f);
    EXPECT_FALSE(agent->isPathStale());

    agent->ResetPath();
    EXPECT_FALSE(agent->hasPath());
    EXPECT_TRUE(std::isinf(agent->remainingDistance()));
    ASSERT_TRUE(agent->Warp({-5, 0, 0}));
    EXPECT_FALSE(agent->hasPath());  // no destination to plan
}

TEST_F(NavMeshAgentTest, UnreachableDestinationGivesAPartialPath) {
    Surface("WallRoom");
    NavMeshAgent* agent = Agent({-5, 0, 0});
    ASSERT_TRUE(agent->SetDestination({16, 0, 0}));
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathPartial);
    // A partial path has a finite length, unlike having no path.
    EXPECT_GT(agent->remainingDistance(), 14.0f);
    EXPECT_LT(agent->remainingDistance(), 30.0f);
    // This target is too far from the mesh even for a partial path, and the earlier path does not
    // stay valid.
    EXPECT_FALSE(agent->SetDestination({100, 0, 0}));
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathInvalid);
}

TEST_F(NavMeshAgentTest, PathIsPlannedAgainWhenTheMeshChanges) {
    NavMeshSurface* surface = Surface("Doorway");
    NavMeshAgent* agent = Agent({-5, 0, 0});
    ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
    ASSERT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);

    auto* wall = Node::Create("BreakableWall")->AddComponent<NavMeshObstacle>();
    // The obstacle is off while its box is set, so enabling it brings in the final values.
    wall->set_enabled(false);
    wall->center = Vector3(0, 1.5f, 0);
    wall->size = Vector3(0.5f, 3, 3.2f);
    wall->set_enabled(true);
    // The change is noticed at once, but the new path waits for a frame.
    EXPECT_TRUE(agent->isPathStale());
    Frames(1);
    EXPECT_FALSE(agent->isPathStale());
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathPartial);

    // With this off, the reopened doorway makes the path stale but the frame leaves it partial
    // until SetDestination asks again.
    agent->autoRepath = false;
    wall->set_enabled(false);
    Frames(1);
    EXPECT_TRUE(agent->isPathStale());
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathPartial);
    ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);

    // A new bake makes the path stale as well.
    agent->autoRepath = true;
    ASSERT_TRUE(surface->BuildNavMesh(navtest::LoadLevel("Doorway")));
    EXPECT_TRUE(agent->isPathStale());
    Frames(1);
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
}

TEST_F(NavMeshAgentTest, WarpToTheSamePointAgainAnswersAsTheMeshNowStands) {
    // The agent is placed at the same point after each change of what lies under it: each
    // placement gives what a search of the mesh as it now stands gives, and the changes that move
    // the mesh point move the agent.
    NavMeshSurface* surface = Surface("Doorway");
    NavMeshAgent* agent = Agent({-5, 0, 0});
    auto* wall = Node::Create("BreakableWall")->AddComponent<NavMeshObstacle>();
    wall->set_enabled(false);
    wall->center = Vector3(0, 1.5f, 0);
    wall->size = Vector3(0.5f, 3, 3.2f);
    NavMeshSurface* other = nullptr;
    const Vector3 doorway(0, 0, 0);

    struct Step {
        const char* change;
        std::function<void()> apply;
        bool onMesh;
        bool moves;  // the mesh point differs from the one of the placement before
    };
    // The steps build on each other, so their order matters. The queued wall must move the agent
    // before a frame has run, and the frame that applies it must not move it again.
    const std::vector<Step> steps = {
        {"none (first placement)", [] {}, true, false},
        {"none (placed there before)", [] {}, true, false},
        {"a wall queued in the doorway", [&] { wall->set_enabled(true); }, true, true},
        {"the wall applied by a frame", [&] { Frames(1); }, true, false},
        {"the wall gone", [&] { wall->set_enabled(false); }, true, true},
        {"a new bake with a wall through the point",
         [&] { ASSERT_TRUE(surface->BuildNavMesh(navtest::LoadLevel("WallRoom"))); }, true, true},
        {"the mesh removed", [&] { surface->RemoveData(); }, false, false},
        {"the first level baked again",
         [&] { ASSERT_TRUE(surface->BuildNavMesh(navtest::LoadLevel("Doorway"))); }, true, true},
        {"a second surface, asked once the first is disabled",
         [&] {
             // Stored outside the lambda so that the next step can destroy this surface.
             other = Surface("WallRoom");
             surface->set_enabled(false);
         },
         true, true},
        {"the second surface destroyed", [&] { engine::Object::DestroyImmediate(&other->node()); }, false,
         false},
    };
    std::optional<Vector3> last;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        // A failed ASSERT inside a step leaves just its lambda, so the checks below still run.
        step.apply();
        ASSERT_EQ(agent->Warp(doorway), step.onMesh);
        EXPECT_EQ(agent->isOnNavMesh(), step.onMesh);
        // Steps off the mesh leave last alone, so the bake after the removal is compared with the
        // placement in WallRoom.
        if (!step.onMesh) continue;
        // The expected point comes from a search made now instead of fixed numbers, so an answer
        // left over from an earlier step would show up as a difference.
        NavMeshSurface* asked = NavMeshSurface::FindFor(doorway);
        ASSERT_NE(asked, nullptr);
        engine::NavMeshHit fresh;
        ASSERT_TRUE(asked->navMeshData()->FindNearest(doorway, fresh));
        EXPECT_EQ(agent->nextPosition(), fresh.position);
        EXPECT_EQ(agent->transform().position(), fresh.position);
        // The first step has nothing to compare with, so its moves value is not checked.
        if (last) {
            EXPECT_EQ(agent->nextPosition() != *last, step.moves);
        }
        last = agent->nextPosition();
    }
}

}  // namespace
