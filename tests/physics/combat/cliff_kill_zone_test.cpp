// Cliff kill zones: an actor that touches one dies once; other bodies are left alone.
#include "physics/combat/cliff_kill_zone.h"

#include <gtest/gtest.h>

#include "core/global_game_event.h"
#include "physics/combat/support/combat_fixture.h"
#include "physics/gp_filter_data.h"

namespace {

using namespace combattest;

// Puts one cliff zone at the origin, on the same spot where the tests place their units, and feeds
// touches to it by calling the collider's Inform methods directly. Deaths reach the tests through
// a global event handler that appends the dead actor to a vector, so a second death of the same
// actor would show as a second entry. Hit points are raised before a tick, because birth copies
// maxHp into hp. The closing tick in SetUp lets the zone start before a test touches it.
class CliffKillZoneTest : public CombatScene {
protected:
    void SetUp() override {
        CombatScene::SetUp();
        Obstacle* cliff = MakeObstacle("Cliff", ObstacleType::Cliff, GPFilterData::CLIFF, {0, 0, 0}, {4, 4});
        zone = cliff->node().AddComponent<CliffKillZone>();
        zone->gpCollider = cliff->gpCollider;
        LogicBehaviour::LogicWakeup(zone);
        GlobalGameEvent::AddEventHandler<Actor_Dead>(
            GameEventHandlerWithArgs::From(this, [this](const GameEventArgs& args) {
                dead.push_back(static_cast<Actor_Dead*>(args.message)->actor);
            }));
        Tick();
    }
    CliffKillZone* zone = nullptr;
    std::vector<Actor*> dead;
};

// The two touches arrive by different routes, one as a sensor and one as a contact, with no tick
// between them. The first already takes hp from 100 to 0, so the one entry in dead shows that the
// second did not announce the death again.
TEST_F(CliffKillZoneTest, AnActorTouchingTwiceDiesOnce) {
    Actor* walker = MakeActor("Walker", LogicUnitTeam::Team1, {0, 0, 0});
    walker->m_maxHp = 100;  // birth fills hp to maxHp
    Tick();
    GPCollider* cliff = zone->gpCollider.get();
    GPCollider* feet = walker->GPBody->gpColliders.front();
    cliff->InformSensorEnter(feet);
    cliff->InformContactEnter(GPContact{}, feet);
    EXPECT_EQ(walker->hp(), 0);
    EXPECT_EQ(dead, (std::vector<Actor*>{walker}));
}

// The tower stands in the zone with 50 hp and keeps it, since it is a Building and not an Actor.
// The walker is an Actor, so its untouched 100 hp shows that the destroyed zone no longer reacts.
TEST_F(CliffKillZoneTest, OtherBodiesAndADestroyedZoneKillNothing) {
    Building* tower = MakeUnit<Building>("Tower", LogicUnitTeam::Team1, {0, 0, 0});
    tower->m_maxHp = 50;  // birth fills hp to maxHp
    Actor* walker = MakeActor("Walker", LogicUnitTeam::Team1, {0, 0, 0});
    walker->m_maxHp = 100;  // birth fills hp to maxHp
    Tick();
    GPCollider* cliff = zone->gpCollider.get();
    cliff->InformSensorEnter(tower->GPBody->gpColliders.front());
    EXPECT_EQ(tower->hp(), 50);
    // Only the zone component is destroyed. The cliff's collider stays alive and can still report
    // the walker, which is why its handler list is checked after the tick.
    LogicBehaviour::LogicDestroy(zone);
    Tick();
    EXPECT_TRUE(cliff->onSensorEnter.empty());
    cliff->InformSensorEnter(walker->GPBody->gpColliders.front());
    EXPECT_EQ(walker->hp(), 100);
    EXPECT_TRUE(dead.empty());
}

}  // namespace
