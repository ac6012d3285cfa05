/*
 * Checks what a pooled bullet does when it meets actors, walls and buildings, and how its flight
 * begins and ends. The collision tests fire a bullet, set its fields and hand it targets through
 * Handle, so the outcome does not wait for the bullet to fly there. Injuries to actors are queued
 * and show in their hit points after a later tick, which is why those tests tick before they
 * compare losses. Tests that fire several bullets in a row tick twice in between so that the old
 * clone can go back to the pool.
 */
#include "units/simple_bullet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/logic_pool.h"
#include "core/logic_time.h"
#include "physics/combat/obstacle.h"
#include "units/injury_task.h"
#include "units/support/combat_scene.h"

namespace {

using combattest::CombatScene;

// The shooter stands at z = -20, a shot leaves from z = -19 and enemies stand at z = 10, which
// leaves 29 units between a fresh bullet and its targets.
class SimpleBulletTest : public CombatScene {
protected:
    void SetUp() override {
        shooter = units.SpawnFighter("Shooter", LogicUnitTeam::Team1, {0.0f, 0.0f, -20.0f});
        Tick();
    }
    SimpleBullet* Shot() {
        SimpleBullet* bullet = Fire(*shooter, {0.0f, 0.0f, -19.0f}, 0.0f);
        // A woken bullet starts at the next tick. Ticking here means that fields a test sets on
        // the returned bullet come after its start and are not overwritten by it.
        Tick();
        return bullet;
    }
    Actor* Enemy(const std::string& name, float x) {
        Actor* actor = units.SpawnFighter(name, LogicUnitTeam::Team2, {x, 0.0f, 10.0f});
        Tick();
        return actor;
    }
    /// Hit points lost once the interaction manager applied the queued injuries.
    static std::int32_t Lost(const Actor* actor) { return actor->maxHp() - actor->hp(); }

    Actor* shooter = nullptr;
};

TEST_F(SimpleBulletTest, ActorPenetrationCountDecidesWhereTheBulletStops) {
    struct Case {
        const char* name;
        std::int32_t penetrateActorCount;
        int activeAfterHits;  // hits that keep the bullet active; -1: all three
    };
    // The count is the number of actors the bullet may pass: 0 stops it at A, 1 lets it pass A and
    // stop at B, and -1 sets no limit.
    const Case cases[] = {
        {"stops at the first", 0, 0}, {"passes one, stops at the second", 1, 1}, {"never stops", -1, -1}};
    std::vector<Actor*> enemies{Enemy("A", 0.0f), Enemy("B", 2.0f), Enemy("C", 4.0f)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimpleBullet* bullet = Shot();
        ASSERT_NE(bullet, nullptr);
        bullet->penetrateActorCount = c.penetrateActorCount;
        // The loop ends with the bullet, so with a count of 1 the calls are A and B, and C is not
        // handed over.
        for (int i = 0; i < 3 && bullet->Active; ++i) {
            EXPECT_TRUE(bullet->Handle(enemies[i]));
            const bool expectActive = c.activeAfterHits < 0 || i < c.activeAfterHits;
            EXPECT_EQ(bullet->Active, expectActive) << "after hit " << i;
        }
        Tick(2);
    }
    Tick();
    // Every hit reached its target: 1 + 2 + 3 hits over the three cases, 10 damage each.
    EXPECT_EQ(Lost(enemies[0]), 30);
    // A is hit in all three cases, B in the last two and C in the last one alone.
    EXPECT_EQ(Lost(enemies[1]), 20);
    EXPECT_EQ(Lost(enemies[2]), 10);
}

TEST_F(SimpleBulletTest, IgnoredTargetsCountNothing) {
    struct Case {
        const char* name;
        void (*prepare)(Actor&, SimpleBullet&);
    };
    const Case cases[] = {
        {"lying", [](Actor& a, SimpleBullet&) { a.IsLyingBody = true; }},
        {"juggled", [](Actor& a, SimpleBullet&) { a.IsJuggleBody = true; }},
        {"dodging", [](Actor& a, SimpleBullet&) { a.IsDodgingBody = true; }},
        {"dead",
         [](Actor& a, SimpleBullet& b) {
             a.IsDeadBody = true;
             // All three overrides are switched on to show that they do not reach a dead body:
             // death is ignored whatever the bullet may hit.
             b.hitLyingBody = b.hitJuggleBody = b.hitDodgeBody = true;
         }},
    };
    Actor* enemy = Enemy("Target", 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The enemy is shared by the cases, so the flag of the previous case has to be cleared or
        // it would decide this one too.
        enemy->IsLyingBody = enemy->IsJuggleBody = enemy->IsDodgingBody = enemy->IsDeadBody = false;
        SimpleBullet* bullet = Shot();
        c.prepare(*enemy, *bullet);
        // False means the target was ignored: no injury, no step of the actor count, and the
        // bullet flies on.
        EXPECT_FALSE(bullet->Handle(enemy));
        EXPECT_TRUE(bullet->Active);
        EXPECT_EQ(bullet->actorsPassed(), 0);
        // An ignored target leaves the bullet active, so it is ended by hand before the next case
        // fires.
        bullet->Disappear();
        Tick(2);
    }
    EXPECT_EQ(Lost(enemy), 0);

    // With the matching flag set the lying body is hit.
    enemy->IsDeadBody = false;
    enemy->IsLyingBody = true;
    SimpleBullet* bullet = Shot();
    bullet->hitLyingBody = true;
    EXPECT_TRUE(bullet->Handle(enemy));
    EXPECT_FALSE(bullet->Active);
    Tick();
    EXPECT_EQ(Lost(enemy), 10);
}

TEST_F(SimpleBulletTest, FriendlyActorsAreCountedButNotInjured) {
    Actor* friendActor = units.SpawnFighter("Friend", LogicUnitTeam::Team1, {0.0f, 0.0f, 10.0f});
    Tick();
    SimpleBullet* bullet = Shot();
    // A team mate uses up the penetration count like an enemy and stops the bullet; the difference
    // is that no injury is queued.
    EXPECT_TRUE(bullet->Handle(friendActor));
    EXPECT_EQ(bullet->actorsPassed(), 1);
    EXPECT_FALSE(bullet->Active);
    Tick();
    EXPECT_EQ(Lost(friendActor), 0);
}

TEST_F(SimpleBulletTest, ThinWallCountPassesOneWallThenUsesTheWallInjury) {
    BreakableWall* wall = Place<BreakableWall>("BreakableWall", {0.0f, 0.0f, 0.0f});
    Actor* enemy = Enemy("Behind", 0.0f);
    SimpleBullet* bullet = Shot();
    EXPECT_EQ(bullet->Physics_CollideWallThin(), 2);
    // The collision answer for thin walls follows the allowance: 2 while no wall may be passed, 1
    // once the count is 1.
    bullet->set_penetrateThinWallCount(1);
    EXPECT_EQ(bullet->Physics_CollideWallThin(), 1);
    EXPECT_EQ(bullet->Physics_CollideEnemyBuilding(), 1);
    // The wall-penetration injury is the wall-less one with double damage.
    auto* holder = enemy->node().AddComponent<ActionPlayer::InstantTaskBehaviour>();
    auto heavy = std::make_shared<InjuryTask>();
    heavy->damage = combattest::Const<std::int32_t>(20);
    holder->task = heavy;
    // This task takes the place of the normal injury after a wall was passed, so the enemy behind
    // it loses 20 instead of 10.
    bullet->penetrateWallInjuryTaskBehaviour = holder;

    EXPECT_TRUE(bullet->Handle(wall));
    EXPECT_TRUE(bullet->Active);
    EXPECT_EQ(bullet->thinWallsPassed(), 1);
    EXPECT_TRUE(bullet->Handle(enemy));
    Tick();
    EXPECT_EQ(Lost(enemy), 20);
    EXPECT_TRUE(bullet->Handle(wall) && !bullet->Active) << "a second wall stops it";
}

TEST_F(SimpleBulletTest, BuildingsAndObstaclesStopIt) {
    Building* building = Place<Building>("Building", {0.0f, 0.0f, 0.0f});
    building->set_team(LogicUnitTeam::Team2);
    Obstacle* wall = units.SpawnWall("Wall", {0.0f, 0.0f, 30.0f});
    Tick();
    SimpleBullet* first = Shot();
    EXPECT_TRUE(first->Handle(building));
    EXPECT_FALSE(first->Active);
    // No tick lies between the hit and this check, unlike with actors: 100 hit points less 10 are
    // expected straight away.
    EXPECT_EQ(building->hp(), 90) << "the building took the injury's damage at once";
    Tick(2);
    SimpleBullet* second = Shot();
    EXPECT_TRUE(second->Handle(wall));
    EXPECT_FALSE(second->Active);
}

TEST_F(SimpleBulletTest, DisappearsOnceAndReturnsToItsPool) {
    SimpleBullet* bullet = Shot();
    // Fire looks its pool up with the same template, so this is the pool the bullet came from.
    LogicPool::Pool& pool = LogicPoolExtension::GetPool(Template<SimpleBullet>("Bullet"));
    const int idle = pool.remain();
    bullet->Disappear();
    bullet->Disappear();
    EXPECT_FALSE(bullet->Active);
    EXPECT_EQ(bullet->GPBody->linearVelocity().z, 0.0f);
    Tick(2);
    // Two calls of Disappear must give the clone back once: a second return would make this idle +
    // 2.
    EXPECT_EQ(pool.remain(), idle + 1);
    EXPECT_FALSE(bullet->node().activeSelf());
}

TEST_F(SimpleBulletTest, FliesAlongItsHeadingUntilItsLifeEnds) {
    SimpleBullet* bullet = Fire(*shooter, {0.0f, 0.0f, -19.0f}, 90.0f);
    Tick();
    EXPECT_NEAR(bullet->GPBody->linearVelocity().x, 10.0f, 1e-4f);
    EXPECT_NEAR(bullet->GPBody->linearVelocity().z, 0.0f, 1e-4f);
    EXPECT_GT(bullet->Status_RemainLife(), 0.0f);
    // The cap of three seconds keeps the loop finite should the bullet fail to end; the check
    // after it then fails instead of the test hanging. Life has to stay below that cap.
    const float bornAt = bullet->BirthTime();
    while (bullet->Active && LogicTime::logicTime() < bornAt + 3.0f) Tick();
    EXPECT_FALSE(bullet->Active);
    // The update of the first tick whose start time reaches Life ends it (the float clock may need one
    // tick more to reach it); the clock then stands one tick on.
    const float flown = LogicTime::logicTime() - bornAt;
    EXPECT_GT(flown, bullet->Life);
    EXPECT_LE(flown, bullet->Life + 2.0f * unittest::kTick + 1e-4f);
    EXPECT_TRUE(bullet->Status_LifeEnd());
}

TEST_F(SimpleBulletTest, APooledBulletStartsEveryFlightAfresh) {
    Actor* enemy = Enemy("Target", 0.0f);
    SimpleBullet* first = Shot();
    // With room for five actors the hit counts one and leaves the bullet active, so there is
    // leftover state for the next flight to clear.
    first->penetrateActorCount = 5;
    first->Handle(enemy);
    first->Disappear();
    Tick(2);
    SimpleBullet* again = Shot();
    // Fatal on purpose: a different clone would pass the checks below without having been reset.
    ASSERT_EQ(again, first) << "the pool hands the same clone out again";
    EXPECT_TRUE(again->Active);
    EXPECT_EQ(again->actorsPassed(), 0);
    EXPECT_NEAR(again->GPBody->linearVelocity().z, 10.0f, 1e-4f) << "its body is back in the simulation";
}

TEST_F(SimpleBulletTest, SolidFlagSwitchesTheKind) {
    SimpleBullet* bullet = Shot();
    bullet->set_Physics_IsSolidBullet(true);
    EXPECT_EQ(bullet->unitType(), LogicUnitType::SolidBullet);
    bullet->set_Physics_IsSolidBullet(false);
    EXPECT_EQ(bullet->unitType(), LogicUnitType::Bullet);
}

}  // namespace
