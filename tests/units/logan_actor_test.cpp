/*
 * Checks Logan's tuning values: the attack reaction, which is worked out from a numeric level, and
 * the fields loaded with his template. The level is written straight to the actor, and the
 * reaction is read by name as a graph would read it.
 */
#include "units/logan_actor.h"

#include <gtest/gtest.h>

#include "units/support/hero_scene.h"

namespace herotest {
namespace {

class LoganActorTest : public HeroScene {};

TEST_F(LoganActorTest, AttackReactionGrowsWithTheLevelAndTheBoundsFallToTheWeakerOne) {
    auto* logan = MakeHeroOf<Logan_Actor>("Logan", LogicUnitTeam::Team1, {}, Fixture("Logan"));
    EXPECT_EQ(logan->AttackInjuryType(), InjuryType::StandBack) << "the fixture's level 1";
    const struct {
        float level;
        InjuryType reaction;
    } cases[] = {{0.0f, InjuryType::Stand},     {0.5f, InjuryType::Stand},   {0.51f, InjuryType::StandBack},
                 {1.5f, InjuryType::StandBack}, {1.51f, InjuryType::Juggle}, {-3.0f, InjuryType::Stand}};
    for (const auto& c : cases) {
        logan->AttackInjuryTypeLevel = c.level;
        EXPECT_EQ(Read<InjuryType>(logan, "Logan_Actor", "AttackInjuryType"), c.reaction) << c.level;
    }
}

TEST_F(LoganActorTest, TuningReadsFromTheTemplateAndKeepsTheOtherDefaults) {
    auto* logan = MakeHeroOf<Logan_Actor>("Logan", LogicUnitTeam::Team1, {}, Fixture("Logan"));
    // Some values are read by name and others from the fields, so both routes to the loaded tuning
    // are covered.
    EXPECT_EQ(Read<std::int32_t>(logan, "Logan_Actor", "AttackElectricDamage"), 7);
    EXPECT_EQ(logan->Skill2_Const_Loop3InjuryType, InjuryType::JuggleAway);
    EXPECT_EQ(logan->Skill0_Const_HitInterval, 5);
    EXPECT_EQ(logan->Skill0_Const_BreakWallDamage, 1000);
    EXPECT_EQ(logan->Skill2_Const_BreakWallDamage, 100);
    EXPECT_EQ(logan->Skill1_ReceiveDamageScale, 1.0f);
    EXPECT_EQ(Read<float>(logan, "Logan_Actor", "Ultra_Start_Speed"), 1.0f);
}

}  // namespace
}  // namespace herotest
