/*
 * Checks how a fighter turns its combo index into the name of an attack state, through the named
 * accessor and by calling Attack directly. It covers the default list, indices outside it and a
 * list supplied by a hero's template.
 */
#include "units/fighter_actor.h"

#include <gtest/gtest.h>

#include "engine/exception.h"
#include "units/support/hero_scene.h"

namespace herotest {
namespace {

class FighterActorTest : public HeroScene {};

TEST_F(FighterActorTest, AttackNamesTheCurrentComboStep) {
    auto* logan = MakeHeroOf<Logan_Actor>("Logan", LogicUnitTeam::Team1, {}, Fixture("Logan"));
    const struct {
        std::int32_t index;
        const char* state;
    } cases[] = {{0, "Attack"}, {1, "Attack_01"}, {2, "Attack_02"}};
    for (const auto& c : cases) {
        logan->AttackIndex = c.index;
        EXPECT_EQ(Read<std::string>(logan, "Fighter_Actor", "Attack"), c.state) << c.index;
    }
}

TEST_F(FighterActorTest, AnIndexOutsideTheComboFailsInsteadOfReadingPastIt) {
    auto* doctor = MakeHeroOf<Doctor_Actor>("Doctor", LogicUnitTeam::Team1, {});
    // The default combo has three steps, 0 to 2, so 3 is the first index past the end and -1 lies
    // just before the start.
    for (std::int32_t index : {3, -1}) {
        doctor->AttackIndex = index;
        EXPECT_THROW(doctor->Attack(), engine::IndexOutOfRangeException) << index;
    }
}

TEST_F(FighterActorTest, ATemplatesComboListReplacesTheDefaultForThatHeroOnly) {
    auto* custom = MakeHeroOf<Doctor_Actor>("Custom", LogicUnitTeam::Team1, {},
                                            R"({"Attacks": ["Jab", "Hook"], "AttackIndex": 1})");
    // Made after the customised hero, so a list shared between heroes would give "Hook" here
    // instead of "Attack_01".
    auto* plain = MakeHeroOf<Doctor_Actor>("Plain", LogicUnitTeam::Team1, {});
    EXPECT_EQ(custom->Attack(), "Hook");
    plain->AttackIndex = 1;
    EXPECT_EQ(plain->Attack(), "Attack_01");
    EXPECT_EQ(plain->Const_ComboColdDown, 5.0f);
}

}  // namespace
}  // namespace herotest
