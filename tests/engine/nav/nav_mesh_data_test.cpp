#include "engine/nav/nav_mesh_data.h"

#include <gtest/gtest.h>

#include <cmath>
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

NavLevelData FloorOnly(float sizeX, float sizeZ) {
    NavLevelData level;
    level.name = "code";
    const float x = sizeX * 0.5f, z = sizeZ * 0.5f;
    level.floors.push_back(
        {"floor", {{-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}}, {{0, 1, 2}, {0, 2, 3}}});
    return level;
}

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
    ASSERT_GE(path.corners().size(), 3u) << Describe(path);
    EXPECT_LT(PlaneDistance(path.corners().front(), {-5, 0, 0}), 0.05f);
    EXPECT_LT(PlaneDistance(path.corners().back(), {5, 0, 0}), 0.05f);
    EXPECT_EQ(path.end(), path.corners().back());
    // The wall covers x -0.5..0.5, z -6..4; the agent keeps 0.5 m off it and off the room's edge.
    EXPECT_FALSE(PathCrosses(path, {0, -6}, {0, 4.45f})) << Describe(path);
    EXPECT_TRUE(PathCrosses(path, {0, 4.45f}, {0, 5.55f})) << Describe(path);
    for (const Vector3& c : path.corners()) EXPECT_NEAR(c.y, 0.0f, 0.2f);
    EXPECT_GT(path.length(), 2.0f * std::sqrt(25.0f + 4.4f * 4.4f));
}

TEST_F(NavMeshDataTest, UnreachableTargetGivesAPartialPathToTheNearestReachablePoint) {
    auto mesh = BakeLevel("WallRoom");
    NavMeshPath path;
    // The island (x 14..18) is not joined to the room (x -10..10).
    ASSERT_TRUE(mesh->CalculatePath({-5, 0, 0}, {16, 0, 0}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial) << Describe(path);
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
        ASSERT_TRUE(mesh->CalculatePath({-5, 0, 0}, {5, 0, 0}, path));
        EXPECT_FALSE(mesh->CalculatePath(c.from, c.to, path)) << c.what;
        EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid) << c.what;
        EXPECT_TRUE(path.corners().empty()) << c.what;
    }
}

TEST_F(NavMeshDataTest, BreakableWallBlocksTheDoorUntilItIsRemoved) {
    auto mesh = BakeLevel("Doorway");
    NavMeshPath open;
    ASSERT_TRUE(mesh->CalculatePath({-5, 0, 0}, {5, 0, 0}, open));
    ASSERT_EQ(open.status(), NavMeshPathStatus::PathComplete) << Describe(open);

    const std::uint64_t before = mesh->version();
    const int wall = mesh->AddObstacle(Box({0, 1.5f, 0}, {0.5f, 3, 3.2f}), "Breakable");
    EXPECT_NE(wall, 0);
    EXPECT_TRUE(mesh->hasPendingChanges());
    EXPECT_GT(mesh->version(), before);
    NavMeshPath blocked;
    ASSERT_TRUE(mesh->CalculatePath({-5, 0, 0}, {5, 0, 0}, blocked));  // applies the change first
    EXPECT_FALSE(mesh->hasPendingChanges());
    EXPECT_EQ(blocked.status(), NavMeshPathStatus::PathPartial) << Describe(blocked);
    EXPECT_LT(blocked.end().x, 0.0f);

    mesh->RemoveObstacle(wall);
    mesh->ApplyPendingChanges();
    NavMeshPath reopened;
    ASSERT_TRUE(mesh->CalculatePath({-5, 0, 0}, {5, 0, 0}, reopened));
    EXPECT_EQ(reopened.status(), NavMeshPathStatus::PathComplete) << Describe(reopened);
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
        auto mesh = BakeLevel("Doorway");
        mesh->AddObstacle(c.shape, c.what);
        NavMeshPath path;
        ASSERT_TRUE(mesh->CalculatePath({-5, 0, 0}, {5, 0, 0}, path)) << c.what;
        EXPECT_EQ(path.status(), c.status) << c.what << ": " << Describe(path);
    }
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
        mesh->AddObstacle(Box({0, 1.5f, 0}, {12, 3, 0.5f}, c.yaw));
        NavMeshPath path;
        ASSERT_TRUE(mesh->CalculatePath({-5, 0, 3}, {5, 0, 3}, path)) << c.yaw;
        EXPECT_EQ(path.status(), c.status) << "yaw " << c.yaw << ": " << Describe(path);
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
    mesh->ApplyPendingChanges();
    int open = 0;
    for (const Vector3& c : centers) {
        NavMeshHit hit;
        if (mesh->SamplePosition({c.x, 0, c.z}, hit, 0.3f)) ++open;
    }
    EXPECT_EQ(open, 0);
    NavMeshHit between;
    EXPECT_TRUE(mesh->SamplePosition({-40, 0, -40}, between, 0.3f));
    EXPECT_TRUE(log_.Errors().empty());
}

TEST_F(NavMeshDataTest, ObstaclesThatCannotCarveAreReportedAndKeepTheirHandle) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto mesh = BakeLevel("Arena");
    const int broken = mesh->AddObstacle(Box({nan, 1.5f, 0}, {0.5f, 3, 3.2f}), "Broken wall");
    // A cylinder over all 40 tiles: the cache carves a cylinder into at most 8.
    const int huge = mesh->AddObstacle(Cylinder({0, 1, 0}, 30, 2), "Huge pillar");
    ASSERT_EQ(log_.Errors().size(), 2u);
    EXPECT_NE(log_.Errors()[0].find("'Broken wall' has a position or size that is not a finite number"),
              std::string::npos)
        << log_.Errors()[0];
    EXPECT_NE(log_.Errors()[1].find("'Huge pillar' is too wide for the mesh's tiles"), std::string::npos)
        << log_.Errors()[1];
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath({-27, 0, 0}, {27, 0, 0}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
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
        const float z0 = (k % 2 == 0) ? -10.0f : -7.0f, z1 = (k % 2 == 0) ? 7.0f : 10.0f;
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
    EXPECT_EQ(path.corners().size(), static_cast<std::size_t>(engine::kMaxPathCorners));
    EXPECT_LT(PlaneDistance(path.end(), {122, 0, 0}), 0.05f);
    EXPECT_GT(PlaneDistance(path.corners().back(), path.end()), 1.0f);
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
    EXPECT_TRUE(PathCrosses(out, {-22, -3}, {-22, 3})) << "the gate: " << Describe(out);
    EXPECT_FALSE(PathCrosses(out, {-22, 3}, {-22, 6}));
    EXPECT_FALSE(PathCrosses(out, {-30, 6}, {-22, 6}));

    NavMeshPath intoThePit;
    ASSERT_FALSE(mesh->CalculatePath({-27, 0, 0}, {0, -20, 0}, intoThePit));
}

TEST_F(NavMeshDataTest, SamplePositionFindsTheNearestMeshPoint) {
    auto mesh = BakeLevel("WallRoom");
    NavMeshHit hit;
    ASSERT_TRUE(mesh->SamplePosition({-5, 0.5f, 1}, hit, 1.0f));
    EXPECT_TRUE(hit.hit);
    EXPECT_LT(PlaneDistance(hit.position, {-5, 0, 1}), 0.01f);
    // Inside the wall: the nearest walkable point is the agent's radius off its face.
    ASSERT_TRUE(mesh->SamplePosition({-0.2f, 0, -1}, hit, 2.0f));
    EXPECT_NEAR(hit.position.x, -1.0f, 0.2f);
    EXPECT_NEAR(hit.distance, 0.8f, 0.2f);
    EXPECT_FALSE(mesh->SamplePosition({-0.2f, 0, -1}, hit, 0.5f));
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
    ASSERT_TRUE(first->CalculatePath({27, 0, 0}, {-14, 0, 10}, other));
    ASSERT_TRUE(first->CalculatePath(from, to, again));
    EXPECT_EQ(a.corners(), again.corners());
    // The same obstacle changes on both meshes leave them alike.
    for (NavMeshData* mesh : {first.get(), second.get()}) {
        const int wall = mesh->AddObstacle(Box({-6, 1.5f, 8}, {3, 3, 0.5f}));
        mesh->AddObstacle(Box({6, 1.5f, 8}, {3, 3, 0.5f}));
        mesh->ApplyPendingChanges();
        mesh->RemoveObstacle(wall);
        mesh->ApplyPendingChanges();
    }
    EXPECT_EQ(first->SnapshotTiles(), second->SnapshotTiles());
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
            EXPECT_EQ(e.file(), "code") << c.what;
            EXPECT_EQ(e.path(), "/floors") << c.what;
            EXPECT_NE(e.message().find(c.message), std::string::npos) << c.what << ": " << e.message();
        }
    }
}

TEST_F(NavMeshDataTest, FloorsFacingDownAreWalkableToo) {
    NavLevelData level = FloorOnly(10, 10);
    for (auto& t : level.floors[0].triangles) std::swap(t[1], t[2]);
    auto mesh = NavMeshData::Bake(level);
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath({-3, 0, -3}, {3, 0, 3}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
}

}  // namespace
