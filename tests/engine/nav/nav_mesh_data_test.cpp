/*
 * Bakes small levels into navigation meshes and checks the paths, nearest points and errors they
 * give, before and after obstacles carve them. The tests share one pattern: bake, add or remove
 * obstacles, then query. Obstacle changes wait as pending until ApplyPendingChanges or the next
 * query takes them up, so many tests query straight after AddObstacle. The helpers near the
 * nearest-search tests compare a search started from a polygon hint with the full search, bit for
 * bit.
 */
#include "engine/nav/nav_mesh_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/data_error.h"
#include "support/nav_fixture.h"

namespace {

using engine::NavLevelData;
using engine::NavMeshData;
using engine::NavMeshHit;
using engine::NavMeshPath;
using engine::NavMeshPathStatus;
using engine::NavObstacleShape;
using engine::Vector2;
using engine::Vector3;
using navtest::BakeLevel;
using navtest::Describe;
using navtest::PathCrosses;
using navtest::PlaneDistance;

class NavMeshDataTest : public navtest::NavTest {};

// Builds a flat rectangle at y = 0, centred on the origin, from two triangles: sizes 20 and 12
// give x -10..10 and z -6..6. The level's name, "code", is what bake errors report as their file.
// Callers may add static obstacles to the result before baking it.
NavLevelData FloorOnly(float sizeX, float sizeZ) {
    NavLevelData level;
    level.name = "code";
    const float x = sizeX * 0.5f, z = sizeZ * 0.5f;
    level.floors.push_back(
        {"floor", {{-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}}, {{0, 1, 2}, {0, 2, 3}}});
    return level;
}

// Size is the full extent, not half of it, and yaw is in degrees. The kind is left at its default,
// which the tests rely on being a box.
NavObstacleShape Box(Vector3 center, Vector3 size, float yaw = 0.0f) {
    NavObstacleShape shape;
    shape.center = center;
    shape.size = size;
    shape.yaw = yaw;
    return shape;
}

NavObstacleShape Cylinder(Vector3 center, float radius, float height) {
    NavObstacleShape shape;
    shape.kind = NavObstacleShape::Kind::Cylinder;
    shape.center = center;
    shape.radius = radius;
    shape.height = height;
    return shape;
}

TEST_F(NavMeshDataTest, PathGoesAroundTheWall) {
    auto mesh = BakeLevel("WallRoom");
    EXPECT_GT(mesh->tileCount(), 0);
    EXPECT_GT(mesh->polygonCount(), 0);
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath({-5, 0, 0}, {5, 0, 0}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete) << Describe(path);
    // Start and target alone would make a straight line through the wall, so a path around it
    // needs at least one corner more.
    ASSERT_GE(path.corners().size(), 3u) << Describe(path);
    EXPECT_LT(PlaneDistance(path.corners().front(), {-5, 0, 0}), 0.05f);
    EXPECT_LT(PlaneDistance(path.corners().back(), {5, 0, 0}), 0.05f);
    EXPECT_EQ(path.end(), path.corners().back());
    // The wall covers x -0.5..0.5, z -6..4; the agent keeps 0.5 m off it and off the room's edge.
    EXPECT_FALSE(PathCrosses(path, {0, -6}, {0, 4.45f})) << Describe(path);
    // The lower end is the wall's end at z = 4 plus the agent's 0.5 m, less 0.05 m of slack, so a
    // path that hugs the wall's corner still counts as crossing the gap.
    EXPECT_TRUE(PathCrosses(path, {0, 4.45f}, {0, 5.55f})) << Describe(path);
    for (const Vector3& c : path.corners()) EXPECT_NEAR(c.y, 0.0f, 0.2f);
    // Two straight legs by way of (0, 4.4) measure 2 * sqrt(25 + 19.36), about 13.3 m, against 10
    // m straight through. The real path turns a little farther out, so it must be longer than
    // that.
    EXPECT_GT(path.length(), 2.0f * std::sqrt(25.0f + 4.4f * 4.4f));
}

TEST_F(NavMeshDataTest, UnreachableTargetGivesAPartialPathToTheNearestReachablePoint) {
    auto mesh = BakeLevel("WallRoom");
    NavMeshPath path;
    // The island (x 14..18) is not joined to the room (x -10..10).
    ASSERT_TRUE(mesh->CalculatePath({-5, 0, 0}, {16, 0, 0}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial) << Describe(path);
    // The room ends at x = 10 and the agent keeps 0.5 m off the edge, so the reachable point
    // nearest the island is at about 9.5. From x = -5 that is 14.5 m even without the way round
    // the wall, which the length check below relies on.
    EXPECT_NEAR(path.end().x, 9.5f, 0.2f);
    EXPECT_EQ(path.corners().back(), path.end());
    EXPECT_GT(path.length(), 14.0f);
}

TEST_F(NavMeshDataTest, EndsAwayFromTheMeshGiveNoPath) {
    auto mesh = BakeLevel("WallRoom");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        Vector3 from, to;
    } cases[] = {
        {"target far off the mesh", {-5, 0, 0}, {100, 0, 0}},
        {"target high above it", {-5, 0, 0}, {5, 20, 0}},
        {"start off the mesh", {0, 0, 50}, {5, 0, 0}},
        {"NaN target", {-5, 0, 0}, {nan, 0, 0}},
        {"infinite start", {std::numeric_limits<float>::infinity(), 0, 0}, {5, 0, 0}},
    };
    for (const auto& c : cases) {
        NavMeshPath path;
        // Fills the path with a good result first. The failing call must then clear the status and
        // the corners, not merely leave a new path empty.
        ASSERT_TRUE(mesh->CalculatePath({-5, 0, 0}, {5, 0, 0}, path));
        EXPECT_FALSE(mesh->CalculatePath(c.from, c.to, path)) << c.what;
        EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid) << c.what;
        EXPECT_TRUE(path.corners().empty()) << c.what;
    }
}

TEST_F(NavMeshDataTest, BreakableWallBlocksTheDoorUntilItIsRemoved) {
    auto mesh = BakeLevel("Doorway");
    NavMeshPath open;
    // The path through the free door is kept as the reference that the reopened door must match
    // later.
    ASSERT_TRUE(mesh->CalculatePath({-5, 0, 0}, {5, 0, 0}, open));
    ASSERT_EQ(open.status(), NavMeshPathStatus::PathComplete) << Describe(open);

    const std::uint64_t before = mesh->version();
    // The box is 3.2 m long across the door (z) and 0.5 m thick along the way through (x).
    // AddObstacle raises the version and marks the change as pending, and a handle of 0 would mean
    // failure here.
    const int wall = mesh->AddObstacle(Box({0, 1.5f, 0}, {0.5f, 3, 3.2f}), "Breakable");
    EXPECT_NE(wall, 0);
    EXPECT_TRUE(mesh->hasPendingChanges());
    EXPECT_GT(mesh->version(), before);
    NavMeshPath blocked;
    ASSERT_TRUE(mesh->CalculatePath({-5, 0, 0}, {5, 0, 0}, blocked));  // applies the change first
    EXPECT_FALSE(mesh->hasPendingChanges());
    EXPECT_EQ(blocked.status(), NavMeshPathStatus::PathPartial) << Describe(blocked);
    // The partial path must stop on the start's side of the wall, which stands at x = 0.
    EXPECT_LT(blocked.end().x, 0.0f);

    mesh->RemoveObstacle(wall);
    mesh->ApplyPendingChanges();
    NavMeshPath reopened;
    ASSERT_TRUE(mesh->CalculatePath({-5, 0, 0}, {5, 0, 0}, reopened));
    EXPECT_EQ(reopened.status(), NavMeshPathStatus::PathComplete) << Describe(reopened);
    // Corners are compared exactly: carving and then removing the obstacle has to restore the same
    // mesh, not just one that is close to it. The second closing below is held to the first in the
    // same way.
    EXPECT_EQ(reopened.corners(), open.corners());

    mesh->AddObstacle(Box({0, 1.5f, 0}, {0.5f, 3, 3.2f}), "Breakable");
    NavMeshPath again;
    ASSERT_TRUE(mesh->CalculatePath({-5, 0, 0}, {5, 0, 0}, again));
    EXPECT_EQ(again.status(), NavMeshPathStatus::PathPartial);
    EXPECT_EQ(again.corners(), blocked.corners());
}

TEST_F(NavMeshDataTest, ObstacleSwitchedOnAndOffBeforeAnUpdateChangesNothing) {
    auto mesh = BakeLevel("Doorway");
    const int wall = mesh->AddObstacle(Box({0, 1.5f, 0}, {0.5f, 3, 3.2f}));
    // Removing the obstacle while its addition is still pending cancels both, so no change is left
    // to apply and the count is back to 0.
    mesh->RemoveObstacle(wall);
    EXPECT_FALSE(mesh->hasPendingChanges());
    EXPECT_EQ(mesh->obstacleCount(), 0);
    mesh->RemoveObstacle(wall);  // unknown by now: ignored
    mesh->RemoveObstacle(12345);
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath({-5, 0, 0}, {5, 0, 0}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
}

TEST_F(NavMeshDataTest, ObstacleShapesCarveWhereTheAgentsBodyWouldTouchThem) {
    // The heights decide the last three cases for an agent 1.8 m tall. A box centred at 1.5 and 1
    // m high spans 1..2 and would hit the head; centred at 3 it spans 2.5..3.5 and clears it; at
    // -3 it lies wholly under the floor. The pole takes only 0.05 + 0.5 = 0.55 m to each side of
    // the door's middle, which leaves room to pass. The box turned along the wall reaches z
    // 1.75..5.75.
    const struct {
        const char* what;
        NavObstacleShape shape;
        NavMeshPathStatus status;
    } cases[] = {
        {"box in the door", Box({0, 1.5f, 0}, {0.5f, 3, 3.2f}), NavMeshPathStatus::PathPartial},
        {"cylinder in the door", Cylinder({0, 1.5f, 0}, 1.2f, 3), NavMeshPathStatus::PathPartial},
        {"thin pole in the door", Cylinder({0, 1.5f, 0}, 0.05f, 3), NavMeshPathStatus::PathComplete},
        {"box turned across the door", Box({0, 1.5f, 0}, {3.2f, 3, 0.5f}, 90),
         NavMeshPathStatus::PathPartial},
        {"box turned along the wall, off the door", Box({0, 1.5f, 3.75f}, {4, 3, 0.5f}, 90),
         NavMeshPathStatus::PathComplete},
        {"box at head height", Box({0, 1.5f, 0}, {0.5f, 1, 3.2f}), NavMeshPathStatus::PathPartial},
        {"box above the agent's head", Box({0, 3, 0}, {0.5f, 1, 3.2f}), NavMeshPathStatus::PathComplete},
        {"box below the floor", Box({0, -3, 0}, {0.5f, 1, 3.2f}), NavMeshPathStatus::PathComplete},
    };
    for (const auto& c : cases) {
        // A new mesh for each case, since a carve left from the case before would also block the
        // door.
        auto mesh = BakeLevel("Doorway");
        mesh->AddObstacle(c.shape, c.what);
        NavMeshPath path;
        ASSERT_TRUE(mesh->CalculatePath({-5, 0, 0}, {5, 0, 0}, path)) << c.what;
        EXPECT_EQ(path.status(), c.status) << c.what << ": " << Describe(path);
    }
    // Shapes that miss the floor are legal: they carve nothing and must not be logged as errors.
    EXPECT_TRUE(log_.Errors().empty());
}

TEST_F(NavMeshDataTest, DynamicObstaclesKeepTheAgentsRadiusClear) {
    // The nearest walkable point to the centre lies half the shape plus the agent's radius away.
    const struct {
        const char* what;
        NavObstacleShape shape;
    } cases[] = {{"box", Box({0, 1, 0}, {1, 2, 1})}, {"cylinder", Cylinder({0, 1, 0}, 0.5f, 2)}};
    for (const auto& c : cases) {
        auto mesh = NavMeshData::Bake(FloorOnly(10, 10));
        mesh->AddObstacle(c.shape);
        NavMeshHit hit;
        // The box has a half size of 0.5 and the cylinder a radius of 0.5, so with the agent's 0.5
        // m the nearest point is 1 m away for both. The search radius of 3 leaves ample room for
        // it, and the 0.15 m tolerance allows for the mesh's coarseness.
        ASSERT_TRUE(mesh->SamplePosition({0, 0, 0}, hit, 3.0f)) << c.what;
        EXPECT_NEAR(PlaneDistance(hit.position, {0, 0, 0}), 1.0f, 0.15f) << c.what;
    }
}

TEST_F(NavMeshDataTest, TurnedBoxCarvesAlongItsTurnedAxis) {
    // A 12 m bar in a 20 x 12 m room: along x it leaves the room whole, along z it splits it.
    const struct {
        float yaw;
        NavMeshPathStatus status;
    } cases[] = {{0, NavMeshPathStatus::PathComplete},  {180, NavMeshPathStatus::PathComplete},
                 {90, NavMeshPathStatus::PathPartial},  {-90, NavMeshPathStatus::PathPartial},
                 {450, NavMeshPathStatus::PathPartial}, {45, NavMeshPathStatus::PathComplete}};
    for (const auto& c : cases) {
        auto mesh = NavMeshData::Bake(FloorOnly(20, 12));
        // At yaw 0 the bar covers x -6..6 along z = 0, and the path at z = 3 stays on one side of
        // it. At 90 it covers z -6..6, the room's whole depth. 450 is 360 + 90 and must act like
        // 90, as -90 does because the bar is symmetric.
        mesh->AddObstacle(Box({0, 1.5f, 0}, {12, 3, 0.5f}, c.yaw));
        NavMeshPath path;
        ASSERT_TRUE(mesh->CalculatePath({-5, 0, 3}, {5, 0, 3}, path)) << c.yaw;
        EXPECT_EQ(path.status(), c.status) << "yaw " << c.yaw << ": " << Describe(path);
        // The bar's ends lie at 6 * 0.71, about 4.24, on each axis, so the segment to 4.2 stops
        // just inside them. Start and target are on opposite sides of z = -x, and the straight
        // line between them would meet the bar at (-3, 3), so the path has to bend round an end.
        if (c.yaw == 45.0f) {
            // Local x turned by 45 degrees points to (0.71, -0.71): the bar lies on z = -x.
            EXPECT_FALSE(PathCrosses(path, {-4.2f, 4.2f}, {4.2f, -4.2f})) << Describe(path);
            EXPECT_GT(path.corners().size(), 2u);
        }
    }
}

TEST_F(NavMeshDataTest, ObstacleLongerThanItsTilesIsCarvedWholeInPieces) {
    // A wall across an 80 m hall, on the edge between its two tile rows, touches 20 tiles, more than
    // one cache obstacle may: it is cut in pieces, and closes the hall.
    for (float yaw : {0.0f, 30.0f}) {
        auto mesh = NavMeshData::Bake(FloorOnly(80, 16));
        // At 30 degrees the 100 m wall leaves the hall through its long sides, at about x = 14 and
        // -14 where z reaches 8, so it still separates the two query points. This turn makes the
        // pieces follow a slanted line across the tiles.
        mesh->AddObstacle(Box({0, 1.5f, 0}, {100, 3, 0.5f}, yaw), "Long wall");
        NavMeshPath path;
        ASSERT_TRUE(mesh->CalculatePath({0, 0, -6}, {0, 0, 6}, path));
        EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial) << "yaw " << yaw << ": " << Describe(path);
    }
    EXPECT_TRUE(log_.Errors().empty());
}

TEST_F(NavMeshDataTest, ManyObstaclesSwitchedAtOnceAllCarve) {
    // 144 obstacles on tile corners touch 4 tiles each, far more tiles than one cache update takes.
    auto mesh = NavMeshData::Bake(FloorOnly(104, 104));
    std::vector<Vector3> centers;
    for (int i = 1; i < 13; ++i)
        for (int j = 1; j < 13; ++j) centers.emplace_back(-52.0f + 8.0f * i, 1, -52.0f + 8.0f * j);
    for (const Vector3& c : centers) mesh->AddObstacle(Box(c, {0.6f, 2, 0.6f}));
    // This single call must carry all the work through: 144 obstacles with 4 tiles each make 576
    // tile changes, and stopping after one round would leave some centres open.
    mesh->ApplyPendingChanges();
    int open = 0;
    for (const Vector3& c : centers) {
        NavMeshHit hit;
        // A carved centre has its nearest walkable point 0.3 + 0.5 = 0.8 m away, so any hit within
        // 0.3 m means that this obstacle did not carve.
        if (mesh->SamplePosition({c.x, 0, c.z}, hit, 0.3f)) ++open;
    }
    EXPECT_EQ(open, 0);
    NavMeshHit between;
    // (-40, -40) is midway between obstacles at -44 and -36 and must stay walkable. Without this
    // check, a mesh carved away entirely would pass the count above.
    EXPECT_TRUE(mesh->SamplePosition({-40, 0, -40}, between, 0.3f));
    EXPECT_TRUE(log_.Errors().empty());
}

TEST_F(NavMeshDataTest, ObstaclesThatCannotCarveAreReportedAndKeepTheirHandle) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto mesh = BakeLevel("Arena");
    const int broken = mesh->AddObstacle(Box({nan, 1.5f, 0}, {0.5f, 3, 3.2f}), "Broken wall");
    // A cylinder over all 40 tiles: the cache carves a cylinder into at most 8.
    const int huge = mesh->AddObstacle(Cylinder({0, 1, 0}, 30, 2), "Huge pillar");
    // Both errors are expected right after AddObstacle, before any query. The assertion is fatal
    // because the lines below index into the list.
    ASSERT_EQ(log_.Errors().size(), 2u);
    EXPECT_NE(log_.Errors()[0].find("'Broken wall' has a position or size that is not a finite number"),
              std::string::npos)
        << log_.Errors()[0];
    EXPECT_NE(log_.Errors()[1].find("'Huge pillar' is too wide for the mesh's tiles"), std::string::npos)
        << log_.Errors()[1];
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath({-27, 0, 0}, {27, 0, 0}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    // Both obstacles are counted although neither carves, so a caller can remove them by handle
    // like any others.
    EXPECT_EQ(mesh->obstacleCount(), 2);
    mesh->RemoveObstacle(broken);
    mesh->RemoveObstacle(huge);
    mesh->ApplyPendingChanges();
    EXPECT_EQ(mesh->obstacleCount(), 0);
}

TEST_F(NavMeshDataTest, ObstaclesBeyondTheCapacityAreReportedAndCarveNothing) {
    engine::NavMeshBuildSettings settings;
    settings.maxObstacles = 2;
    auto mesh = NavMeshData::Bake(navtest::LoadLevel("Doorway"), settings);
    // The first two boxes stand at z = -4, away from the door, and merely use up the capacity of
    // 2. Whether the door is open then depends on the third alone.
    const int first = mesh->AddObstacle(Box({-6, 1, -4}, {0.5f, 2, 0.5f}), "First");
    mesh->AddObstacle(Box({6, 1, -4}, {0.5f, 2, 0.5f}), "Second");
    const int third = mesh->AddObstacle(Box({0, 1.5f, 0}, {0.5f, 3, 3.2f}), "Third");
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath({-5, 0, 0}, {5, 0, 0}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete) << "the third never carved";
    ASSERT_EQ(log_.Errors().size(), 1u);
    EXPECT_NE(log_.Errors()[0].find("more than 2 obstacle pieces at once; obstacle 'Third' carves nothing"),
              std::string::npos)
        << log_.Errors()[0];
    // Room again after a removal: the same wall now carves.
    mesh->RemoveObstacle(third);
    // Dropping the third frees no room, because it never carved. Removing the first does: "Second"
    // and "Third again" then make 2 pieces, which is just within the limit.
    mesh->RemoveObstacle(first);
    mesh->AddObstacle(Box({0, 1.5f, 0}, {0.5f, 3, 3.2f}), "Third again");
    ASSERT_TRUE(mesh->CalculatePath({-5, 0, 0}, {5, 0, 0}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
}

TEST_F(NavMeshDataTest, LongPathListsItsFirstHundredCorners) {
    // A serpentine: 80 walls, each open at the other end, put two corners per wall on the path.
    NavLevelData level = FloorOnly(250, 20);
    for (int k = 0; k < 80; ++k) {
        const float x = -120.0f + 3.0f * static_cast<float>(k);
        // Even walls reach from z = -10 to 7 and leave the far end open; odd ones reach from -7 to
        // 10 and leave the near end open. Each gap is 3 m wide, which leaves 2 m once the agent
        // keeps 0.5 m off the wall and off the edge. The walls stand at x = -120 to 117, 3 m
        // apart, between start and target.
        const float z0 = (k % 2 == 0) ? -10.0f : -7.0f, z1 = (k % 2 == 0) ? 7.0f : 10.0f;
        // These walls are part of the level and go into the bake itself, so the limit on dynamic
        // obstacles does not apply to them.
        level.obstacles.push_back({"w",
                                   engine::NavStaticObstacle::Shape::Polygon,
                                   {{x - 0.25f, z0}, {x + 0.25f, z0}, {x + 0.25f, z1}, {x - 0.25f, z1}},
                                   {},
                                   0,
                                   0,
                                   3});
    }
    auto mesh = NavMeshData::Bake(level);
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath({-123, 0, 0}, {122, 0, 0}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    EXPECT_TRUE(path.cornersCut());
    // 80 walls with two corners each would make about 160 corners. The list stops at the limit and
    // cornersCut reports it, while end() still gives the real target and not the last listed
    // corner.
    EXPECT_EQ(path.corners().size(), static_cast<std::size_t>(engine::kMaxPathCorners));
    EXPECT_LT(PlaneDistance(path.end(), {122, 0, 0}), 0.05f);
    EXPECT_GT(PlaneDistance(path.corners().back(), path.end()), 1.0f);
    // 245 m is the straight distance from x = -123 to 122, which no route between them can
    // undercut.
    EXPECT_GT(path.length(), 245.0f);
}

TEST_F(NavMeshDataTest, PathsClimbTheRampAndLeaveTheHomeByItsGate) {
    auto mesh = BakeLevel("Arena");
    NavMeshPath up;
    ASSERT_TRUE(mesh->CalculatePath({0, 0, 8}, {0, 1.5f, -10}, up));
    EXPECT_EQ(up.status(), NavMeshPathStatus::PathComplete) << Describe(up);
    EXPECT_NEAR(up.corners().back().y, 1.5f, 0.2f);
    EXPECT_TRUE(PathCrosses(up, {-2, -5.75f}, {2, -5.75f})) << "the ramp: " << Describe(up);
    // Not through the pit (x -3..3, z -2..2).
    EXPECT_FALSE(PathCrosses(up, {-3, 0}, {3, 0})) << Describe(up);

    NavMeshPath out;
    ASSERT_TRUE(mesh->CalculatePath({-27, 0, 0}, {14, 0, 10}, out));
    EXPECT_EQ(out.status(), NavMeshPathStatus::PathComplete) << Describe(out);
    // The path must cross x = -22 between z = -3 and 3. The two checks below cover the stretch
    // beside the gate and the side at z = 6, so a path that leaves through the home's boundary
    // elsewhere fails.
    EXPECT_TRUE(PathCrosses(out, {-22, -3}, {-22, 3})) << "the gate: " << Describe(out);
    EXPECT_FALSE(PathCrosses(out, {-22, 3}, {-22, 6}));
    EXPECT_FALSE(PathCrosses(out, {-30, 6}, {-22, 6}));

    NavMeshPath intoThePit;
    // A target 20 m below the floor level is too far from the mesh in height, so the call fails
    // instead of giving a partial path.
    ASSERT_FALSE(mesh->CalculatePath({-27, 0, 0}, {0, -20, 0}, intoThePit));
}

TEST_F(NavMeshDataTest, SamplePositionFindsTheNearestMeshPoint) {
    auto mesh = BakeLevel("WallRoom");
    NavMeshHit hit;
    ASSERT_TRUE(mesh->SamplePosition({-5, 0.5f, 1}, hit, 1.0f));
    EXPECT_TRUE(hit.hit);
    EXPECT_LT(PlaneDistance(hit.position, {-5, 0, 1}), 0.01f);
    NavMeshHit nearest;
    ASSERT_TRUE(mesh->FindNearest({-5, 0.5f, 1}, nearest));
    EXPECT_EQ(hit.polygon, nearest.polygon);
    // Polygon 0 stands for no polygon. The hint tests below pass it in that sense.
    EXPECT_NE(hit.polygon, 0u);
    // Inside the wall: the nearest walkable point is the agent's radius off its face.
    ASSERT_TRUE(mesh->SamplePosition({-0.2f, 0, -1}, hit, 2.0f));
    // The wall's face is at x = -0.5 and the agent's radius takes another 0.5, which gives x = -1.
    // From -0.2 that is 0.8 m, so the search with radius 2 finds it and the next one, with 0.5,
    // must fail.
    EXPECT_NEAR(hit.position.x, -1.0f, 0.2f);
    EXPECT_NEAR(hit.distance, 0.8f, 0.2f);
    EXPECT_FALSE(mesh->SamplePosition({-0.2f, 0, -1}, hit, 0.5f));
    // The same hit object held a good answer a moment ago, so the failed search has to reset it.
    EXPECT_FALSE(hit.hit);
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_FALSE(mesh->SamplePosition({-5, 0, 1}, hit, bad)) << bad;
}

TEST_F(NavMeshDataTest, BakeAndQueriesDependOnlyOnTheirInputs) {
    auto first = BakeLevel("Arena");
    auto second = BakeLevel("Arena");
    EXPECT_EQ(first->SnapshotTiles(), second->SnapshotTiles());
    const Vector3 from(-27, 0, 2), to(0, 1.5f, -10);
    NavMeshPath a, b, other, again;
    ASSERT_TRUE(first->CalculatePath(from, to, a));
    ASSERT_TRUE(second->CalculatePath(from, to, b));
    EXPECT_EQ(a.corners(), b.corners());
    // An unrelated query is put between two equal ones to show that a search leaves nothing behind
    // that changes the next result.
    ASSERT_TRUE(first->CalculatePath({27, 0, 0}, {-14, 0, 10}, other));
    ASSERT_TRUE(first->CalculatePath(from, to, again));
    EXPECT_EQ(a.corners(), again.corners());
    // The same obstacle changes on both meshes leave them alike.
    for (NavMeshData* mesh : {first.get(), second.get()}) {
        // Applying twice matters: the first update carves both boxes and the second takes one out
        // again. Both meshes go through this in the same order, and their tiles must still be
        // equal afterwards.
        const int wall = mesh->AddObstacle(Box({-6, 1.5f, 8}, {3, 3, 0.5f}));
        mesh->AddObstacle(Box({6, 1.5f, 8}, {3, 3, 0.5f}));
        mesh->ApplyPendingChanges();
        mesh->RemoveObstacle(wall);
        mesh->ApplyPendingChanges();
    }
    EXPECT_EQ(first->SnapshotTiles(), second->SnapshotTiles());
}

// Two answers of a nearest search are the same bits.
::testing::AssertionResult SameHit(const NavMeshHit& a, const NavMeshHit& b) {
    // memcmp is stricter than ==: it tells 0.0 from -0.0 and accepts a NaN only with the same
    // bits. Position and distance are compared for misses as well, so a failed search must fill
    // them in the same way with and without a hint.
    if (a.hit == b.hit && a.polygon == b.polygon &&
        std::memcmp(&a.position, &b.position, sizeof(Vector3)) == 0 &&
        std::memcmp(&a.distance, &b.distance, sizeof(float)) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.position.x << ", " << a.position.y << ", " << a.position.z << ") poly " << a.polygon
           << " hit " << a.hit << " vs (" << b.position.x << ", " << b.position.y << ", " << b.position.z
           << ") poly " << b.polygon << " hit " << b.hit;
}

// Query points over a mesh: a grid beyond its edges at heights around its floors, and points
// close to both sides of each place where the nearest polygon changes along a grid line (found
// by halving), which are the polygons' borders, the tiles' borders and the mesh's edges.
std::vector<Vector3> NearestProbePoints(NavMeshData& mesh) {
    const Vector3 lo = mesh.bounds().min(), hi = mesh.bounds().max();
    // The grid runs along x first, so neighbours in the list are neighbours on a line except where
    // a row ends. The spacing of 0.61 m does not divide the 8 m tiles evenly, so the points fall
    // at varying offsets within them.
    std::vector<Vector3> grid, points;
    for (const float y : {0.0f, 0.3f, 0.42f, -0.35f, 1.5f, 1.9f, 2.5f, 4.5f})
        for (float z = lo.z - 3.0f; z <= hi.z + 3.0f; z += 0.61f)
            for (float x = lo.x - 3.0f; x <= hi.x + 3.0f; x += 0.61f) grid.emplace_back(x, y, z);
    for (std::size_t i = 0; i + 1 < grid.size(); ++i) {
        points.push_back(grid[i]);
        const Vector3 a = grid[i], b = grid[i + 1];
        if (b.x < a.x) continue;  // the next row
        NavMeshHit ha, hb;
        mesh.FindNearest(a, ha);
        mesh.FindNearest(b, hb);
        if (ha.polygon == hb.polygon) continue;
        // Halving keeps one rule: at t0 the nearest polygon is still that of a, at t1 it is
        // another. The conditional picks which end moves to the middle. After 24 steps the span of
        // 0.61 m would be under a ten-millionth of a metre, so t0 sits on the border as closely as
        // float allows. If several polygons lie between a and b, one border of a's polygon is
        // found.
        float t0 = 0.0f, t1 = 1.0f;
        for (int step = 0; step < 24; ++step) {
            const float t = 0.5f * (t0 + t1);
            NavMeshHit h;
            mesh.FindNearest(Vector3::Lerp(a, b, t), h);
            (h.polygon == ha.polygon ? t0 : t1) = t;
        }
        // The offsets are in metres and t runs from 0 to 1 over this length, so 0.02 m becomes
        // about 0.033. The interpolation is unclamped because a border close to a or b can push t
        // below 0 or above 1.
        const float length = b.x - a.x;
        for (const float off :
             {-0.02f, -0.011f, -0.0095f, -0.003f, -1e-4f, 0.0f, 1e-4f, 0.003f, 0.0095f, 0.011f, 0.02f})
            points.push_back(Vector3::LerpUnclamped(a, b, t0 + off / length));
    }
    return points;
}

// Checks every point with hints (its own polygon, its neighbour's, one from elsewhere): the hinted
// search gives the bits of the full one, and so does every answer taken from a hint. Returns how
// many of the points over the mesh (`overMesh`) their own polygon answered.
int CheckHintedNearest(NavMeshData& mesh, const std::vector<Vector3>& points,
                       const std::vector<std::uint64_t>& ownHints, int* overMesh) {
    int answered = 0;
    *overMesh = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vector3 p = points[i];
        NavMeshHit full;
        const bool found = mesh.FindNearest(p, full);
        // The checks here are EXPECT and not ASSERT, since a fatal assertion returns without a
        // value and would not compile in a function that returns int.
        EXPECT_EQ(found, full.hit);
        // Besides plausible hints, the list has a polygon from far along the point list (the
        // stride of 7919 wraps around its size), the own number plus one and a number with all
        // bits set. The last two need not name a polygon, and must still lead to the full search's
        // answer.
        const std::uint64_t hints[] = {ownHints[i], i > 0 ? ownHints[i - 1] : 0,
                                       ownHints[(i * 7919) % points.size()], ownHints[i] + 1,
                                       ~std::uint64_t{0}};
        for (const std::uint64_t hint : hints) {
            NavMeshHit hinted;
            EXPECT_EQ(mesh.FindNearest(p, hinted, hint), found);
            EXPECT_TRUE(SameHit(hinted, full))
                << "at (" << p.x << ", " << p.y << ", " << p.z << ") hint " << hint;
            NavMeshHit direct;
            // AnswerFromPolygon may decline, and that is no failure. What counts is that an answer
            // it does give matches the full search.
            if (mesh.AnswerFromPolygon(p, hint, direct)) {
                EXPECT_TRUE(SameHit(direct, full))
                    << "at (" << p.x << ", " << p.y << ", " << p.z << ") hint " << hint;
            }
        }
        // Only points within 0.3 m of the mesh enter the share. Points farther off would lower it
        // without saying how well hints work in normal use.
        if (found && full.distance < 0.3f) {
            ++*overMesh;
            NavMeshHit direct;
            if (mesh.AnswerFromPolygon(p, ownHints[i], direct)) ++answered;
        }
    }
    return answered;
}

// Returns one entry for each point, in the same order, because CheckHintedNearest pairs points and
// hints by index. The search result is not tested, so points without a nearest polygon keep their
// place in the list.
std::vector<std::uint64_t> OwnPolygons(NavMeshData& mesh, const std::vector<Vector3>& points) {
    std::vector<std::uint64_t> polygons;
    for (const Vector3& p : points) {
        NavMeshHit hit;
        mesh.FindNearest(p, hit);
        polygons.push_back(hit.polygon);
    }
    return polygons;
}

TEST_F(NavMeshDataTest, NearestSearchFromAHintAnswersAsTheFullSearch) {
    // The arena has a platform with a ramp; the doorway gets a breakable wall, after which the
    // hints found before it name rebuilt tiles; the bridge is a floor over the low end of a ramp
    // (two layers in its tiles).
    NavLevelData bridge;
    // The ramp climbs 3 m over 10 m and the deck lies level at 2.4 above its low end. The
    // clearance falls from 2.4 m at x = -5 to 1.2 m at x = -1, so an agent of 1.8 m fits
    // underneath only up to about x = -3.
    bridge.name = "bridge";
    bridge.floors.push_back(
        {"ramp", {{-5, 0, -3}, {5, 3, -3}, {5, 3, 3}, {-5, 0, 3}}, {{0, 1, 2}, {0, 2, 3}}});
    bridge.floors.push_back(
        {"deck", {{-5, 2.4f, -1}, {-1, 2.4f, -1}, {-1, 2.4f, 1}, {-5, 2.4f, 1}}, {{0, 1, 2}, {0, 2, 3}}});
    struct Case {
        std::string name;
        std::unique_ptr<NavMeshData> mesh;
        // Points over the mesh that their own polygon must answer: most lie well inside one
        // (half the points are probes within 2 cm of a border); on the bridge many lie in both
        // layers' height ranges and are searched in full.
        float answeredShare;
    };
    std::vector<Case> cases;
    for (const char* name : {"Arena", "Doorway", "WallRoom"}) cases.push_back({name, BakeLevel(name), 0.4f});
    cases.push_back({"bridge", NavMeshData::Bake(bridge), 0.1f});
    for (auto& [name, mesh, answeredShare] : cases) {
        SCOPED_TRACE(name);
        const std::vector<Vector3> points = NearestProbePoints(*mesh);
        // The hints are taken before the obstacles are added and used again after them, which is
        // why they are kept in a variable.
        const std::vector<std::uint64_t> own = OwnPolygons(*mesh, points);
        int overMesh = 0;
        const int answered = CheckHintedNearest(*mesh, points, own, &overMesh);
        EXPECT_GT(static_cast<float>(answered), answeredShare * static_cast<float>(overMesh))
            << answered << " of " << overMesh << " points over the mesh";

        mesh->AddObstacle(Box({0, 1.5f, 0}, {0.5f, 3, 3.2f}), "Breakable");
        mesh->AddObstacle(Cylinder({-4, 1.5f, 3}, 1.2f, 3), "Post");
        // The first query in here applies the two obstacles, so the old hints now meet rebuilt
        // tiles. They must lead to the new answer and never to the old surface. The next call
        // repeats the check with hints taken from the carved mesh; the answered share is not
        // tested in either.
        CheckHintedNearest(*mesh, points, own, &overMesh);
        CheckHintedNearest(*mesh, points, OwnPolygons(*mesh, points), &overMesh);
    }
}

TEST_F(NavMeshDataTest, PathsFromHintsAreThePathsWithout) {
    auto mesh = BakeLevel("Arena");
    const Vector3 places[] = {{-27, 0, 2},    {0, 1.5f, -10}, {27, 0, 0},     {-14, 0, 10}, {0, 0.2f, -5.5f},
                              {10, 0, 10.6f}, {-8, 0, 12},    {5.999f, 0, 3}, {40, 0, 0},   {0, 0, 0}};
    NavMeshPath reused;  // keeps its target's polygon from query to query
    for (const Vector3& from : places) {
        NavMeshHit start;
        // The hint belongs to the start point. Where nothing is near the start it is 0, and the
        // hinted query then has to fail or succeed just as the one without a hint.
        const std::uint64_t hint = mesh->FindNearest(from, start) ? start.polygon : 0;
        for (const Vector3& to : places) {
            NavMeshPath fresh;
            const bool found = mesh->CalculatePath(from, to, fresh);
            // The reused path arrives with the previous target's polygon, which is mostly wrong
            // for the new target. Status, corners and end must still equal those of a path object
            // that has no past.
            EXPECT_EQ(mesh->CalculatePath(from, to, reused, hint), found);
            EXPECT_EQ(reused.status(), fresh.status());
            EXPECT_EQ(reused.corners(), fresh.corners());
            const Vector3 reusedEnd = reused.end(), freshEnd = fresh.end();
            EXPECT_EQ(std::memcmp(&reusedEnd, &freshEnd, sizeof(Vector3)), 0);
            // The same target again, now with its polygon known.
            EXPECT_EQ(mesh->CalculatePath(from, to, reused, hint), found);
            EXPECT_EQ(reused.corners(), fresh.corners());
        }
    }
}

TEST_F(NavMeshDataTest, LevelsThatLeaveNothingToBakeAreLocatedErrors) {
    const struct {
        const char* what;
        NavLevelData level;
        const char* message;
    } cases[] = {
        {"floor smaller than the agent", FloorOnly(0.8f, 0.8f),
         "no walkable area remains for an agent of radius 0.5 m"},
        {"floor too steep",
         {"code", {{"wall", {{0, 0, 0}, {4, 0, 0}, {4, 6, 0.5f}, {0, 6, 0.5f}}, {{0, 1, 2}, {0, 2, 3}}}}, {}},
         "no walkable area remains"},
        {"floors kilometres apart",
         {"code",
          {{"a", {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}, {{0, 1, 2}}},
           {"b", {{9000, 0, 0}, {9004, 0, 0}, {9000, 0, 4}}, {{0, 1, 2}}}},
          {}},
         "more than 1024 tiles of 8 m"},
        {"floors kilometres above each other",
         {"code",
          {{"a", {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}, {{0, 1, 2}}},
           {"b", {{0, 5000, 0}, {4, 5000, 0}, {0, 5000, 4}}, {{0, 1, 2}}}},
          {}},
         "m in height"},
    };
    for (const auto& c : cases) {
        try {
            NavMeshData::Bake(c.level);
            ADD_FAILURE() << c.what << ": baked";
        } catch (const engine::DataError& e) {
            // The level's name comes back as the error's file and "/floors" as the place in it, so
            // these errors read like those for a level loaded from disk.
            EXPECT_EQ(e.file(), "code") << c.what;
            EXPECT_EQ(e.path(), "/floors") << c.what;
            EXPECT_NE(e.message().find(c.message), std::string::npos) << c.what << ": " << e.message();
        }
    }
}

TEST_F(NavMeshDataTest, FloorsFacingDownAreWalkableToo) {
    NavLevelData level = FloorOnly(10, 10);
    // Swapping two corners of a triangle reverses its winding and so flips the side it faces,
    // while its shape stays the same.
    for (auto& t : level.floors[0].triangles) std::swap(t[1], t[2]);
    auto mesh = NavMeshData::Bake(level);
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath({-3, 0, -3}, {3, 0, 3}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
}

}  // namespace
