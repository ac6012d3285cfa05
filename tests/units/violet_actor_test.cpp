/*
 * Checks the values Violet_Actor derives from its fields: the hit reactions of bullets and mines,
 * who sees the stealth look, and the defaults of a new hero. Each test builds a hero, sets the
 * inputs and reads the result, mostly by class and member name through Read. The tables hold
 * values on and beside the limits, so they also fix which side a limit belongs to.
 */
#include "units/violet_actor.h"

#include <gtest/gtest.h>

#include "units/support/hero_scene.h"

namespace herotest {
namespace {

class VioletActorTest : public HeroScene {};

TEST_F(VioletActorTest, BulletReactionFollowsTheChargeTestedFromJuggleDown) {
    auto* violet = MakeHeroOf<Violet_Actor>("Violet", LogicUnitTeam::Team2, {}, Fixture("Violet"));
    // Limits are inclusive: 0.05 already gives Stand while 0.04 gives no reaction. A charge of
    // 0.25 meets the lower limits too, yet the answer is JuggleDown, as the strongest reaction is
    // tested first.
    const struct {
        float charge;
        InjuryType reaction;
    } cases[] = {{0.25f, InjuryType::JuggleDown},  {1.0f, InjuryType::JuggleDown},
                 {0.1f, InjuryType::Stand},        {0.05f, InjuryType::Stand},
                 {0.04f, InjuryType::NonReaction}, {0.0f, InjuryType::NonReaction}};
    for (const auto& c : cases) {
        violet->Attack_ChargeScale = c.charge;
        EXPECT_EQ(Read<InjuryType>(violet, "Violet_Actor", "Attack_GetBulletInjuryTask"), c.reaction)
            << c.charge;
    }
    // With juggling moved up to 0.5, a charge of 0.3 falls through to StandBack, a result that the
    // table above never reaches.
    violet->Attack_HitJuggleChargeScale = 0.5f;
    violet->Attack_ChargeScale = 0.3f;
    EXPECT_EQ(violet->Attack_GetBulletInjuryTask(), InjuryType::StandBack)
        << "reached once juggling needs more";
}

TEST_F(VioletActorTest, MineReactionFollowsItsLevel) {
    auto* violet = MakeHeroOf<Violet_Actor>("Violet", LogicUnitTeam::Team2, {}, Fixture("Violet"));
    // Here the limits belong to the lower side: 0.5 still gives no reaction and 1.5 still gives
    // Stand, while 1.6 moves on to StandBack.
    const struct {
        float level;
        InjuryType reaction;
    } cases[] = {{1.0f, InjuryType::Stand},
                 {0.5f, InjuryType::NonReaction},
                 {1.5f, InjuryType::Stand},
                 {1.6f, InjuryType::StandBack},
                 {0.0f, InjuryType::NonReaction}};
    for (const auto& c : cases) {
        violet->Skill1_Mine_InjuryTypeLevel = c.level;
        EXPECT_EQ(Read<InjuryType>(violet, "Violet_Actor", "Skill1_Mine_InjuryType"), c.reaction) << c.level;
    }
}

TEST_F(VioletActorTest, StealthLookShowsToHerOwnTeamOrWhileNotStealthed) {
    auto* violet = MakeHeroOf<Violet_Actor>("Violet", LogicUnitTeam::Team2, {});
    // The hero is on Team2, so of the four combinations only a stealthed hero seen by a Team1
    // player is hidden.
    const struct {
        LogicUnitTeam localTeam;
        bool stealthed;
        bool shown;
    } cases[] = {{LogicUnitTeam::Team2, true, true},
                 {LogicUnitTeam::Team2, false, true},
                 {LogicUnitTeam::Team1, false, true},
                 {LogicUnitTeam::Team1, true, false}};
    for (const auto& c : cases) {
        GameManager::set_playerTeam(c.localTeam);
        violet->IsStealth = c.stealthed;
        EXPECT_EQ(Read<bool>(violet, "Violet_Actor", "Visual_EffectOnStealth"), c.shown)
            << static_cast<int>(c.localTeam) << " " << c.stealthed;
    }
}

TEST_F(VioletActorTest, DefaultsAndAnEmptyMineListOfHerOwn) {
    // No fixture data is passed, so the fields keep the values the class gives them. The second
    // hero is there to show that the mine list is not shared.
    auto* first = MakeHeroOf<Violet_Actor>("First", LogicUnitTeam::Team2, {});
    auto* second = MakeHeroOf<Violet_Actor>("Second", LogicUnitTeam::Team2, {});
    ASSERT_NE(first->Skill1_MineInstanceList, nullptr);
    EXPECT_TRUE(first->Skill1_MineInstanceList->empty());
    EXPECT_NE(first->Skill1_MineInstanceList, second->Skill1_MineInstanceList);
    EXPECT_EQ(first->Skill2_Const_StealthMoveSpeedScale, 0.333333f);
    // The two constants differ by about 3.3e-7, some eleven float steps at this size, so exact
    // comparison tells them apart.
    EXPECT_NE(first->Skill2_Const_StealthMoveSpeedScale, 1.0f / 3.0f);
    EXPECT_EQ(first->Skill1_Const_MineCount, 3);
    EXPECT_EQ(first->Skill1_SlowdownScale, 0.75f);
    EXPECT_EQ(first->Attack_HitStandChargeScale, 0.05f);
}

}  // namespace
}  // namespace herotest
