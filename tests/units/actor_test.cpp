/*
 * Checks the actor's combat rules one at a time: hit points, damage and healing, freeze frames,
 * pushes, hit states, wall impact, death and ground tracking. A test spawns a fighter, often
 * writes its fields directly to reach a precise starting state, calls one method and then reads
 * fields, or the events the actor dispatched. Rules that belong to the frame update need a Tick()
 * between the call and the check.
 */
#include "units/actor.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/logic_time.h"
#include "units/support/unit_scene.h"

namespace {

using unittest::UnitScene;

// The -1 defaults cannot be mistaken for a real result of 0 damage.
struct DamageRecord {
    std::int32_t dealt = -1;
    std::int32_t received = -1;
    bool kill = false;
};

class ActorTest : public UnitScene {
protected:
    // The counter keeps names unique within a test. The Tick() gives the new actor one update
    // before use, but it also advances the actors spawned earlier in the same test.
    Actor* Fighter(LogicUnitTeam team = LogicUnitTeam::Team1, engine::Vector3 at = {0.0f, 0.0f, 0.0f}) {
        Actor* actor = units.SpawnFighter("Fighter" + std::to_string(++m_count), team, at);
        Tick();
        return actor;
    }
    /// Records every Actor_ReceiveDamage of the actor.
    std::vector<DamageRecord>& Listen(Actor* actor) {
        // Listeners on several actors append to the same vector, so damages.back() is the latest
        // hit on whichever actor was struck. The values are copied out of the message while the
        // handler runs.
        actor->dispatcher().AddEventHandler<Actor_ReceiveDamage>(
            GameEventHandlerWithArgs::From(this, [this](const GameEventArgs& args) {
                auto* m = static_cast<Actor_ReceiveDamage*>(args.message);
                damages.push_back({m->damageDelt, m->damageReceive, m->kill});
            }));
        return damages;
    }
    std::vector<DamageRecord> damages;

private:
    int m_count = 0;
};

TEST_F(ActorTest, MaxHpKeepsTheShareOfHitPoints) {
    struct Case {
        std::int32_t maxHp, hp, newMax, expectedHp;
    };
    // Hit points scale with the maximum: 400 * 1500 / 1000 = 600. For 50 of 1000 shrunk to 10 the
    // share is 0.5, yet the result is 1, so a living actor does not die from the change. A dead
    // one stays at 0, and a new maximum of 0 is ignored.
    for (const Case c : {Case{1000, 400, 1500, 600}, Case{1000, 50, 10, 1}, Case{1000, 0, 1500, 0},
                         Case{1000, 400, 0, 400}}) {
        Actor* actor = Fighter();
        // Written straight to the fields, because set_maxHp() would rescale the hit points during
        // the setup.
        actor->m_maxHp = c.maxHp;
        actor->m_hp = c.hp;
        actor->set_maxHp(c.newMax);
        EXPECT_EQ(actor->hp(), c.expectedHp) << c.maxHp << " -> " << c.newMax << " at " << c.hp;
        EXPECT_EQ(actor->maxHp(), c.newMax == 0 ? c.maxHp : c.newMax);
    }
}

TEST_F(ActorTest, ReceiveScaleRoundsHalfToEven) {
    struct Case {
        std::int32_t damage, taken;
    };
    // With the scale of 0.5, 7 gives 3.5 and rounds to 4, while 5 gives 2.5 and rounds to 2:
    // halves go to the even neighbour. Negative damage is taken as 0 and does not heal.
    for (const Case c : {Case{7, 4}, Case{5, 2}, Case{-9, 0}}) {
        Actor* actor = Fighter();
        actor->receiveDamageScale = 0.5f;
        EXPECT_EQ(actor->ReceiveDamage(c.damage, actor, 1.0f), c.taken) << c.damage;
        EXPECT_EQ(actor->hp(), 1000 - c.taken);
    }
}

TEST_F(ActorTest, LethalProtectionScalesTheLethalHitAndThenEveryHitWhileItLasts) {
    Actor* actor = Fighter();
    Listen(actor);
    int triggered = 0;
    actor->dispatcher().AddEventHandler<Actor_LethalProtectionTriggered>(
        GameEventHandler::From(this, [&triggered] { ++triggered; }));
    actor->LethalProtectionRatio = 0.5f;
    actor->LethalProtectionDuration = 1.0f;
    actor->LethalProtectionStartTime = -10.0f;  // not protecting now
    // The hits then run 100 - 60 = 40, 40 - 25 = 15 and 15 - 12 = 3.
    actor->m_hp = 100;
    actor->ReceiveDamage(120, actor, 1.0f);  // lethal and ready: 60, protection starts
    EXPECT_EQ(triggered, 1);
    EXPECT_TRUE(actor->LethalProtecting());
    actor->ReceiveDamage(50, actor, 1.0f);  // protecting: 25
    actor->ReceiveDamage(25, actor, 1.0f);  // 12.5 rounds to 12
    ASSERT_EQ(damages.size(), 3u);
    EXPECT_EQ(damages[0].dealt, 60);
    EXPECT_EQ(damages[1].dealt, 25);
    EXPECT_EQ(damages[2].dealt, 12);
    EXPECT_EQ(actor->hp(), 3);

    Actor* other = Fighter();
    Listen(other);
    other->LethalProtectionRatio = 0.5f;
    other->LethalProtectionStartTime = -10.0f;
    other->m_hp = 100;
    // The event and the return value differ on an overkill: the event reports the scaled 150,
    // while the call returns the 100 hit points that were really lost.
    EXPECT_EQ(other->ReceiveDamage(300, other, 1.0f), 100);  // 150 still kills
    EXPECT_EQ(damages.back().dealt, 150);
    EXPECT_TRUE(damages.back().kill);
    EXPECT_FALSE(other->CanControl);
    EXPECT_EQ(other->ReceiveDamage(10, other, 1.0f), 0);  // no damage at 0 hit points
}

TEST_F(ActorTest, RegenerationHealsEveryThirdFrameAtThirtyPerSecond) {
    struct Case {
        std::int32_t recover, healPerStep;
    };
    // A recovery too small to give a whole point still sends its heal event, with an amount of 0,
    // so both actors are expected to log three entries.
    const Case cases[] = {{3, 1}, {2, 0}};
    std::vector<std::int32_t> heals[2];
    Actor* actors[2] = {};
    for (int i = 0; i < 2; ++i) {
        actors[i] = Fighter();
        actors[i]->m_hp = 500;
        actors[i]->hpRecover = cases[i].recover;
        // A pointer captured by value keeps naming the right list after the loop variable i has
        // moved on.
        std::vector<std::int32_t>* journal = &heals[i];
        actors[i]->dispatcher().AddEventHandler<Actor_ReceiveHeal>(
            GameEventHandlerWithArgs::From(journal, [journal](const GameEventArgs& args) {
                journal->push_back(static_cast<Actor_ReceiveHeal*>(args.message)->healReceive);
            }));
    }
    // Fighter() ticks once itself, so the first actor has been listened to for 10 ticks by the end
    // and the second for 9. Both must still show exactly three steps.
    Tick(9);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(heals[i], std::vector<std::int32_t>(3, cases[i].healPerStep)) << cases[i].recover;
        EXPECT_EQ(actors[i]->hp(), 500 + 3 * cases[i].healPerStep);
    }
}

TEST_F(ActorTest, FreezeLastsItsFramesDoubledAtSixtyAndIsNeverShortened) {
    struct Case {
        std::int32_t rate, count, heldFrames;
    };
    for (const Case c : {Case{30, 3, 3}, Case{60, 3, 6}}) {
        Actor* actor = Fighter();
        // Raised only after Fighter() has ticked at the normal rate. The rate is static, so it is
        // put back to 30 below; the checks in between are EXPECTs, which do not return early and
        // skip that.
        LogicTime::logicTickRate = c.rate;
        const std::int32_t frame = LogicTime::logicFrame();
        actor->FreezeFrame(c.count, true);
        EXPECT_EQ(actor->m_freezeFrame - frame, c.heldFrames) << c.rate;
        EXPECT_TRUE(actor->freezingFrameShake());
        LogicTime::logicTickRate = 30;
    }
    Actor* actor = Fighter();
    const std::int32_t start = LogicTime::logicFrame();
    actor->FreezeFrame(5, true);
    Tick();
    // Asks for an end at start + 1 + 2 = start + 3, which is before the current start + 5, so the
    // longer freeze stands. The request for 9 frames ends later, at start + 10, and replaces it.
    actor->FreezeFrame(2, true);
    EXPECT_EQ(actor->m_freezeFrame, start + 5);
    actor->FreezeFrame(9, false);
    EXPECT_EQ(actor->m_freezeFrame, start + 1 + 9);
}

TEST_F(ActorTest, FrozenBodyStaysWhereTheUpdateFoundIt) {
    Actor* actor = Fighter();
    actor->FreezeFrame(3, true);
    const engine::Vector3 before = actor->GPBody->position();
    // Set after the freeze began, so the tick has a movement to suppress; the velocity is also
    // cleared rather than kept for later.
    actor->GPBody->SetLinearVelocity({0.0f, 0.0f, 8.0f});
    Tick();
    EXPECT_TRUE(actor->GPBody->position() == before);
    EXPECT_TRUE(actor->GPBody->linearVelocity() == (engine::Vector3{0.0f, 0.0f, 0.0f}));
}

TEST_F(ActorTest, PushesOfOneFrameAddAsSignedSquares) {
    struct Case {
        float first, second, speed;
    };
    // Each push is stored as its square with its sign, and the root is taken when it is applied: 9
    // + 16 = 25 gives 5, and 9 - 9 = 0 cancels out.
    for (const Case c : {Case{3.0f, 4.0f, 5.0f}, Case{3.0f, -3.0f, 0.0f}}) {
        Actor* actor = Fighter();
        // Without a hit state the push would be dropped and the speed would stay 0.
        actor->IsHit = true;
        actor->StrikeAction(InjuryType::NonReaction, {0.0f, 0.0f, c.first}, false, false, actor);
        actor->StrikeAction(InjuryType::NonReaction, {0.0f, 0.0f, c.second}, false, false, actor);
        Tick();
        EXPECT_NEAR(actor->GPBody->linearVelocity().z, c.speed, 1e-4f) << c.first << " + " << c.second;
        // The stored sum is used up by the tick, so it does not carry over into the next frame.
        EXPECT_TRUE(actor->m_pushForceSQ == (engine::Vector3{0.0f, 0.0f, 0.0f}));
    }
}

TEST_F(ActorTest, StandingHitOnAJuggledBodyLiftsItAndShortensTheHorizontalPush) {
    Actor* actor = Fighter();
    actor->IsHit = actor->IsJuggleBody = true;
    EXPECT_EQ(*actor->GetHitState(InjuryType::Stand, false), actor->State_Hit_Juggle);
    actor->StrikeAction(InjuryType::Stand, {0.0f, 0.0f, 4.0f}, true, false, actor);
    // The strike has no upward part, yet 81 is stored, the square of a speed of 9. Forward, the 4
    // shrinks to 2.6 and is stored as 6.76 instead of 16.
    EXPECT_NEAR(actor->m_pushForceSQ.y, 81.0f, 1e-4f);
    EXPECT_NEAR(actor->m_pushForceSQ.z, 2.6f * 2.6f, 1e-4f);
    // A push that is not kept (no hit state, not dead) moves nothing.
    Actor* idle = Fighter();
    idle->StrikeAction(InjuryType::Stand, {0.0f, 0.0f, 4.0f}, true, false, idle);
    EXPECT_TRUE(idle->m_pushForceSQ == (engine::Vector3{0.0f, 0.0f, 0.0f}));
    // The strike is still flagged although its push was dropped, and the flag lasts until the next
    // tick.
    EXPECT_TRUE(idle->OnStrike);
    Tick();
    EXPECT_FALSE(idle->OnStrike);
}

TEST_F(ActorTest, HitStateFollowsTheReactionAndTheBody) {
    struct Case {
        const char* name;
        InjuryType type;
        bool juggled, superBalanced, forceStun;
        std::int32_t hp;
        const char* expected;  // nullptr: none
    };
    // A super balanced body takes no hit state unless the stun is forced. A juggled body turns the
    // standing reactions into a juggle. At 0 hit points a standing or non reaction hit leads to
    // the death state, but a non reaction on a juggled body gives none.
    const Case cases[] = {
        {"stand", InjuryType::Stand, false, false, false, 10, "Hit_Stand"},
        {"stand dead", InjuryType::Stand, false, false, false, 0, "Die"},
        {"standback juggled", InjuryType::StandBack, true, false, false, 10, "Hit_Juggle"},
        {"juggledown", InjuryType::JuggleDown, false, false, false, 10, "Hit_JuggleDown"},
        {"juggleaway", InjuryType::JuggleAway, false, false, false, 10, "Hit_JuggleAway"},
        {"spin", InjuryType::JuggleSpin, false, false, false, 10, "Hit_JuggleSpin"},
        {"super balanced", InjuryType::Juggle, false, true, false, 10, nullptr},
        {"super balanced broken", InjuryType::Juggle, false, true, true, 10, "Hit_Juggle"},
        {"non reaction living", InjuryType::NonReaction, false, false, false, 10, nullptr},
        {"non reaction dead", InjuryType::NonReaction, false, false, false, 0, "Die"},
        {"non reaction dead juggled", InjuryType::NonReaction, true, false, false, 0, nullptr},
    };
    // One actor serves the whole table, so each field that a case varies has to be assigned again
    // for every case.
    Actor* actor = Fighter();
    for (const Case& c : cases) {
        actor->IsJuggleBody = c.juggled;
        actor->IsSuperBalanced = c.superBalanced;
        actor->m_hp = c.hp;
        // Returns a pointer because "no state" is a valid answer; it has to be tested for null
        // before it is read.
        const std::string* state = actor->GetHitState(c.type, c.forceStun);
        if (c.expected == nullptr)
            EXPECT_EQ(state, nullptr) << c.name;
        else
            EXPECT_EQ(state != nullptr ? *state : "(none)", c.expected) << c.name;
    }
}

TEST_F(ActorTest, RunningIntoAWallMarksTheImpactWithTheBounceHeading) {
    units.SpawnWall("Wall", {0.0f, 0.0f, 2.0f});
    Actor* actor = Fighter();
    bool impact = false;
    float bounce = 0.0f;
    // Stops at the first impact, so bounce belongs to that tick. The velocity is set again each
    // time so that the body keeps pressing forward, and 30 ticks bound the run if the wall is
    // never hit.
    for (int i = 0; i < 30 && !impact; ++i) {
        actor->GPBody->SetLinearVelocity({0.0f, 0.0f, 6.0f});
        Tick();
        impact = actor->OnImpactWall();
        bounce = actor->OnImpactWallBounceAngel();
    }
    EXPECT_TRUE(impact);
    // The body runs along +z, so the bounce points straight back. The absolute value is compared
    // because 180 and -180 are the same heading.
    EXPECT_NEAR(std::fabs(bounce), 180.0f, 1.0f);
}

TEST_F(ActorTest, DeathDisappearanceAndTheCollisionSettings) {
    Actor* actor = Fighter();
    EXPECT_TRUE(actor->alive);
    EXPECT_EQ(actor->rootActor.get(), actor);
    EXPECT_EQ(actor->Physics_CollideEnemyBullet(), 1);
    int dead = 0, gone = 0;
    actor->dispatcher().AddEventHandler<Actor_Dead>(GameEventHandler::From(this, [&dead] { ++dead; }));
    actor->dispatcher().AddEventHandler<Actor_Disappear>(GameEventHandler::From(this, [&gone] { ++gone; }));
    actor->KillActorCliff();
    // Killing a dead actor again must not send a second Actor_Dead.
    actor->KillActorCliff();
    EXPECT_EQ(dead, 1);
    EXPECT_EQ(actor->hp(), 0);
    actor->Disappear();
    EXPECT_EQ(gone, 1);
    EXPECT_FALSE(actor->alive);
    // Disappearing turns off the collision with enemy bullets, 1 before and 0 now. Born() then
    // makes the same actor usable again with full hit points.
    EXPECT_EQ(actor->Physics_CollideEnemyBullet(), 0);
    EXPECT_EQ(actor->Physics_CollideWall(), 2);
    actor->Born();
    EXPECT_TRUE(actor->alive);
    EXPECT_EQ(actor->hp(), 1000);
}

}  // namespace

// Two conditions must both hold for the position to be taken: the body is physically on the ground
// and is not flagged as airborne. Each is broken alone while the other holds, and the last known
// position must survive.
TEST_F(ActorTest, LastOnGroundPositionFollowsOnlyABodyOnTheGround) {
    Actor* actor = Fighter();
    ::GPBody* body = actor->GPBody.get();
    ASSERT_NE(body, nullptr);
    body->SetPosition({4.0f, 0.0f, 5.0f}, true);
    Tick();
    EXPECT_TRUE(actor->LastOnGroundPosition == body->position()) << "on the ground: taken";
    const engine::Vector3 grounded = actor->LastOnGroundPosition;

    body->SetPosition({7.0f, 3.0f, 5.0f}, true);
    Tick();
    ASSERT_TRUE(body->airborne());
    EXPECT_TRUE(actor->LastOnGroundPosition == grounded) << "above the ground: kept";

    body->SetPosition({9.0f, 0.0f, 5.0f}, true);
    Tick(60);  // lands
    // The body has landed by now, so only the flag can hold the position back.
    actor->IsAirborneBody = true;
    const engine::Vector3 landed = actor->LastOnGroundPosition;
    body->SetPosition({11.0f, 0.0f, 5.0f}, true);
    Tick();
    EXPECT_TRUE(actor->LastOnGroundPosition == landed) << "a body flagged airborne: kept";
    actor->IsAirborneBody = false;
    Tick();
    EXPECT_TRUE(actor->LastOnGroundPosition == body->position());
    // Confirms that the position really moved on from the landing spot, which the comparison above
    // cannot show.
    EXPECT_FALSE(actor->LastOnGroundPosition == landed);
}
