// Visibility: the team lists, the pass frames, the sight radius (inclusive, 1 while blind), the
// occluder masks, neutral sights, the pass without a match manager, the sight controller, the ray
// tests and the effect visibility.
#include "units/visibility_manager.h"

#include <gtest/gtest.h>

#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "physics/gp_filter_data.h"
#include "units/support/player_scene.h"

namespace {

using playertest::PlayerScene;

class VisibilityTest : public PlayerScene {
protected:
    // The base scene is set up first, and the visibility manager is then made inside it; each test
    // gets a new one.
    void SetUp() override {
        PlayerScene::SetUp();
        visibility = MakeVisibility();
    }
    /// A hero with a sight, born, after the tick that starts them.
    BasePlayerActor* Hero(const std::string& name, LogicUnitTeam team, engine::Vector3 at,
                          const std::string& json = R"({"Const_SightRadius": 5})") {
        // The sight is attached before the tick, so it is present when the actor's logic starts.
        // That start already births the actor, which makes the explicit Born below a repeat; the
        // team lists must tolerate it without a second entry.
        BasePlayerActor* hero = MakeHero(name, team, at, json);
        AddSight(*hero);
        Tick();
        hero->Born();
        return hero;
    }
    /// Ticks until a pass has run (the late update of a frame that is a multiple of the interval).
    void Pass() {
        // At least one tick always runs, so changes made just before the call are seen by a fresh
        // pass. The frame counter has already moved on when Tick returns, hence the minus one in
        // the loop: with an interval of 4 it stops at frame 5, since (5 - 1) % 4 is 0.
        Tick();
        while ((LogicTime::logicFrame() - 1) % VisibilityManager::PassInterval() != 0) Tick();
    }
    VisibilityManager* visibility = nullptr;
};

TEST_F(VisibilityTest, BornActorsAreListedOnceByTeamAndLeaveWhenTheyDisappear) {
    BasePlayerActor* a = Hero("A", LogicUnitTeam::Team1, {0, 0, 0});
    BasePlayerActor* b = Hero("B", LogicUnitTeam::Team2, {0, 0, 0});
    BasePlayerActor* n = Hero("N", LogicUnitTeam::Neutral, {0, 0, 0});
    // Another birth without a disappearance in between; the size check that follows shows the
    // actor is not listed twice.
    a->Born();
    ASSERT_EQ(visibility->team1Actor.size(), 1u);
    EXPECT_EQ(visibility->team1Actor[0].get(), a);
    ASSERT_EQ(visibility->team2Actor.size(), 1u);
    EXPECT_EQ(visibility->team2Actor[0].get(), b);
    a->Disappear();
    n->Disappear();
    EXPECT_TRUE(visibility->team1Actor.empty());
    EXPECT_EQ(visibility->team2Actor.size(), 1u);
    a->Born();
    a->Born();
    EXPECT_EQ(visibility->team1Actor.size(), 1u) << "a respawn is listed again, once";
    // The team changes while the actor is listed under Team2. Removal must not rely on the current
    // team, or the entry would stay behind in the old list.
    b->set_team(LogicUnitTeam::Team1);
    b->Disappear();
    EXPECT_TRUE(visibility->team2Actor.empty()) << "leaves the list it was born into";
    // The flag is set by hand on an actor that no list holds. A pass that reset every actor would
    // turn it false.
    n->visibleToEnemy = true;
    Pass();
    EXPECT_TRUE(n->visibleToEnemy) << "neutral actors are never changed by the pass";
}

TEST_F(VisibilityTest, AnActorDestroyedWithoutDisappearingLeavesAtTheNextPass) {
    Hero("Scout", LogicUnitTeam::Team1, {0, 0, 0});
    BasePlayerActor* enemy = Hero("Enemy", LogicUnitTeam::Team2, {1, 0, 0});
    BasePlayerActor* other = Hero("Other", LogicUnitTeam::Team2, {2, 0, 0});
    // Destroying the node skips Disappear, so the entry stays in the team list until a pass drops
    // it. The neighbour in the same list must survive that removal and still be judged: it stands
    // 2 from the scout, within the radius of 5.
    engine::Object::DestroyImmediate(&enemy->node());
    Pass();
    ASSERT_EQ(visibility->team2Actor.size(), 1u);
    EXPECT_EQ(visibility->team2Actor[0].get(), other);
    EXPECT_TRUE(other->visibleToEnemy);
}

TEST_F(VisibilityTest, ThePassRunsFifteenTimesPerSecond) {
    struct Case {
        std::int32_t rate, interval;
    };
    // The interval is the tick rate divided by 15, but at least 1: 60 gives 4 and 30 gives 2,
    // while 10 would give 0 in whole numbers and is raised to 1. Without that floor the modulo by
    // the interval would divide by zero.
    for (const Case& c : {Case{30, 2}, Case{60, 4}, Case{15, 1}, Case{10, 1}, Case{0, 1}}) {
        // This writes the shared tick rate directly and the last case leaves it at 0, so SetRate
        // has to restore a usable rate before the scene ticks again.
        LogicTime::logicTickRate = c.rate;
        EXPECT_EQ(VisibilityManager::PassInterval(), c.interval) << c.rate;
    }
    SetRate(60);
    Hero("Scout", LogicUnitTeam::Team1, {0, 0, 0});
    // At 20 the enemy is outside the scout's radius of 5, so the pass starts it off hidden.
    BasePlayerActor* enemy = Hero("Enemy", LogicUnitTeam::Team2, {20, 0, 0});
    Pass();
    ASSERT_FALSE(enemy->visibleToEnemy);
    // The move comes right after a pass, so the whole interval lies ahead and the enemy must stay
    // hidden until the next pass frame.
    enemy->GPBody->set_position({3, 0, 0});
    int ticks = 0;
    // The limit of 10 only keeps a broken pass from looping for ever; the real bound is the 4
    // ticks checked below.
    while (!enemy->visibleToEnemy && ticks < 10) {
        Tick();
        ++ticks;
    }
    EXPECT_TRUE(enemy->visibleToEnemy);
    EXPECT_EQ((LogicTime::logicFrame() - 1) % 4, 0) << "seen on a pass frame only";
    EXPECT_LE(ticks, 4);
}

TEST_F(VisibilityTest, SightRadiusIsInclusiveAndBlindnessShrinksItToOne) {
    struct Case {
        const char* label;
        float distance;
        bool blind, seen;
    };
    // The scout has a sight radius of 5 and the distance is measured along x. At 5.0 the enemy is
    // seen and at 5.01 it is not; while blind the radius is 1, so 0.9 is seen and 2.0 is not.
    const Case cases[] = {
        {"exactly at the radius", 5.0f, false, true}, {"just beyond", 5.01f, false, false},
        {"blind, within 1", 0.9f, true, true},        {"blind, at 2", 2.0f, true, false},
        {"not blind, at 2", 2.0f, false, true},
    };
    BasePlayerActor* scout = Hero("Scout", LogicUnitTeam::Team1, {0, 0, 0});
    BasePlayerActor* enemy = Hero("Enemy", LogicUnitTeam::Team2, {30, 0, 30});
    // With no sight of its own the enemy cannot reveal the scout, so the scout's flag has to stay
    // false in every case, however close the two stand.
    enemy->SightRadius = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        scout->IsBlind = c.blind;
        enemy->GPBody->set_position({c.distance, 0, 0});
        Pass();
        EXPECT_EQ(enemy->visibleToEnemy, c.seen);
        EXPECT_FALSE(scout->visibleToEnemy) << "blindness does not hide the blind actor";
    }
}

TEST_F(VisibilityTest, WallsBlockEverySightAndFogOnlySightsThatDoNotSeeThroughIt) {
    struct Case {
        const char* label;
        std::int32_t occluder;
        bool seeThrough, seen;
    };
    // A wall blocks whatever the sight's setting, fog blocks unless the actor sees through it, and
    // a collider whose mask has neither occluder bit does not block at all.
    const Case cases[] = {
        {"wall", GPFilterData::OCCLUDER, false, false},
        {"wall, sees through fog", GPFilterData::OCCLUDER, true, false},
        {"fog", GPFilterData::OCCLUDER_FOG, false, false},
        {"fog, sees through fog", GPFilterData::OCCLUDER_FOG, true, true},
        {"a collider of another kind", GPFilterData::WALL, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The case's index gives it a lane of its own, 10 apart along z: the fourth case has index
        // 3 and plays at z = 30. Occluders from earlier cases stay in the scene, and the spacing
        // keeps them off the later sight lines.
        const float z = 10.0f * static_cast<float>(&c - cases);
        // The occluder stands at x = 2, halfway between the scout at 0 and the enemy at 4. The
        // enemy is within the radius of 5, so only the occluder can hide it.
        MakeOccluder(std::string("Occluder") + c.label, c.occluder, {2, 0, z}, {0.5f, 4.0f});
        BasePlayerActor* scout = Hero("Scout", LogicUnitTeam::Team1, {0, 0, z});
        scout->CanSeeThrough = c.seeThrough;
        BasePlayerActor* enemy = Hero("Enemy", LogicUnitTeam::Team2, {4, 0, z});
        enemy->SightRadius = 0.0f;
        Pass();
        EXPECT_EQ(enemy->visibleToEnemy, c.seen);
        // Both leave the team lists, so the next case is decided by its own pair alone.
        scout->Disappear();
        enemy->Disappear();
    }
}

TEST_F(VisibilityTest, TeamSightsRevealTheOtherTeamAndNeutralSightsBoth) {
    // One and Two get a radius of 0, so anything revealed comes from the third actor placed in
    // each step.
    BasePlayerActor* one = Hero("One", LogicUnitTeam::Team1, {0, 0, 0}, R"({"Const_SightRadius": 0})");
    BasePlayerActor* two = Hero("Two", LogicUnitTeam::Team2, {1, 0, 0}, R"({"Const_SightRadius": 0})");
    // The mate is about 1.41 from Two and 1 from One, both within its radius of 5. Only the team
    // decides that one is revealed and the other is not.
    BasePlayerActor* mate = Hero("Mate", LogicUnitTeam::Team1, {0, 0, 1});
    Pass();
    EXPECT_TRUE(two->visibleToEnemy) << "the team-1 mate sees it";
    EXPECT_FALSE(one->visibleToEnemy) << "a team's own sight does not reveal it";
    mate->Disappear();
    Pass();
    EXPECT_FALSE(two->visibleToEnemy) << "a disappeared actor's sight is off";
    // The neutral actor stands 2 from One and about 2.24 from Two, so it reaches both.
    Hero("Tower", LogicUnitTeam::Neutral, {0, 0, 2});
    Pass();
    EXPECT_TRUE(one->visibleToEnemy);
    EXPECT_TRUE(two->visibleToEnemy);
    // The tower still has both actors in range, so flags that turn false after this are cleared
    // for want of the match manager, not for want of a sight.
    manager->node().SetActive(false);
    engine::Object::DestroyImmediate(&manager->node());
    Pass();
    EXPECT_FALSE(one->visibleToEnemy) << "without a match manager the pass clears every flag";
    EXPECT_FALSE(two->visibleToEnemy);
}

TEST_F(VisibilityTest, TheSightControllerFollowsBirthDisappearanceAndTheActorsSight) {
    // Built with MakeHero instead of the fixture's Hero, which would already have ticked and born
    // the actor before the sight's initial off state could be checked.
    BasePlayerActor* hero =
        MakeHero("Hero", LogicUnitTeam::Team1, {0, 0, 0},
                 R"({"Const_SightRadius": 7, "Const_Radius": 0.4, "CanSeeThrough": true})");
    GPSightMaskMesh* sight = AddSight(*hero);
    EXPECT_FALSE(sight->logicActive) << "off until the birth";
    Tick();
    EXPECT_TRUE(sight->logicActive) << "the actor is born when its logic starts";
    hero->Disappear();
    EXPECT_FALSE(sight->logicActive);
    hero->Born();
    EXPECT_TRUE(sight->logicActive);
    // Being born only switches the sight on. The radius, kernel radius and fog setting are checked
    // after a further tick, which brings them over from the actor.
    Tick();
    EXPECT_FLOAT_EQ(sight->radius(), 7.0f);
    EXPECT_FLOAT_EQ(sight->kernelRadius, 0.4f);
    EXPECT_TRUE(sight->seeThroughFog);
    // Blindness reaches the sight at the next tick, where the radius drops from 7 to 1; the
    // authored radius is not edited.
    hero->IsBlind = true;
    Tick();
    EXPECT_FLOAT_EQ(sight->radius(), 1.0f);
    hero->Disappear();
    EXPECT_FALSE(sight->logicActive);
    hero->Born();
    EXPECT_TRUE(sight->logicActive) << "a respawn is a new birth";
}

TEST_F(VisibilityTest, RayTestsIgnoreTheTwoEndsAndHitsAtTheFarEnd) {
    // The wall carries both bits, so a filter with either one finds it. It stands on the x axis
    // between A and B and leaves the line from A to C, along z, free.
    MakeOccluder("Wall", GPFilterData::WALL | GPFilterData::OCCLUDER, {2, 0, 0}, {0.5f, 4.0f});
    BasePlayerActor* a = MakeHero("A", LogicUnitTeam::Team1, {0, 0, 0});
    BasePlayerActor* b = MakeHero("B", LogicUnitTeam::Team2, {4, 0, 0});
    BasePlayerActor* c = MakeHero("C", LogicUnitTeam::Team2, {0, 0, 4});
    Tick();
    EXPECT_FALSE(VisibilityManager::CheckRaycast(a, b, 18)) << "the wall is between";
    EXPECT_TRUE(VisibilityManager::CheckRaycast(a, c, 18));
    EXPECT_TRUE(VisibilityManager::CheckRaycast(a, b, GPFilterData::OCCLUDER_FOG)) << "another filter";
    // Shifts bind tighter than the bitwise or, so this is a mask of bits 16 and 24.
    const std::int32_t actors = 1 << 16 | 1 << 24;
    EXPECT_TRUE(VisibilityManager::CheckRaycast(a, c, actors)) << "the ends' own colliders do not block";
    // The ray runs along z from -2 to 6 and so passes through both A at 0 and C at 4. The earlier
    // rays began and ended at those actors and were told to ignore them.
    EXPECT_FALSE(VisibilityManager::TestRaycastVisible({0, 0, -2}, {0, 0, 6}, actors, nullptr, nullptr))
        << "without ignored objects the actors on the line block";
    EXPECT_TRUE(VisibilityManager::TestRaycast({0, 0, 0}, 9.0f, a, {0, 0, 4}, 9.0f, c, actors));
    // The final false leaves this collider without an owner. It stands on the negative x axis,
    // away from the first wall, so the two rays below differ only in the ignored objects they
    // name. A caller that passes null for both cannot count on ownerless colliders to block.
    MakeOccluder("Ownerless", GPFilterData::OCCLUDER, {-2, 0, 0}, {0.5f, 4.0f}, false);
    Tick();
    EXPECT_TRUE(VisibilityManager::TestRaycastVisible({0, 0, 0}, {-4, 0, 0}, 16, nullptr, nullptr))
        << "with no ignored objects, a collider without an owner does not block";
    EXPECT_FALSE(VisibilityManager::TestRaycastVisible({0, 0, 0}, {-4, 0, 0}, 16, a, c))
        << "with both ends named it blocks";
}

// Stands in for an effect: the manager reads its position and hands back a visibility. The field
// starts at -1, so an effect that was never updated differs from one that was set hidden (0) or
// shown (1).
class FakeEffect : public ISightMaskedEffect {
public:
    engine::Vector3 at;
    int visible = -1;
    engine::Vector3 effectPosition() const override { return at; }
    void set_effectVisible(bool value) override { visible = value ? 1 : 0; }
};

TEST_F(VisibilityTest, EffectsShowWhereTheLocalTeamHasSight) {
    manager->SetPlayerTeam(LogicUnitTeam::Team1);
    BasePlayerActor* scout = Hero("Scout", LogicUnitTeam::Team1, {0, 0, 0});
    Hero("Enemy", LogicUnitTeam::Team2, {10, 0, 0});
    MakeOccluder("Fog", GPFilterData::OCCLUDER_FOG, {0, 0, -2}, {4.0f, 0.5f});
    Tick();
    // With the scout at the origin and a radius of 5, 3 is inside and 6 is outside. The third
    // effect is 1 from the enemy but about 10.05 from the scout. The last is 4 away, in range,
    // with the fog at z = -2 in between.
    FakeEffect nearby, far, nearEnemy, behindFog;
    nearby.at = {3, 0, 0};
    far.at = {6, 0, 0};
    nearEnemy.at = {10, 0, 1};
    behindFog.at = {0, 0, -4};
    for (FakeEffect* e : {&nearby, &far, &nearEnemy, &behindFog}) VisibilityManager::RegisterEffect(e);
    scout->IsBlind = true;
    visibility->UpdateEffectVisibility();
    EXPECT_EQ(nearby.visible, 1) << "blindness does not shrink this test";
    EXPECT_EQ(far.visible, 0);
    EXPECT_EQ(nearEnemy.visible, 0) << "the enemy's sight does not count";
    EXPECT_EQ(behindFog.visible, 0);
    // No tick separates this change from the next update, so the fog setting has to be taken at
    // the time of the call.
    scout->CanSeeThrough = true;
    visibility->UpdateEffectVisibility();
    EXPECT_EQ(behindFog.visible, 1);
    // The manager was given raw pointers to locals, so they must be unregistered before the test
    // returns. The checks above are all EXPECT, which do not leave the function early, so this
    // line is reached even after a failure.
    for (FakeEffect* e : {&nearby, &far, &nearEnemy, &behindFog}) VisibilityManager::UnregisterEffect(e);
}

}  // namespace
