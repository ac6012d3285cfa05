/*
 * Checks how buildings and breakable walls take damage, break and come back. ReceiveDamage lowers
 * the hit points and returns the amount taken, and the outcome is also sent as events through the
 * unit's dispatcher. The fixtures place a unit, attach handlers that copy event fields or count
 * events, and tick once before handing it out. Breaking a wall starts a timed sequence, so those
 * tests move logic time on and read the collider's category bits.
 */
#include "units/building.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/game_event_dispatcher.h"
#include "core/logic_time.h"
#include "units/building_events.h"
#include "units/support/combat_scene.h"

namespace {

using combattest::CombatScene;

// The handler copies the fields of a message into this record, so tests do not depend on the
// message after it was sent.
struct DamageRecord {
    std::int32_t dealt, received;
    float share;
    bool kill;
    Actor* sender;
};

class BuildingTest : public CombatScene {
protected:
    Building* PlaceBuilding() {
        Building* building = Place<Building>("Building", {5.0f, 0.0f, 0.0f});
        building->dispatcher().AddEventHandler<Building_ReceiveDamage>(
            GameEventHandlerWithArgs::From(this, [this](const GameEventArgs& args) {
                auto* m = static_cast<Building_ReceiveDamage*>(args.message);
                damages.push_back(
                    {m->damageDelt, m->damageReceive, m->damageReceiveScale, m->kill, m->sender});
            }));
        Tick();
        return building;
    }
    std::vector<DamageRecord> damages;
};

TEST_F(BuildingTest, OverkillReadsTheHitPointsLeftAndKillsOnce) {
    Actor* attacker = units.SpawnFighter("Attacker", LogicUnitTeam::Team1, {0.0f, 0.0f, 0.0f});
    Building* building = PlaceBuilding();
    ASSERT_EQ(building->hp(), 100);

    // With 100 hit points left, a hit of 150 takes and returns 100. The message carries both
    // figures, 150 as dealt and 100 as received.
    EXPECT_EQ(building->ReceiveDamage(150, attacker, 1.0f), 100);
    ASSERT_EQ(damages.size(), 1u);
    EXPECT_EQ(damages[0].dealt, 150);
    EXPECT_EQ(damages[0].received, 100);
    EXPECT_FLOAT_EQ(damages[0].share, 1.0f);
    EXPECT_TRUE(damages[0].kill);
    EXPECT_EQ(damages[0].sender, attacker);
    EXPECT_EQ(building->LastDamageSender.get(), attacker);
    EXPECT_EQ(building->hp(), 0);

    EXPECT_EQ(building->ReceiveDamage(10, attacker, 1.0f), 0);
    EXPECT_EQ(damages.size(), 1u) << "a building at 0 hp sends nothing";
}

TEST_F(BuildingTest, IgnoredDamageAndNegativeDamage) {
    Building* building = PlaceBuilding();
    EXPECT_EQ(building->ReceiveDamage(-5, nullptr, 1.0f), 0) << "negative damage counts as 0";
    EXPECT_EQ(building->hp(), 100);
    // This leaves 100 - 30 = 70 hit points, the value that must survive the hit on the
    // indestructible building below.
    EXPECT_EQ(building->ReceiveDamage(30, nullptr, 0.5f), 30) << "the scale does not reduce damage";
    EXPECT_EQ(damages.back().sender, nullptr);

    building->destroyable = false;
    const std::size_t sent = damages.size();
    EXPECT_EQ(building->ReceiveDamage(30, nullptr, 1.0f), 0);
    EXPECT_EQ(building->hp(), 70);
    EXPECT_EQ(damages.size(), sent);
}

TEST_F(BuildingTest, SetRebuildRestoresFullHitPoints) {
    Building* building = PlaceBuilding();
    int born = 0;
    building->dispatcher().AddEventHandler<Building_Born>(
        GameEventHandlerWithArgs::From(this, [&born](const GameEventArgs&) { ++born; }));
    building->ReceiveDamage(100, nullptr, 1.0f);
    // The setter works as a trigger: false leaves the building at 0 hit points, while true
    // restores 100 and sends one Building_Born.
    building->set_SetRebuild(false);
    EXPECT_EQ(building->hp(), 0);
    building->set_SetRebuild(true);
    EXPECT_EQ(building->hp(), 100);
    EXPECT_EQ(born, 1);
}

class BreakableWallTest : public CombatScene {
protected:
    BreakableWall* PlaceWall() {
        BreakableWall* wall = Place<BreakableWall>("BreakableWall", {0.0f, 0.0f, 5.0f});
        wall->dispatcher().AddEventHandler<BreakableWallBroken>(
            GameEventHandlerWithArgs::From(this, [this](const GameEventArgs& args) {
                auto* m = static_cast<BreakableWallBroken*>(args.message);
                brokenAt.push_back(m->timeBroken);
                rebuildAt.push_back(m->timeToRebuild);
            }));
        wall->dispatcher().AddEventHandler<BreakableWallRebuild>(
            GameEventHandlerWithArgs::From(this, [this](const GameEventArgs&) { ++rebuilds; }));
        Tick();
        return wall;
    }
    std::vector<float> brokenAt, rebuildAt;
    int rebuilds = 0;
};

TEST_F(BreakableWallTest, BrokenAtTenIsOffAtElevenAndRebuiltAtTwelve) {
    BreakableWall* wall = PlaceWall();
    // 4 is the category the wall has recorded for its collider; the loop below waits for the
    // change to 0 and back to 4.
    ASSERT_EQ(wall->recordedCategoryBits(), 4);
    ASSERT_TRUE(wall->NavMeshObstacleEnable());
    while (LogicTime::logicTime() < 10.0f) Tick();
    const float start = LogicTime::logicTime();

    Actor* attacker = units.SpawnFighter("Attacker", LogicUnitTeam::Team1, {0.0f, 0.0f, 8.0f});
    EXPECT_EQ(wall->ReceiveDamage(80, attacker, 1.0f), 50);
    // The obstacle and the two models switch at the hit itself, while the collider keeps its bits
    // for about another second.
    EXPECT_FALSE(wall->NavMeshObstacleEnable());
    EXPECT_FALSE(wall->normal->activeSelf());
    EXPECT_TRUE(wall->broken->activeSelf());
    EXPECT_EQ(wall->broken->transform().localScale().z, 1.0f) << "the attacker stands on the wall's +z side";
    EXPECT_EQ(wall->ReceiveDamage(10, attacker, 1.0f), 0) << "a broken wall takes nothing";

    float offAt = -1.0f;
    float onAgainAt = -1.0f;
    // Ninety ticks are about three seconds, one more than the rebuild needs, so the loop ends even
    // if the collider does not return. onAgainAt is set only after offAt, because the bits are
    // also 4 before the collider goes off.
    for (int i = 0; i < 90 && onAgainAt < 0.0f; ++i) {
        Tick();
        const std::int32_t bits = wall->GPCollider->categoryBits();
        if (offAt < 0.0f && bits == 0) offAt = LogicTime::logicTime();
        if (offAt >= 0.0f && bits == 4) onAgainAt = LogicTime::logicTime();
        if (offAt < 0.0f) {
            EXPECT_EQ(bits, 4);
        }
    }
    EXPECT_NEAR(offAt - start, 1.0f, unittest::kTick * 1.01f);
    EXPECT_NEAR(onAgainAt - start, 2.0f, unittest::kTick * 1.01f);
    ASSERT_EQ(rebuildAt.size(), 1u);
    // Together with the next check this puts timeBroken at about 2 - 1 = 1 second after the hit,
    // when the collider goes off, and not at the hit itself.
    EXPECT_NEAR(rebuildAt[0] - brokenAt[0], 1.0f, 1e-5f);
    EXPECT_NEAR(rebuildAt[0] - start, 2.0f, unittest::kTick * 1.01f);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(wall->hp(), 50);
    EXPECT_TRUE(wall->NavMeshObstacleEnable());
    EXPECT_TRUE(wall->normal->activeSelf());
    EXPECT_FALSE(wall->broken->activeSelf());
}

TEST_F(BreakableWallTest, DebrisFallsAwayFromTheAttacker) {
    BreakableWall* wall = PlaceWall();
    wall->BreakWall({0.0f, 0.0f, 0.0f});  // behind the wall at z 5
    // The sign follows the side of the attacker: for the wall at z 5, a hit from z 8 gives +1 in
    // the test above and one from z 0 gives -1.
    EXPECT_EQ(wall->broken->transform().localScale().z, -1.0f);
}

TEST_F(BreakableWallTest, EarlyRebuildCancelsTheScheduledOne) {
    BreakableWall* wall = PlaceWall();
    wall->ReceiveDamage(50, nullptr, 1.0f);
    // Forty ticks are about 1.33 seconds, so the collider is off and the scheduled rebuild at 2
    // seconds is still ahead. Sixty more reach about 3.33 seconds, well past it.
    Tick(40);
    wall->set_SetRebuild(true);
    EXPECT_EQ(rebuilds, 1);
    Tick(60);
    EXPECT_EQ(rebuilds, 1) << "the break routine does not rebuild a second time";
    EXPECT_EQ(wall->GPCollider->categoryBits(), 4);
}

}  // namespace
