/*
 * Checks how damage to a ghostless body is split with the Lilith who created it, and how the body
 * dies. ReceiveDamage takes the full amount from the body and passes a scaled share to the
 * creator, while StrikeAction handles the push and the killing juggle. Death clears alive at once,
 * but the Die state shows after the next tick.
 */
#include "units/lilith_ghostless_actor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "units/support/hero_scene.h"

namespace herotest {
namespace {

class GhostlessTest : public HeroScene {
protected:
    void SetUp() override {
        HeroScene::SetUp();
        lilith = MakeHeroOf<Lilith_Actor>("Lilith", LogicUnitTeam::Team2, {}, Fixture("Lilith"));
        body = MakeHeroOf<LilithGhostless_Actor>("Body", LogicUnitTeam::Team2, {1.0f, 0.0f, 0.0f},
                                                 Fixture("LilithGhostless"));
        enemy = MakeHeroOf<Logan_Actor>("Enemy", LogicUnitTeam::Team1, {3.0f, 0.0f, 0.0f});
        AddMachine(*body, {"Idle", "Die"});
        body->Creator = lilith;
        Tick();  // all three start and are born
        // A dying body transits to the state named here, so the name must match one given to
        // AddMachine.
        body->State_Die = "Die";
    }
    std::string BodyState() const { return body->currentState() ? body->currentState()->stateName() : ""; }

    Lilith_Actor* lilith = nullptr;
    LilithGhostless_Actor* body = nullptr;
    Logan_Actor* enemy = nullptr;
};

TEST_F(GhostlessTest, TheCreatorTakesTheScaledShareAndTheBodyTheWholeDamage) {
    ASSERT_EQ(lilith->hp(), 1000);
    ASSERT_EQ(body->hp(), 300);
    // The share is 100 × 0.5 = 50, which takes Lilith from 1000 to 950, while the body drops from
    // 300 to 200. The third argument, 2.0, changes neither amount.
    const std::int32_t taken = body->ReceiveDamage(100, enemy, 2.0f);
    EXPECT_EQ(lilith->hp(), 950);
    EXPECT_EQ(body->hp(), 200);
    EXPECT_EQ(taken, 100);
    EXPECT_EQ(body->receiveDamageScale, 0.5f) << "the share is kept for the next hit";
    EXPECT_EQ(lilith->LastDamageSender.get(), enemy);
    EXPECT_FALSE(lilith->IsHit) << "the creator's strike plays no reaction";
}

// Both halves are needed to pin the rule: rounding up would turn 2.5 into 3, and cutting off would
// turn 3.5 into 3.
TEST_F(GhostlessTest, TheShareRoundsHalfToEven) {
    body->ReceiveDamage(5, enemy, 1.0f);  // 2.5 passes as 2
    EXPECT_EQ(lilith->hp(), 998);
    body->ReceiveDamage(7, enemy, 1.0f);  // 3.5 passes as 4
    EXPECT_EQ(lilith->hp(), 994);
    EXPECT_EQ(body->hp(), 288);
}

TEST_F(GhostlessTest, DamageThatEmptiesTheBodyKillsItAndAnswersZero) {
    // The share comes from the full 400 and not from the 300 the body had left, so Lilith loses
    // 200.
    EXPECT_EQ(body->ReceiveDamage(400, enemy, 1.0f), 0);
    EXPECT_EQ(body->hp(), 0);
    EXPECT_FALSE(body->alive);
    Tick();
    EXPECT_EQ(BodyState(), "Die");
    EXPECT_EQ(lilith->hp(), 800);
}

TEST_F(GhostlessTest, AJuggleHitKillsWhateverTheHitPointsAndOthersOnlyPush) {
    body->StrikeAction(InjuryType::StandBack, {3.0f, 5.0f, -2.0f}, true, true, enemy);
    EXPECT_TRUE(body->alive);
    EXPECT_FALSE(body->IsHit) << "no hit reaction";
    // The push is squared with its sign kept and its height dropped: 3 becomes 9, -2 becomes -4,
    // and the 5 is ignored.
    EXPECT_EQ(body->m_pushForceSQ, (engine::Vector3{9.0f, 0.0f, -4.0f}));
    // The push sum points along heading atan2(9, -4) = 113.96 degrees; the freeze faces away from it.
    EXPECT_NEAR(std::fmod(body->m_freezeDir + 720.0f, 360.0f), 293.9625f, 1e-2f);
    body->StrikeAction(InjuryType::Juggle, {}, false, false, enemy);
    EXPECT_FALSE(body->alive);
    EXPECT_EQ(body->hp(), 300);
    Tick();
    EXPECT_EQ(BodyState(), "Die");
    const engine::Vector3 push = body->m_pushForceSQ;
    body->StrikeAction(InjuryType::Stand, {1.0f, 0.0f, 0.0f}, false, false, enemy);
    EXPECT_EQ(body->m_pushForceSQ, push) << "a dead body takes no push";
}

TEST_F(GhostlessTest, WithoutAnActorAsCreatorTheBodyTakesTheDamageAlone) {
    body->Creator = nullptr;
    EXPECT_EQ(body->ReceiveDamage(100, enemy, 1.0f), 100);
    EXPECT_EQ(body->hp(), 200);
    EXPECT_EQ(lilith->hp(), 1000);
}

TEST_F(GhostlessTest, ACreatorDestroyedByItsDamageHandlerIsNotStruck) {
    lilith->dispatcher().AddEventHandler<Actor_ReceiveDamage>(
        GameEventHandler::From(lilith, [this] { engine::Object::DestroyImmediate(&lilith->node()); }));
    EXPECT_EQ(body->ReceiveDamage(100, enemy, 1.0f), 100);
    EXPECT_EQ(body->hp(), 200);
}

}  // namespace
}  // namespace herotest
