// A small battle scene for player actors and visibility: the logic tick, a physics world, a match
// manager, and builders of heroes (their authored fields read from JSON, as templates give them),
// sight masks with their controllers, soft-push sensors and occluding walls.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/log_capture.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "match/game_manager.h"
#include "physics/combat/gp_sight_mask_mesh.h"
#include "physics/gp_collider.h"
#include "physics/gp_world.h"
#include "units/player_actor.h"
#include "units/sight_controller.h"
#include "units/soft_push.h"
#include "units/visibility_manager.h"

namespace playertest {

/// A match manager whose unit ids can be drawn without running the driver.
class TestGameManager : public GameManager {
public:
    void SeedUnitIds(std::int32_t seed) { m_random.emplace(seed); }
};

class PlayerScene : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    engine::Node* MakeNode(const std::string& name, engine::Node* parent = nullptr);
    /// A hero of `team` at `position` with a dynamic body (no gravity) and its main collider (which
    /// collides with nothing); the
    /// JSON object fills its authored fields. Woken, not yet born.
    BasePlayerActor* MakeHero(const std::string& name, LogicUnitTeam team, engine::Vector3 position,
                              const std::string& fieldsJson = "{}");
    /// A sight mask with its controller on a child of the hero, woken with the hero.
    GPSightMaskMesh* AddSight(BasePlayerActor& hero);
    /// A soft-push sensor on a child of the hero's node, on the hero's body.
    ActorSoftPush* AddSoftPush(BasePlayerActor& hero);
    /// A static box occluder of `category` (16 walls that block sight, 32 fog) at `position`, owned
    /// by an obstacle unless `withOwner` is false.
    void MakeOccluder(const std::string& name, std::int32_t category, engine::Vector3 position,
                      engine::Vector2 size, bool withOwner = true);
    /// The visibility manager, woken.
    VisibilityManager* MakeVisibility();
    /// One logic tick (start of new behaviours, updates, physics step, late updates).
    static void Tick(int count = 1);
    /// Sets the tick rate and the logic step to its reciprocal.
    static void SetRate(std::int32_t rate);

    testsupport::LogCapture log;
    engine::Scene* scene = nullptr;
    TestGameManager* manager = nullptr;
    GPWorld* world = nullptr;
};

}  // namespace playertest
