/*
 * Builds Lilith from her fixture and checks the rules behind her skill values: the gate of energy
 * and cooldown, the damage scale worked out from the charge, and the values reached by name. The
 * tests change the actor directly and read the result through its methods or through named
 * accessors, and both routes must show the same state.
 */
#include "units/lilith_actor.h"

#include <gtest/gtest.h>

#include "units/support/hero_scene.h"

namespace herotest {
namespace {

class LilithActorTest : public HeroScene {};

TEST_F(LilithActorTest, SkillZeroNeedsMoreEnergyThanTheMinimumCost) {
    auto* lilith = MakeHeroOf<Lilith_Actor>("Lilith", LogicUnitTeam::Team2, {}, Fixture("Lilith"));
    Tick();  // born, and past the zero stun time of logic time 0
    lilith->Skill0_CDValue = 1.0f;
    const struct {
        float energy;
        // The bound is exclusive: an energy of exactly 0.2 is refused while 0.21 passes.
        bool canStart;
    } cases[] = {{0.2f, false}, {0.1f, false}, {0.21f, true}, {1.0f, true}};
    for (const auto& c : cases) {
        lilith->Skill0_Energy = c.energy;
        EXPECT_EQ(lilith->Skill0_CanTransit(), c.canStart) << c.energy;
        EXPECT_EQ(lilith->Skill0_IndicatorAvailable(), c.canStart) << "the indicator follows the gate";
    }
    // Energy is still 1.0 from the last row, so the cooldown value is the only thing that can
    // refuse the start.
    lilith->Skill0_CDValue = 0.5f;
    EXPECT_FALSE(lilith->Skill0_CanTransit()) << "energy does not bypass the cooldown";
}

TEST_F(LilithActorTest, DamageScaleLerpsToItsMaximumWithTheChargeClamped) {
    auto* lilith = MakeHeroOf<Lilith_Actor>("Lilith", LogicUnitTeam::Team2, {}, Fixture("Lilith"));
    EXPECT_EQ(Read<float>(lilith, "Lilith_Actor", "Skill0_DamageScale"), 2.0f) << "max 3, charge 0.5";
    const struct {
        float charge;
        // The scale is 1 + (max - 1) × charge with the charge held to 0..1. With max 3, a charge
        // of 0.5 gives 2, while 2.0 counts as 1 and gives 3.
        float scale;
    } cases[] = {{0.0f, 1.0f}, {1.0f, 3.0f}, {2.0f, 3.0f}, {-1.0f, 1.0f}};
    for (const auto& c : cases) {
        lilith->set_Skill0_ChargeRate(c.charge);
        EXPECT_EQ(lilith->Skill0_DamageScale(), c.scale) << c.charge;
    }
}

TEST_F(LilithActorTest, SharedValuesReadAndWriteThroughTheirProperties) {
    auto* lilith = MakeHeroOf<Lilith_Actor>("Lilith", LogicUnitTeam::Team2, {}, Fixture("Lilith"));
    EXPECT_EQ(Read<std::int32_t>(lilith, "Lilith_Actor", "Skill1_Const_Damage"), 140);
    EXPECT_EQ(Read<std::string>(lilith, "Lilith_Actor", "State_Skill0_Back"), "Skill0_Back");
    EXPECT_EQ(lilith->State_Skill0_Break(), "Skill0_Break");
    EXPECT_EQ(Read<std::string>(lilith, "Lilith_Actor", "State_Skill2_Ghost"), "Ghost") << "from the fixture";
    auto write = Accessor("Lilith_Actor", "Skill0_IsGhostState");
    // The cast to a reference throws if the accessor holds another value type, so a type mismatch
    // fails the test here.
    dynamic_cast<Variable<bool>&>(*write).SetValue(lilith, true);
    EXPECT_TRUE(lilith->Skill0_IsGhostState());
    EXPECT_EQ(lilith->Skill0_ReceiveDamageRatio, 0.5f);
    EXPECT_EQ(lilith->Skill0_Const_EnergyChargeDuration, 10.0f);
    EXPECT_EQ(lilith->AttackMoveSpeedScale, 0.8f);
}

}  // namespace
}  // namespace herotest
