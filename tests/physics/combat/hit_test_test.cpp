// Hit tests: the query mask, immunities, re-hit intervals, single target, obstacles and the
// blocking rays, on units in a physics world.
#include "physics/combat/hit_test.h"

#include <gtest/gtest.h>

#include "core/logic_time.h"
#include "physics/combat/combat_masks.h"
#include "physics/combat/support/combat_fixture.h"
#include "physics/gp_filter_data.h"

namespace {

using namespace combattest;

// A hit that does not unbox to a component is listed as "?", so there is one name per hit and the
// size can be compared with the number of hits.
std::vector<std::string> Names(const variables::List<variables::object>& hits) {
    std::vector<std::string> names;
    for (const variables::object& hit : *hits) {
        engine::Component* c = nullptr;
        variables::Unbox(hit, c);
        names.push_back(c != nullptr ? c->node().name() : "?");
    }
    return names;
}

// A circle of radius 3 around the attacker.
HitTest CircleTest(float radius = 3.0f) {
    HitTest test;
    QueryShapeData circle(GPQueryShapeType::Circle);
    circle.radius = Const(radius);
    circle.height = Const(4.0f);
    circle.Rebuild();
    test.shapes = {circle};
    // Blocking rays are off so that mask, body flags and re-hit interval alone decide. Tests of
    // blocking use a plain HitTest instead, where the rays are on by default.
    test.blockByObstacle = Const(false);
    return test;
}

class HitTestTest : public CombatScene {
protected:
    // The owner's body gives the pose of the query, and the default teamMask of -1 has every bit
    // set, so no team is filtered out. The list comes back by reference; the tests read or copy it
    // before they call Run again.
    const variables::List<variables::object>& Run(HitTest& test, Actor* owner, std::int32_t startFrame = 0,
                                                  std::int32_t teamMask = -1) {
        return test.Test(owner, teamMask, owner->GPBody->position(), owner->GPBody->rotation(), owner,
                         startFrame);
    }
};

// The low byte belongs to the scene and is cleared; above it come one byte each for neutral, team
// 1 and team 2. In a team byte bit 0 is actors, bit 1 bullets, bit 2 solid bullets and bit 3
// buildings, so an unwanted type clears the same bit three times: no actors turns each 0xFF into
// 0xFE. The upper four bits have no flag here and stay as teamMask has them.
TEST(HitMask, ClearsTheUnitTypesNotWantedInEveryTeamByte) {
    struct Case {
        const char* label;
        std::int32_t teamMask;
        bool actor, bullet, solid, building;
        std::uint32_t want;
    };
    const Case cases[] = {
        {"everything", -1, true, true, true, true, 0xFFFFFF00u},
        {"no actors", -1, false, true, true, true, 0xFEFEFE00u},
        {"no bullets (the defaults)", -1, true, false, true, true, 0xFDFDFD00u},
        {"no solid bullets", -1, true, true, false, true, 0xFBFBFB00u},
        {"no buildings", -1, true, true, true, false, 0xF7F7F700u},
        {"nothing", -1, false, false, false, false, 0xF0F0F000u},
        {"hostile to team 1", combat_masks::HostileTeamMask(LogicUnitTeam::Team1), true, false, true, true,
         0xFD00FD00u},
        {"hostile to team 2", combat_masks::HostileTeamMask(LogicUnitTeam::Team2), true, true, true, true,
         0x00FFFF00u},
        {"the scene byte never", 0xFF, true, true, true, true, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Compared as unsigned, because a mask that keeps team 2 has bit 31 set and would read as
        // a negative std::int32_t.
        EXPECT_EQ(static_cast<std::uint32_t>(
                      HitTest::GetHitMask(c.teamMask, c.actor, c.bullet, c.solid, c.building)),
                  c.want);
    }
}

// The obstacle flag adds 0x2 for walls, 0x4 more when thin walls count, and the building bit of
// both teams that are not the attacker's. For team 1 those are neutral, bit 8 + 3 = 11, and team
// 2, bit 8 + 16 + 3 = 27, so the mask is 0x08000000 + 0x800 + 0x6 = 0x08000806. With obstacle off,
// thin adds nothing and no building bit appears.
TEST(BlockRayMask, WallsAndTheBuildingsOfOtherTeams) {
    struct Case {
        const char* label;
        LogicUnitTeam team;
        bool obstacle, occluder, fog, thin;
        std::uint32_t want;
    };
    const Case cases[] = {
        {"team 1 attacker", LogicUnitTeam::Team1, true, false, false, true, 0x08000806u},
        {"team 2 attacker", LogicUnitTeam::Team2, true, false, false, true, 0x00080806u},
        {"neutral attacker", LogicUnitTeam::Neutral, true, false, false, true, 0x08080006u},
        {"listener: no thin walls, team 1", LogicUnitTeam::Team1, true, false, false, false, 0x08000802u},
        {"listener: team 2", LogicUnitTeam::Team2, true, false, false, false, 0x00080802u},
        {"listener: neutral", LogicUnitTeam::Neutral, true, false, false, false, 0x08080002u},
        {"occluders only", LogicUnitTeam::Team1, false, true, false, true, 0x10u},
        {"fog only", LogicUnitTeam::Team1, false, false, true, true, 0x20u},
        {"all three", LogicUnitTeam::Team2, true, true, true, true, 0x00080836u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(
            static_cast<std::uint32_t>(combat_masks::RayMask(c.team, c.obstacle, c.occluder, c.fog, c.thin)),
            c.want);
    }
}

// Each state needs its own flag, so a target that is juggled and dodging stays immune with only
// hitJuggle set. Dead has no flag that lets it through. ValidateHit alone and the whole query must
// agree in every case.
TEST_F(HitTestTest, BodyStatesMakeActorsImmuneUnlessTheirFlagAllowsIt) {
    struct Case {
        const char* label;
        bool dead, juggle, dodging, lying;
        bool hitJuggle, hitDodging, hitLying;
        bool want;
    };
    const Case cases[] = {
        {"standing", false, false, false, false, false, false, false, true},
        {"dead, whatever the flags", true, false, false, false, true, true, true, false},
        {"juggled, by default hit", false, true, false, false, true, false, false, true},
        {"juggled, flag off", false, true, false, false, false, false, false, false},
        {"dodging, by default immune", false, false, true, false, true, false, false, false},
        {"dodging, flag on", false, false, true, false, true, true, false, true},
        {"lying, by default immune", false, false, false, true, true, false, false, false},
        {"lying, flag on", false, false, false, true, true, false, true, true},
        {"juggled and dodging, only juggle allowed", false, true, true, false, true, false, false, false},
    };
    Actor* attacker = MakeActor("Attacker", LogicUnitTeam::Team1, {0, 0, 0});
    Actor* target = MakeActor("Target", LogicUnitTeam::Team2, {1, 0, 0});
    Tick();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HitTest test = CircleTest();
        // Interval 1 lets the same target be hit on every frame, so the re-hit limit cannot hide
        // the effect of the body flags.
        test.hitInterval = Const(1);
        test.hitJuggleBody = Const(c.hitJuggle);
        test.hitDodgingBody = Const(c.hitDodging);
        test.hitLyingBody = Const(c.hitLying);
        // All four flags are written each time because the cases share one target, which would
        // otherwise keep the state of the row before.
        target->IsDeadBody = c.dead;
        target->IsJuggleBody = c.juggle;
        target->IsDodgingBody = c.dodging;
        target->IsLyingBody = c.lying;
        EXPECT_EQ(test.ValidateHit(attacker, target, 0), c.want);
        EXPECT_EQ(Names(Run(test, attacker)),
                  c.want ? std::vector<std::string>{"Target"} : std::vector<std::string>{});
    }
    HitTest test = CircleTest();
    EXPECT_FALSE(test.ValidateHit(attacker, attacker, 0)) << "never the owner itself";
    EXPECT_FALSE(test.ValidateHit(attacker, nullptr, 0));
}

// The interval is counted in frames of a 30 per second clock and scaled to the actual tick rate: 5
// at 60 ticks means 10 frames, giving hits on 1, 11 and 21. Interval 1 is not scaled and hits on
// every frame at both rates. Interval 0 hits once for each entry of the action, which startFrame
// identifies.
TEST_F(HitTestTest, ReHitIntervalAtThirtyAndSixtyTicksPerSecond) {
    struct Case {
        const char* label;
        std::int32_t rate;
        std::int32_t interval;
        std::vector<std::int32_t> hitFrames;  // of frames 1..21, the target staying in the area
    };
    const Case cases[] = {
        {"interval 0 at 30: once per entry", 30, 0, {1}},
        {"interval 0 at 60: once per entry", 60, 0, {1}},
        {"interval 1 at 30: every frame", 30, 1, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                  12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
        {"interval 1 at 60: every frame", 60, 1, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                  12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
        {"interval 5 at 30: every 5 frames", 30, 5, {1, 6, 11, 16, 21}},
        {"interval 5 at 60: every 10 frames", 60, 5, {1, 11, 21}},
    };
    Actor* attacker = MakeActor("Attacker", LogicUnitTeam::Team1, {0, 0, 0});
    MakeActor("Target", LogicUnitTeam::Team2, {1, 0, 0});
    Tick();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LogicTime::logicTickRate = c.rate;
        HitTest test = CircleTest();
        test.hitInterval = Const(c.interval);
        // The logic frame keeps counting through all the cases, so each case takes its own entry
        // frame instead of 0.
        const std::int32_t start = LogicTime::logicFrame();
        std::vector<std::int32_t> frames;
        for (std::int32_t i = 1; i <= 21; ++i) {
            // The hit test runs before Tick, so i = 1 falls on the entry frame itself and i = 6
            // five frames later.
            if (!Run(test, attacker, start)->empty()) frames.push_back(i);
            Tick();
        }
        EXPECT_EQ(frames, c.hitFrames);
        if (c.interval == 0) {
            // A new entry of the action starts afresh.
            EXPECT_EQ(Run(test, attacker, LogicTime::logicFrame())->size(), 1u);
        }
    }
}

// The query finds a unit with two colliders twice. With interval 1 nothing holds back the second
// find; with 0 or 5 the hit already counted for the unit does, so one entry is left.
TEST_F(HitTestTest, IntervalOneListsAUnitOncePerColliderAndOtherIntervalsOnce) {
    Actor* attacker = MakeActor("Attacker", LogicUnitTeam::Team1, {0, 0, 0});
    Actor* target = MakeActor("Target", LogicUnitTeam::Team2, {1, 0, 0});
    AddUnitCollider(*target, {0.0f, 0.5f});
    Tick();
    for (const std::int32_t interval : {1, 0, 5}) {
        SCOPED_TRACE(interval);
        HitTest test = CircleTest();
        test.hitInterval = Const(interval);
        EXPECT_EQ(Run(test, attacker)->size(), interval == 1 ? 2u : 1u);
    }
    // Two shapes over the same collider: listed once per shape with interval 1.
    HitTest twoShapes = CircleTest();
    twoShapes.shapes.push_back(twoShapes.shapes.front());
    twoShapes.hitInterval = Const(1);
    // Two shapes times two colliders gives four entries, as the results of different shapes are
    // not merged.
    EXPECT_EQ(Run(twoShapes, attacker)->size(), 4u);
}

// Single target counts accepted colliders only, so a refused one, such as that of the dead actor,
// does not take the place. The limit holds per shape, and interval 1 allows two shapes to list the
// same unit.
TEST_F(HitTestTest, SingleTargetKeepsTheFirstValidatedColliderOfEachShape) {
    Actor* attacker = MakeActor("Attacker", LogicUnitTeam::Team1, {0, 0, 0});
    Actor* dead = MakeActor("Dead", LogicUnitTeam::Team2, {0.8f, 0, 0});
    MakeActor("B", LogicUnitTeam::Team2, {1.6f, 0, 0});
    MakeActor("C", LogicUnitTeam::Team2, {0, 0, 1.6f});
    Tick();
    dead->IsDeadBody = true;  // after birth, which resets the body flags
    HitTest test = CircleTest();
    test.hitInterval = Const(1);
    // The full list is taken first because the order of B and C is up to the query; comparing with
    // its front avoids fixing either name.
    const std::vector<std::string> all = Names(Run(test, attacker));
    ASSERT_EQ(all.size(), 2u) << "the dead actor is never listed";
    test.singleTarget = Const(true);
    const std::vector<std::string> single = Names(Run(test, attacker));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single.front(), all.front()) << "the first validated collider in query order wins";
    // A second shape adds at most its own first accepted collider.
    test.shapes.push_back(test.shapes.front());
    EXPECT_EQ(Run(test, attacker)->size(), 2u);
}

TEST_F(HitTestTest, ObstaclesAreReportedUnvalidatedOnlyWhenWanted) {
    Actor* attacker = MakeActor("Attacker", LogicUnitTeam::Team1, {0, 0, 0});
    // An obstacle that queries find: its collider carries a unit bit.
    MakeObstacle("Rock", ObstacleType::Wall, GPFilterData::NEUTRAL_BUILDING, {0.5f, 0, 0}, {0.5f, 0.5f});
    MakeActor("Target", LogicUnitTeam::Team2, {1.5f, 0, 0});
    Tick();
    HitTest test = CircleTest();
    test.hitInterval = Const(0);
    test.singleTarget = Const(true);
    // Skipped obstacles do not end a single-target scan: the unit behind it is still found.
    EXPECT_EQ(Names(Run(test, attacker)), (std::vector<std::string>{"Target"}));
    test.hitObstacle = Const(true);
    test.singleTarget = Const(false);
    // The three runs share one logic frame and entry frame 0. Interval 0 holds back a unit already
    // listed for that entry, yet Rock has to appear exactly once in each run.
    for (int i = 0; i < 3; ++i) {
        const std::vector<std::string> names = Names(Run(test, attacker));
        EXPECT_EQ(std::count(names.begin(), names.end(), "Rock"), 1) << "obstacles are never rate-limited";
    }
}

TEST_F(HitTestTest, BuildingsAreSkippedWhenNotWanted) {
    Actor* attacker = MakeActor("Attacker", LogicUnitTeam::Team1, {0, 0, 0});
    MakeUnit<Building>("Tower", LogicUnitTeam::Team2, {1, 0, 0});
    Tick();
    HitTest test = CircleTest();
    // With interval 1 the second run could list Tower again, so its empty result comes from
    // hitBuilding and not from the re-hit limit.
    test.hitInterval = Const(1);
    EXPECT_EQ(Names(Run(test, attacker)), (std::vector<std::string>{"Tower"}));
    test.hitBuilding = Const(false);
    EXPECT_TRUE(Run(test, attacker)->empty());
}

// The attacker's team decides which buildings block; the target's team plays no part. In the first
// row target and building are both team 2 and the hit is still blocked, while a team 1 attacker
// hits past a team 1 building.
TEST_F(HitTestTest, BuildingsOfOtherTeamsAndWallsBlockTheHit) {
    struct Case {
        const char* label;
        LogicUnitTeam attacker;
        LogicUnitTeam building;  // the building between attacker and target
        bool blocked;
    };
    const Case cases[] = {
        {"team 1 behind a team 2 building", LogicUnitTeam::Team1, LogicUnitTeam::Team2, true},
        {"team 1 behind a neutral building", LogicUnitTeam::Team1, LogicUnitTeam::Neutral, true},
        {"team 1 behind its own building", LogicUnitTeam::Team1, LogicUnitTeam::Team1, false},
        {"neutral behind a team 1 building", LogicUnitTeam::Neutral, LogicUnitTeam::Team1, true},
        {"neutral behind a team 2 building", LogicUnitTeam::Neutral, LogicUnitTeam::Team2, true},
        {"neutral behind a neutral building", LogicUnitTeam::Neutral, LogicUnitTeam::Neutral, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The rows lie 10 apart on z, so the ray of one case, running along x from 0 to 4, does
        // not meet the building of another.
        const float z = 10.0f * static_cast<float>(++n);  // each case in a row of its own
        Actor* attacker = MakeActor("A" + std::to_string(n), c.attacker, {0, 0, z});
        Actor* target = MakeActor("T" + std::to_string(n), LogicUnitTeam::Team2, {4, 0, z});
        MakeUnit<Building>("B" + std::to_string(n), c.building, {2, 0, z}, 0.4f);
        Tick();
        HitTest test;
        test.hitInterval = Const(1);
        EXPECT_EQ(test.ValidateHit(attacker, target, 0), !c.blocked);
    }
    // A wall blocks; with blockByObstacle off it does not.
    Actor* attacker = MakeActor("WA", LogicUnitTeam::Team1, {0, 0, -10});
    Actor* target = MakeActor("WT", LogicUnitTeam::Team2, {4, 0, -10});
    MakeObstacle("Wall", ObstacleType::Wall, GPFilterData::WALL, {2, 0, -10}, {0.5f, 3.0f});
    Tick();
    HitTest test;
    test.hitInterval = Const(1);
    EXPECT_FALSE(test.ValidateHit(attacker, target, 0));
    test.blockByObstacle = Const(false);
    EXPECT_TRUE(test.ValidateHit(attacker, target, 0));
}

}  // namespace
