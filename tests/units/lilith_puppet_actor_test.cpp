/*
 * Checks a puppet that replays its Lilith with a delay. While it follows her, each tick adds a
 * record of her position, state and freeze; once more than ten wait, the oldest is taken out and
 * applied to the puppet. Until then the puppet's own state machine runs. Selected skill values are
 * shared with her, and the end of her ultimate sends the puppet away. The tests therefore count
 * ticks from OnCreate: tick t plays the record of tick t - 11.
 */
#include "units/lilith_puppet_actor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actionplayer/state.h"
#include "actionplayer/state_machine.h"
#include "common/log_capture.h"
#include "core/logic_time.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "units/support/hero_scene.h"

namespace herotest {
namespace {

class PuppetTest : public HeroScene {
protected:
    void SetUp() override {
        HeroScene::SetUp();
        lilith = MakeHeroOf<Lilith_Actor>("Lilith", LogicUnitTeam::Team2, {}, Fixture("Lilith"));
        AddMachine(*lilith, {"Idle", "Run"});
        Tick();  // she starts and is born
        // The flag must be up before the puppet ticks, because a puppet whose creator has no
        // ultimate in use transits to Disappear.
        lilith->Ultra_Using = true;
        // Her ultimate spawns the puppet: created by her, then started in the next tick.
        puppet = MakeHeroOf<LilithPuppet_Actor>("Puppet", LogicUnitTeam::Team2, {0.0f, 0.0f, 5.0f},
                                                Fixture("LilithPuppet"));
        AddMachine(*puppet, {"Idle", "Run", "Disappear"});
        puppet->OnCreate(lilith);
        Tick();
    }
    static std::string StateOf(const LogicUnit& unit) {
        return unit.currentState() != nullptr ? unit.currentState()->stateName() : "";
    }
    static ActionPlayer::StateMachine& Machine(LogicUnit& unit) { return *unit.ActionPlayer->stateMachine(); }
    /// One tick with Lilith placed at x = `x` (standing still).
    void TickWithLilithAt(float x) {
        lilith->GPBody->SetPosition({x, 0.0f, 0.0f}, true);
        // With any speed left, physics could carry her away from x before the record is taken, and
        // the exact comparisons would fail.
        lilith->GPBody->SetLinearVelocity({0.0f, 0.0f, 0.0f});
        Tick();
    }

    Lilith_Actor* lilith = nullptr;
    LilithPuppet_Actor* puppet = nullptr;
};

TEST_F(PuppetTest, PlaysItsOwnStatesUntilTenRecordsWaitThenReplaysTheOldest) {
    puppet->OnCreate(lilith);
    // With no offset the puppet lands on the recorded position itself and not ahead of it.
    puppet->Ultra_ForwardOffset = 0.0f;
    ASSERT_EQ(puppet->followActor.get(), lilith);
    ASSERT_EQ(puppet->frameDelay, 10);
    const float ownTimeBefore = puppet->currentState()->stateTime();
    for (int t = 1; t <= 11; ++t) TickWithLilithAt(static_cast<float>(t));
    EXPECT_EQ(puppet->GPBody->position(), (engine::Vector3{0.0f, 0.0f, 5.0f})) << "not moved while filling";
    EXPECT_GT(puppet->currentState()->stateTime(), ownTimeBefore) << "its own machine ran";
    EXPECT_EQ(puppet->recordCount(), 11u);
    // At tick 12 records 1 to 11 wait: record 1 is played, ten stay and record 12 joins, which
    // makes eleven again. By tick 20 record 9 has been played, leaving 10 to 20.
    for (int t = 12; t <= 20; ++t) {
        TickWithLilithAt(static_cast<float>(t));
        EXPECT_EQ(puppet->recordCount(), 11u) << "ten kept, then this tick's record";
        // The record played at tick t is the one taken at tick t - 11, which saw x = t - 11.
        EXPECT_EQ(puppet->lastPlayedRecord().position.x, static_cast<float>(t - 11)) << t;
        EXPECT_EQ(puppet->GPBody->position().x, static_cast<float>(t - 11)) << t;
    }
    ASSERT_EQ(puppet->recordsForInspection().size(), 11u);
    EXPECT_EQ(puppet->recordsForInspection().front().position.x, 10.0f);
    EXPECT_EQ(puppet->recordsForInspection().back().position.x, 20.0f);
}

TEST_F(PuppetTest, ReplaysStatesAndTransitsAgainWhenTheStateTimeGoesBack) {
    puppet->OnCreate(lilith);
    int transits = 0;
    // The counter hangs on the puppet's machine, so Lilith's own transits do not add to it.
    Machine(*puppet).onTransit.Add([&transits](ActionPlayer::State*, ActionPlayer::State*) { ++transits; });
    for (int t = 1; t <= 4; ++t) Tick();
    Machine(*lilith).ForceTransit("Run");  // seen first by the record of tick 5
    for (int t = 5; t <= 9; ++t) Tick();
    Machine(*lilith).ForceTransit("Run");  // re-entered: its time starts again (tick 10)
    for (int t = 10; t <= 15; ++t) Tick();
    EXPECT_EQ(StateOf(*puppet), "Idle") << "tick 15 plays the record of tick 4";
    Tick();  // 16: the record of tick 5
    EXPECT_EQ(StateOf(*puppet), "Run");
    EXPECT_FLOAT_EQ(puppet->currentState()->stateTime(), puppet->lastPlayedRecord().stateTime);
    // The count so far serves as a baseline, so the checks do not depend on how many transits the
    // puppet made before.
    const int transitsIntoRun = transits;
    // These ticks play records 6 to 9, in which her time in Run keeps growing. A state time lower
    // than the one before is the sign that she entered the same state again.
    for (int t = 17; t <= 20; ++t) Tick();
    EXPECT_EQ(transits, transitsIntoRun) << "same state, time going on: no transit";
    Tick();  // 21: the record of tick 10, earlier in the same state
    EXPECT_EQ(transits, transitsIntoRun + 1);
    EXPECT_FLOAT_EQ(puppet->currentState()->stateTime(), puppet->lastPlayedRecord().stateTime);
}

// Once her machine has stopped (she died and disappeared while her ultimate still runs) her records
// name no state: the puppet stays in the state it plays, without asking its machine for a state "".
TEST_F(PuppetTest, ARecordWithoutAStateKeepsThePuppetsStateAndLogsNothing) {
    puppet->OnCreate(lilith);
    Machine(*lilith).ForceTransit("Run");
    // Tick 12 is the first to play a record, and that record already names Run.
    for (int t = 1; t <= 12; ++t) Tick();
    ASSERT_EQ(StateOf(*puppet), "Run");
    Machine(*lilith).Stop();
    Tick();
    ASSERT_EQ(StateOf(*lilith), "") << "her machine has no state any more";
    ASSERT_EQ(puppet->followActor.get(), lilith);
    // Capturing starts after the setup, so the list holds errors from the replay alone.
    const testsupport::LogCapture log;
    const float runTime = puppet->currentState()->stateTime();
    // The first record without a state was taken at tick 13 and is played at tick 24; twelve more
    // ticks reach tick 25, so the replay has gone past it.
    for (int t = 1; t <= 12; ++t) Tick();
    EXPECT_EQ(puppet->lastPlayedRecord().stateName, "") << "the stateless records were played";
    EXPECT_EQ(StateOf(*puppet), "Run");
    EXPECT_GT(puppet->currentState()->stateTime(), runTime) << "it plays on in its state";
    EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

TEST_F(PuppetTest, ReplaysFreezesAndIgnoresItsOwn) {
    puppet->OnCreate(lilith);
    // A freeze asked of the puppet directly is refused; it freezes through her records, or the two
    // would drift apart.
    puppet->FreezeFrame(30, true);
    EXPECT_FALSE(puppet->freezingFrame());
    for (int t = 1; t <= 3; ++t) Tick();
    // Called between ticks 3 and 4, so record 4 is the first to show the freeze and tick 15 plays
    // it.
    lilith->FreezeFrame(2, true);
    for (int t = 4; t <= 14; ++t) Tick();
    EXPECT_FALSE(puppet->freezingFrame()) << "tick 14 plays the record of tick 3";
    Tick();
    EXPECT_TRUE(puppet->lastPlayedRecord().freezeFrame);
    EXPECT_TRUE(puppet->freezingFrameShake()) << "frozen with the hit shake, as she was";
    for (int t = 0; t < 4; ++t) Tick();
    EXPECT_FALSE(puppet->freezingFrame());
    // The replayed freeze pauses the machine, so its end must also resume it, or the puppet would
    // stay stuck in its pose.
    EXPECT_FALSE(Machine(*puppet).paused());
}

TEST_F(PuppetTest, SharesHerSkillValuesButKeepsItsOwnOthers) {
    puppet->OnCreate(lilith);
    EXPECT_EQ(Read<std::int32_t>(puppet, "Lilith_Actor", "Skill1_Const_Damage"), 140);
    // The value is worked out on her side: 1 + (3 - 1) × 0.5 = 2.
    EXPECT_EQ(Read<float>(puppet, "Lilith_Actor", "Skill0_DamageScale"), 2.0f) << "hers, not max 9";
    EXPECT_EQ(Read<float>(puppet, "Lilith_Actor", "Skill0_Const_DamageScaleMax"), 3.0f);
    // Writes go through to her as well, so a skill run by the puppet changes the values Lilith
    // sees.
    puppet->set_Skill0_StartTime(4.5f);
    puppet->set_Skill1_Const_Push({1.0f, 2.0f, 3.0f});
    EXPECT_EQ(lilith->Skill0_StartTime(), 4.5f);
    EXPECT_EQ(lilith->Skill1_Const_Push(), (engine::Vector3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(puppet->Skill2_Const_BlastCount(), 7) << "skill 2 stays the puppet's own";
    puppet->set_Skill0_ChargeRate(1.0f);
    EXPECT_EQ(lilith->Skill0_ChargeRate(), 0.5f) << "the charge rate stays the puppet's own";
}

TEST_F(PuppetTest, ACreatorThatIsNoLilithLeavesItOnItsOwn) {
    auto* logan = MakeHeroOf<Logan_Actor>("Logan", LogicUnitTeam::Team2, {});
    // SetUp had already tied the puppet to Lilith, so this call must also drop the earlier link.
    puppet->OnCreate(logan);
    EXPECT_EQ(puppet->followActor.get(), nullptr);
    EXPECT_EQ(puppet->Skill1_Const_Damage(), 1) << "its own value";
    puppet->set_Skill1_Const_Damage(2);
    EXPECT_EQ(puppet->Skill1_Const_Damage(), 2);
    // Fifteen ticks are more than the delay needs, so any recording would show in the count.
    for (int t = 0; t < 15; ++t) Tick();
    EXPECT_EQ(puppet->recordCount(), 0u);
    EXPECT_EQ(StateOf(*puppet), "Disappear") << "with no ultimate in use it goes";
}

TEST_F(PuppetTest, DisappearsOnceHerUltimateEnds) {
    puppet->OnCreate(lilith);
    // Three ticks are too few for a replay, so Idle comes from the puppet's own machine.
    for (int t = 0; t < 3; ++t) Tick();
    EXPECT_EQ(StateOf(*puppet), "Idle");
    lilith->Ultra_Using = false;
    Tick();  // the late update asks for the transit, the next update takes it
    Tick();
    EXPECT_EQ(StateOf(*puppet), "Disappear");
}

TEST_F(PuppetTest, NothingFiltersThePuppetInAsATarget) {
    EXPECT_EQ(puppet->GPCollider->categoryBits(), 0);
    // The setting is raised by hand first, so the zeros below show that ResetLogicCollision clears
    // it again and does not merely keep old values.
    puppet->set_Physics_CollideEnemyBullet(1);
    puppet->ResetLogicCollision();
    const UnitCollisionValues& values = puppet->collisionValues();
    for (std::int32_t setting :
         {values.Physics_CollideBorder, values.Physics_CollideWall, values.Physics_CollideWallThin,
          values.Physics_CollideCliff, values.Physics_CollideEnemyActor, values.Physics_CollideEnemyBullet,
          values.Physics_CollideEnemySolidBullet, values.Physics_CollideEnemyBuilding,
          values.Physics_CollideFriendlyActor, values.Physics_CollideFriendlyBullet,
          values.Physics_CollideFriendlySolidBullet, values.Physics_CollideFriendlyBuilding})
        EXPECT_EQ(setting, 0);
}

TEST_F(PuppetTest, TheForwardOffsetEasesTowardItsOwnUltimateOffset) {
    puppet->OnCreate(lilith);
    // Twelve ticks play one record. The offset moves with a played record and not while the queue
    // fills, so it has taken a single step.
    for (int t = 1; t <= 12; ++t) TickWithLilithAt(0.0f);
    EXPECT_FLOAT_EQ(puppet->forwardOffset(), 0.15f) << "one play: lerp(0, 1, 0.15)";
    // Lilith faces +z (heading 0): the puppet stands the offset ahead of her recorded position.
    EXPECT_FLOAT_EQ(puppet->GPBody->position().z, 0.15f);
    Tick();
    // The second step covers 15 percent of what is left: 0.15 + 0.85 × 0.15 = 0.2775.
    EXPECT_FLOAT_EQ(puppet->forwardOffset(), 0.15f + 0.85f * 0.15f);
}

}  // namespace
}  // namespace herotest
