// The arena template as a level holds it: cloned into a scene with a physics world, its obstacles
// and breakable walls come up and its navigation mesh bakes from the level's navigation file, so
// the bots can walk from one home to the other around the covers but never into the pit or a wall.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "core/global_game_event.h"
#include "core/logic_behaviour.h"
#include "core/logic_manager.h"
#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_path.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "match/battle_hooks.h"
#include "modes/player_respawn.h"
#include "physics/combat/cliff_kill_zone.h"
#include "physics/combat/obstacle.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "physics/gp_filter_data.h"
#include "physics/gp_query_shape.h"
#include "physics/gp_world.h"
#include "units/building.h"

namespace {

class Arena : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PlayerLoop::Reset();
        GlobalGameEvent::ClearHandlersAndCache();
        BattleHooks::Clear();
        engine::Time::UseManualClock(true);
        scene = &engine::SceneManager::CreateScene("ArenaTest");
        engine::SceneManager::SetActiveScene(*scene);
        LogicManager::Init();
        LogicManager::instance()->logicTimeStep = 1.0f / 30.0f;
        LogicManager::InitLogic(1);
        engine::Node::CreateIn(*scene, "World")->AddComponent<GPWorld>();
        engine::Node* prefab = engine::Resources::Load<engine::Node>("Prefabs/Level/Arena/Arena");
        ASSERT_NE(prefab, nullptr);
        arena = engine::Object::Instantiate(*prefab);
        ASSERT_NE(arena, nullptr);
    }
    void TearDown() override { engine::PlayerLoop::Reset(); }

    static engine::NavMeshPathStatus PathStatus(engine::Vector3 from, engine::Vector3 to) {
        engine::NavMeshPath path;
        engine::NavMesh::CalculatePath(from, to, path);
        return path.status();
    }

    engine::Scene* scene = nullptr;
    engine::Node* arena = nullptr;
};

TEST_F(Arena, EverySeatSpawnsInsideItsHomeFacingTheField) {
    std::set<std::int32_t> seats[2];
    for (SpawnPlayer* spawner : arena->GetComponentsInChildren<SpawnPlayer>()) {
        ASSERT_TRUE(spawner->team == LogicUnitTeam::Team1 || spawner->team == LogicUnitTeam::Team2);
        const bool first = spawner->team == LogicUnitTeam::Team1;
        EXPECT_TRUE(seats[first ? 0 : 1].insert(spawner->playerIndex).second) << "one spawner per seat";
        const LogicTransform* pose = spawner->GetComponent<LogicTransform>();
        ASSERT_NE(pose, nullptr);
        const engine::Vector3 at = pose->position();
        EXPECT_TRUE(first ? (at.x > -30 && at.x < -22) : (at.x > 22 && at.x < 30)) << at.x;
        EXPECT_LT(std::abs(at.z), 6.0f);
        EXPECT_EQ(pose->euler().y, first ? 90.0f : 270.0f);
    }
    for (const auto& team : seats) EXPECT_EQ(team, (std::set<std::int32_t>{0, 1, 2, 3, 4}));
}

TEST_F(Arena, EachHomeHasAGateAndNoThrowCarriesAHeroOverTheBorder) {
    int gates[2] = {0, 0};
    for (TeamHomeController* gate : arena->GetComponentsInChildren<TeamHomeController>()) {
        ++gates[gate->team == LogicUnitTeam::Team1 ? 0 : 1];
        const GPCollider* box = gate->GetComponent<GPCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->categoryBits(), 1) << "BORDER";
        EXPECT_EQ(box->maskBits(), 0x01010000) << "both teams' heroes until the homes open";
    }
    EXPECT_EQ(gates[0], 1);
    EXPECT_EQ(gates[1], 1);
    // A juggle lifts a hero about 5 m: the border and the homes' walls reach well above that.
    for (const char* name : {"Border", "Team1_HomeNorth", "Team2_GateSideSouth", "Team1_Gate"}) {
        const engine::Node* node = arena->Find(name);
        ASSERT_NE(node, nullptr) << name;
        const GPCollider* collider = node->GetComponent<GPCollider>();
        ASSERT_NE(collider, nullptr) << name;
        EXPECT_GE(collider->heightCenter() + collider->height() / 2, 10.0f) << name;
    }
}

TEST_F(Arena, HoldsTheWallsFogPitAndBreakableWallsOfTheLayout) {
    int walls = 0, thinWalls = 0, fog = 0, cliffs = 0;
    for (Obstacle* obstacle : arena->GetComponentsInChildren<Obstacle>()) {
        switch (obstacle->obstacleType) {
            case ObstacleType::Wall:
                ++walls;
                break;
            case ObstacleType::TransparentWall:
                ++thinWalls;
                break;
            case ObstacleType::Fog:
                ++fog;
                break;
            case ObstacleType::Cliff:
                ++cliffs;
                break;
        }
    }
    EXPECT_EQ(walls, 4 + 2 * 4) << "four covers and four home walls per team";
    EXPECT_EQ(thinWalls, 2);
    EXPECT_EQ(fog, 2);
    EXPECT_EQ(cliffs, 1);
    EXPECT_EQ(arena->GetComponentsInChildren<BreakableWall>().size(), 2u);
    EXPECT_EQ(arena->GetComponentsInChildren<CliffKillZone>().size(), 1u);
}

// The simulation reads only the logic pose, the bots' navigation and the presentation the node's
// own: a piece whose logic pose was left unset stood at the arena's centre for the physics while
// the navigation mesh and the picture had it in its place.
TEST_F(Arena, EveryBodyStandsInTheSimulationWhereItsNodeIsPlaced) {
    // The match wakes the level's behaviours when the game starts; the bodies start on the tick.
    for (LogicBehaviour* behaviour : arena->GetComponentsInChildren<LogicBehaviour>())
        LogicBehaviour::LogicWakeup(behaviour);
    LogicManager::TickLogic();
    int bodies = 0;
    for (GPBody* body : arena->GetComponentsInChildren<GPBody>()) {
        ++bodies;
        const engine::Vector3 placed = body->node().transform().position();
        const engine::Vector3 at = body->position();
        EXPECT_EQ(at.x, placed.x) << body->node().name();
        EXPECT_EQ(at.z, placed.z) << body->node().name();
        EXPECT_NE(body->bodyPtr, nullptr) << body->node().name();
    }
    EXPECT_GT(bodies, 20);
    struct Ray {
        const char* what;
        engine::Vector3 from, to;
        bool blocked;
    };
    const Ray rays[] = {
        {"across a cover", {-12, 1, 0}, {-8, 1, 0}, true},
        {"across a home wall", {-26, 1, 8}, {-26, 1, 4}, true},
        {"along the open field", {-8, 1, 4}, {8, 1, 4}, false},
    };
    for (const Ray& r : rays) {
        const bool hit = !GPRaycast::Raycast(r.from, r.to, GPFilterData::WALL, nullptr, false).empty();
        EXPECT_EQ(hit, r.blocked) << r.what;
    }
}

TEST_F(Arena, NavigationLeadsFromHomeToHomeAndAroundThePitAndCovers) {
    engine::NavMeshSurface* surface = arena->GetComponentInChildren<engine::NavMeshSurface>();
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(surface->navMeshData(), nullptr) << "the navigation file must bake";

    engine::NavMeshPath path;
    ASSERT_TRUE(engine::NavMesh::CalculatePath({-27, 0, 0}, {27, 0, 0}, path));
    EXPECT_EQ(path.status(), engine::NavMeshPathStatus::PathComplete) << "home to home through both gates";
    ASSERT_TRUE(engine::NavMesh::CalculatePath({-12, 0, 0}, {-8, 0, 0}, path));
    EXPECT_EQ(path.status(), engine::NavMeshPathStatus::PathComplete) << "round a cover";
    EXPECT_GT(path.corners().size(), 2u) << "the way round a cover bends";

    // Points a bot may stand on, and points inside what the agent (radius 0.5) never enters.
    struct Case {
        const char* what;
        engine::Vector3 point;
        bool walkable;
    };
    const Case cases[] = {
        {"open ground", {0, 0, 10}, true},
        {"a gate", {-22, 0, 0}, true},
        {"a home", {-27, 0, 0}, true},
        {"the pit", {0, 0, 0}, false},
        {"a cover", {-10, 0, 0}, false},
        {"a thin wall", {16, 0, -2}, false},
        {"inside a home wall", {-26, 0, 6}, false},
    };
    for (const Case& c : cases) {
        engine::NavMeshHit hit;
        EXPECT_EQ(engine::NavMesh::SamplePosition(c.point, hit, 0.4f), c.walkable) << c.what;
    }
}

}  // namespace
