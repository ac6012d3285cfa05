/*
 * Checks the magazine gate, the attack move speed and the template data of shooter heroes, with a
 * fighter as contrast. Heroes are made with or without a named fixture, and values are read from
 * the member itself or through Read, which takes a table and a variable name.
 */
#include "units/shooter_actor.h"

#include <gtest/gtest.h>

#include "units/support/hero_scene.h"

namespace herotest {
namespace {

class ShooterActorTest : public HeroScene {};

TEST_F(ShooterActorTest, AttackNeedsABulletInTheMagazine) {
    auto* avril = MakeHeroOf<Avril_Actor>("Avril", LogicUnitTeam::Team1, {}, Fixture("Avril"));
    const struct {
        std::int32_t bullets;
        bool canAttack;
    } cases[] = {{0, false}, {1, true}, {30, true}, {-1, false}};
    // Attacking needs a count above zero: 1 and 30 pass, while 0 and -1 are both refused.
    for (const auto& c : cases) {
        avril->BulletCount = c.bullets;
        EXPECT_EQ(avril->CanTransitToAttack(), c.canAttack) << c.bullets;
    }
    EXPECT_TRUE(avril->Common_IsShooterActor());
    auto* logan = MakeHeroOf<Logan_Actor>("Logan", LogicUnitTeam::Team1, {});
    EXPECT_FALSE(logan->Common_IsShooterActor());
    EXPECT_TRUE(logan->CanTransitToAttack()) << "fighters have no magazine";
}

TEST_F(ShooterActorTest, AttackMoveSpeedFollowsTheMoveSpeedScale) {
    auto* violet = MakeHeroOf<Violet_Actor>("Violet", LogicUnitTeam::Team2, {}, Fixture("Violet"));
    EXPECT_EQ(Read<float>(violet, "Shooter_Actor", "AttackMoveSpeed"), 3.0f);
    // No tick runs before the second read, so the speed follows the scale at once: 3.0 becomes
    // 1.5.
    violet->MoveSpeedScale = 0.5f;
    EXPECT_EQ(Read<float>(violet, "Shooter_Actor", "AttackMoveSpeed"), 1.5f);
}

TEST_F(ShooterActorTest, MagazineAndStateNamesComeFromTheTemplateOverTheDefaults) {
    auto* avril = MakeHeroOf<Avril_Actor>("Avril", LogicUnitTeam::Team1, {}, Fixture("Avril"));
    EXPECT_EQ(avril->Const_AttackBulletCountMax, 30);
    // The count equals the maximum of 30, so the hero starts with a full magazine.
    EXPECT_EQ(Read<std::int32_t>(avril, "Shooter_Actor", "BulletCount"), 30);
    EXPECT_EQ(avril->Const_AttackBulletConsume, 1);
    EXPECT_EQ(avril->Const_AttackCamResetDelay, 1.0f);
    EXPECT_EQ(Read<std::string>(avril, "Shooter_Actor", "State_Reload"), "Reload");
    EXPECT_EQ(avril->State_ReloadAndLever, "ReloadAndLever");
    EXPECT_EQ(avril->State_Lever, "Lever");
    EXPECT_EQ(Read<float>(avril, "Avril_Actor", "AttackBulletFreezeChance"), 0.2f);
    EXPECT_EQ(avril->AttackBulletFreezeFrame, 1);
}

TEST_F(ShooterActorTest, ADestroyedBulletTemplateReadsAsNone) {
    auto* avril = MakeHeroOf<Avril_Actor>("Avril", LogicUnitTeam::Team1, {});
    // BulletPrefab accepts a unit, so a second hero will do as the template. Destroying its node
    // must make the accessor read null, although nobody clears the member.
    auto* bullet = MakeHeroOf<Avril_Actor>("BulletStandIn", LogicUnitTeam::Team1, {});
    avril->BulletPrefab = bullet;
    EXPECT_EQ(Read<LogicUnit*>(avril, "Shooter_Actor", "BulletPrefab"), bullet);
    engine::Object::DestroyImmediate(&bullet->node());
    EXPECT_EQ(Read<LogicUnit*>(avril, "Shooter_Actor", "BulletPrefab"), nullptr);
}

}  // namespace
}  // namespace herotest
