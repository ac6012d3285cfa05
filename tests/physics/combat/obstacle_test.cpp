// Obstacles: which kinds build outlines and block sight, and what queries and hit effects see.
#include "physics/combat/obstacle.h"

#include <gtest/gtest.h>

#include "physics/combat/support/combat_fixture.h"
#include "physics/gp_filter_data.h"

namespace {

using namespace combattest;

class ObstacleTest : public CombatScene {};

TEST_F(ObstacleTest, OnlyWallsAndFogBuildAnOutlineAndBlockSight) {
    struct Case {
        ObstacleType type;
        bool outline;
    };
    const Case cases[] = {{ObstacleType::Wall, true},
                          {ObstacleType::TransparentWall, false},
                          {ObstacleType::Cliff, false},
                          {ObstacleType::Fog, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        engine::Node* node = MakeNode("Obstacle");
        // The object is inactive while it is put together, so obstacleType is already set when
        // activation runs the creation hooks.
        node->SetActive(false);
        auto* outline = node->AddComponent<SightOccluderMesh>();
        outline->vertices = {{0, 0}, {1, 0}, {1, 1}};
        auto* obstacle = node->AddComponent<Obstacle>();
        obstacle->obstacleType = c.type;
        node->SetActive(true);  // creation hooks, then Start before the first frame
        // Called by hand because no engine frame runs here. A transparent wall or a cliff still
        // finds its outline component, but that component has no mesh after Start.
        outline->Start();
        EXPECT_EQ(obstacle->occluderMesh(), outline) << "taken from its object";
        EXPECT_EQ(outline->mesh() != nullptr, c.outline);
        EXPECT_EQ(obstacle->blockSight(), c.outline);
    }
}

// The pose is at height 0, and the y of 2 comes from the heightCenter that MakeObstacle gives the
// collider. The radius is 0 although the box has a size, so hit effects get no extent from it.
TEST_F(ObstacleTest, OwnsItsBodyForQueriesAndHitEffects) {
    Obstacle* rock = MakeObstacle("Rock", ObstacleType::Wall, GPFilterData::WALL, {3, 0, 4}, {1, 1});
    Tick();
    EXPECT_EQ(rock->body->userData, rock);
    EXPECT_EQ(rock->gpbody(), rock->body.get());
    EXPECT_EQ(rock->position(), (engine::Vector3{3, 2, 4})) << "the collider's world centre";
    EXPECT_EQ(rock->radius(), 0.0f);
}

}  // namespace
