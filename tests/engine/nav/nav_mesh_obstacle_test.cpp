/*
 * Checks how an obstacle component on a node reaches the baked meshes. The component turns its
 * fields and the node's pose into a world shape, and enabled surfaces carve that shape. After a
 * change, Frames runs the per-frame check that decides whether to carve again; the mesh's version
 * shows whether it did, and a path through the doorway shows the effect. The shared helpers build
 * a surface, the door's wall and that path query.
 */
#include "engine/nav/nav_mesh_obstacle.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/nav/nav_mesh_surface.h"
#include "engine/node.h"
#include "engine/quaternion.h"
#include "engine/transform.h"
#include "support/nav_fixture.h"

namespace {

using engine::NavMeshObstacle;
using engine::NavMeshObstacleShape;
using engine::NavMeshPath;
using engine::NavMeshPathStatus;
using engine::NavMeshSurface;
using engine::NavObstacleShape;
using engine::Node;
using engine::Quaternion;
using engine::Vector3;

class NavMeshObstacleTest : public navtest::NavTest {
protected:
    // Bakes the level at once, so a caller can use navMeshData() straight away. The order of
    // Surface() and DoorWall() matters to the tests, because an obstacle may come before or after
    // the mesh.
    NavMeshSurface* Surface(const char* level = "Doorway") {
        auto* surface = Node::Create("Level")->AddComponent<NavMeshSurface>();
        EXPECT_TRUE(surface->BuildNavMesh(navtest::LoadLevel(level)));
        return surface;
    }
    /// The door's breakable wall: a box filling the doorway at x = 0.
    NavMeshObstacle* DoorWall() {
        auto* wall = Node::Create("BreakableWall")->AddComponent<NavMeshObstacle>();
        wall->center = Vector3(0, 1.5f, 0);
        wall->size = Vector3(0.5f, 3, 3.2f);
        wall->set_enabled(false);  // the fields above were set after enabling: carve them
        wall->set_enabled(true);
        return wall;
    }
    // Gives PathInvalid when the query itself fails, so callers compare a single value. The query
    // also applies pending carves, so no frame is needed between enabling an obstacle and asking.
    static NavMeshPathStatus Through(NavMeshSurface* surface) {
        NavMeshPath path;
        if (!surface->navMeshData()->CalculatePath({-5, 0, 0}, {5, 0, 0}, path))
            return NavMeshPathStatus::PathInvalid;
        return path.status();
    }
};

TEST_F(NavMeshObstacleTest, WorldShapeTakesTheNodesPositionTurnAndScale) {
    Node* node = Node::Create("Wall");
    node->transform().set_position({3, 0, 4});
    node->transform().set_rotation(Quaternion::Euler(0, 90, 0));
    node->transform().set_localScale({2, 1, 3});
    auto* obstacle = node->AddComponent<NavMeshObstacle>();
    // The local centre (1, 1.5, 0) scaled by (2, 1, 3) is (2, 1.5, 0). The quarter turn makes it
    // (0, 1.5, -2), and adding the position (3, 0, 4) gives (3, 1.5, 2). The size is scaled on the
    // box's own axes to (2, 3, 6), and the turn goes into yaw.
    obstacle->center = Vector3(1, 1.5f, 0);
    obstacle->size = Vector3(1, 3, 2);
    const NavObstacleShape box = obstacle->WorldShape();
    EXPECT_EQ(box.kind, NavObstacleShape::Kind::Box);
    EXPECT_NEAR(box.center.x, 3.0f, 1e-4f);  // local +x turned a quarter points to world -z
    EXPECT_NEAR(box.center.y, 1.5f, 1e-4f);
    EXPECT_NEAR(box.center.z, 2.0f, 1e-4f);
    EXPECT_NEAR(box.size.x, 2.0f, 1e-4f);
    EXPECT_NEAR(box.size.y, 3.0f, 1e-4f);
    EXPECT_NEAR(box.size.z, 6.0f, 1e-4f);
    EXPECT_NEAR(box.yaw, 90.0f, 1e-3f);

    obstacle->shape = NavMeshObstacleShape::Cylinder;
    obstacle->radius = 0.5f;
    obstacle->height = 2.0f;
    const NavObstacleShape cylinder = obstacle->WorldShape();
    EXPECT_EQ(cylinder.kind, NavObstacleShape::Kind::Cylinder);
    // The scale differs between x (2) and z (3), but a cylinder has one radius. The larger one
    // counts: 0.5 * 3 = 1.5. The height takes the y scale of 1.
    EXPECT_FLOAT_EQ(cylinder.radius, 1.5f);
    EXPECT_FLOAT_EQ(cylinder.height, 2.0f);
}

TEST_F(NavMeshObstacleTest, ObstacleEnabledBeforeTheSurfaceCarvesItOnceBaked) {
    // The wall is enabled while there is no mesh to carve. The surface has to pick it up when it
    // bakes.
    DoorWall();
    NavMeshSurface* surface = Surface();
    EXPECT_EQ(surface->navMeshData()->obstacleCount(), 1);
    EXPECT_EQ(Through(surface), NavMeshPathStatus::PathPartial);
}

TEST_F(NavMeshObstacleTest, ObstacleCarvesEveryEnabledSurface) {
    NavMeshSurface* first = Surface();
    NavMeshSurface* second = Surface();
    NavMeshObstacle* wall = DoorWall();
    EXPECT_EQ(Through(first), NavMeshPathStatus::PathPartial);
    EXPECT_EQ(Through(second), NavMeshPathStatus::PathPartial);
    wall->set_enabled(false);
    EXPECT_EQ(Through(first), NavMeshPathStatus::PathComplete);
    EXPECT_EQ(Through(second), NavMeshPathStatus::PathComplete);
    // Disabling must take the obstacle off the mesh's list, not only reopen the way.
    EXPECT_EQ(first->navMeshData()->obstacleCount(), 0);
}

TEST_F(NavMeshObstacleTest, MovedTurnedOrResizedObstacleCarvesAgainAtTheNextUpdate) {
    NavMeshSurface* surface = Surface();
    NavMeshObstacle* wall = DoorWall();
    Frames(1);
    // The frame before this settles the wall's first carve, so a later rise in the version can
    // only come from the changes made below.
    const auto settled = surface->navMeshData()->version();

    // A nudge below the threshold leaves the carve where it is.
    wall->transform().set_position({0, 0, 0.05f});
    Frames(1);
    EXPECT_EQ(surface->navMeshData()->version(), settled);

    // Pushed into the north wall, it leaves the door open.
    wall->transform().set_position({0, 0, 4});
    Frames(1);
    EXPECT_GT(surface->navMeshData()->version(), settled);
    // carvedShape is the shape last cut into the mesh, so it shows that the carve followed the
    // node and not merely that something changed.
    EXPECT_NEAR(wall->carvedShape().center.z, 4.0f, 1e-5f);
    EXPECT_EQ(Through(surface), NavMeshPathStatus::PathComplete);

    // Back in the door, it closes it again.
    wall->transform().set_position({0, 0, 0});
    Frames(1);
    EXPECT_EQ(Through(surface), NavMeshPathStatus::PathPartial);

    // Turned a quarter and resized so that its long side still lies across the door.
    const auto beforeTurn = surface->navMeshData()->version();
    wall->transform().set_rotation(Quaternion::Euler(0, 90, 0));
    // Without the resize, the quarter turn alone would lay the 3.2 m side along the way through
    // the door. With size and turn changed together, the long side lies across it again, so the
    // status stays partial and the version has to prove the new carve.
    wall->size = Vector3(3.2f, 3, 0.5f);
    Frames(1);
    EXPECT_GT(surface->navMeshData()->version(), beforeTurn);
    EXPECT_NEAR(wall->carvedShape().yaw, 90.0f, 1e-3f);
    EXPECT_EQ(Through(surface), NavMeshPathStatus::PathPartial);

    // Half a degree more is below the turn threshold.
    const auto turned = surface->navMeshData()->version();
    wall->transform().set_rotation(Quaternion::Euler(0, 90.5f, 0));
    Frames(1);
    EXPECT_EQ(surface->navMeshData()->version(), turned);
}

// The per-frame check skips the world shape while no field and no pose from the node to its root
// has changed: every kind of change below must still reach the carve.
TEST_F(NavMeshObstacleTest, ChangesAnywhereOnTheChainOrInTheFieldsCarveAgain) {
    NavMeshSurface* surface = Surface();
    Node* base = Node::Create("Base");
    Node* mount = Node::Create("Mount");
    // With false the node keeps its local pose and its world pose follows the new parent. The
    // later case that moves it under "Aside" depends on this: local z = 0 under a parent at z = 4
    // gives 4.
    mount->transform().SetParent(&base->transform(), false);
    auto* wall = mount->AddComponent<NavMeshObstacle>();
    wall->center = Vector3(0, 1.5f, 0);
    wall->size = Vector3(0.5f, 3, 3.2f);
    wall->set_enabled(false);
    wall->set_enabled(true);
    Frames(2);
    ASSERT_EQ(Through(surface), NavMeshPathStatus::PathPartial);

    struct Case {
        const char* what;
        std::function<void()> change;
        float expectedZ;  // the carved centre's z after the change
    };
    Node* aside = Node::Create("Aside");
    aside->transform().set_position({0, 0, 4});
    // The cases build on each other and must run in this order: each starts from the pose the one
    // before left. After the node moves to -4, for example, Translate by 4 brings it back to 0.
    const Case cases[] = {
        {"the parent moved",
         [&] {
             base->transform().set_position({0, 0, 4});
         },
         4.0f},
        {"the parent moved back",
         [&] {
             base->transform().set_localPosition({0, 0, 0});
         },
         0.0f},
        {"the node moved",
         [&] {
             mount->transform().set_localPosition({0, 0, -4});
         },
         -4.0f},
        {"the node moved back",
         [&] {
             mount->transform().Translate({0, 0, 4});
         },
         0.0f},
        {"a field changed", [&] { wall->center = Vector3(0, 1.5f, 4); }, 4.0f},
        {"the field changed back", [&] { wall->center = Vector3(0, 1.5f, 0); }, 0.0f},
        {"the node moved under a node elsewhere",
         [&] { mount->transform().SetParent(&aside->transform(), false); }, 4.0f},
        {"the new parent moved",
         [&] {
             aside->transform().set_position({0, 0, -4});
         },
         -4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = surface->navMeshData()->version();
        c.change();
        Frames(1);
        EXPECT_GT(surface->navMeshData()->version(), before);
        EXPECT_NEAR(wall->carvedShape().center.z, c.expectedZ, 1e-5f);
        // A tolerance of 0 asks for exact equality, so the carve must hold the current world shape
        // and not one from an earlier pose.
        EXPECT_NEAR(wall->carvedShape().center.z, wall->WorldShape().center.z, 0.0f);
        // Unchanged frames after it leave the carve as it is.
        const auto settled = surface->navMeshData()->version();
        // Idle frames must not carve again, as each new carve would rebuild tiles for nothing.
        Frames(2);
        EXPECT_EQ(surface->navMeshData()->version(), settled);
    }

    // A larger threshold takes effect for a move that was already made.
    wall->carvingMoveThreshold = 10.0f;
    // The parent stands at z = -4, so the node is now at -3. A move of 1 m is below the threshold
    // of 10, and the carve stays at -4.
    mount->transform().set_localPosition({0, 0, 1});
    Frames(1);
    EXPECT_NEAR(wall->carvedShape().center.z, -4.0f, 1e-5f);
    wall->carvingMoveThreshold = 0.1f;
    // Nothing moved since the last frame, yet 1 m now exceeds 0.1. The skip for unchanged poses
    // must therefore take the threshold into account, and the move is measured from the carved
    // shape and not from the last frame.
    Frames(1);
    EXPECT_NEAR(wall->carvedShape().center.z, -3.0f, 1e-5f);
}

TEST_F(NavMeshObstacleTest, BrokenTransformIsReportedOnceAndCarvesNothing) {
    NavMeshSurface* surface = Surface();
    NavMeshObstacle* wall = DoorWall();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    wall->transform().set_position({nan, 0, 0});
    // NaN compares unequal even to itself, so a plain comparison with the last pose would see a
    // change in each of these frames and report the error three times.
    Frames(3);
    EXPECT_EQ(log_.Errors().size(), 1u);
    // The wall closed the door before its transform broke. The old carve has to go too, which
    // leaves the way open.
    EXPECT_EQ(Through(surface), NavMeshPathStatus::PathComplete);
}

TEST_F(NavMeshObstacleTest, DestroyedObstacleLeavesTheMesh) {
    NavMeshSurface* surface = Surface();
    NavMeshObstacle* wall = DoorWall();
    // Destroys the whole node, without disabling the component first, so the obstacle has to leave
    // the mesh as part of its own destruction.
    engine::Object::Destroy(&wall->node());
    Frames(1);
    EXPECT_EQ(surface->navMeshData()->obstacleCount(), 0);
    EXPECT_EQ(Through(surface), NavMeshPathStatus::PathComplete);
}

}  // namespace
