// The hero classes' simulated state, on the scene of one hero of each class.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "match/unit_state_visitor.h"
#include "units/lilith_puppet_actor.h"
#include "units/support/hero_scene.h"

namespace herotest {
namespace {

// Turns a unit's simulated state into a list of named text values, so tests can compare single
// fields before and after a change.
class HeroStateTest : public HeroScene {
protected:
    // The visitor writes through a pointer into the dump, so the dump is declared first and
    // outlives it. The unit is announced by id and name before it visits its own fields.
    static StateDump Dump(LogicUnit& unit) {
        StateDump out;
        StateVisitor visitor(&out);
        visitor.BeginUnit(unit.id, unit.name());
        unit.VisitSimulatedState(visitor);
        return out;
    }
    // Returns the first field of that name. The marker text stands for a field that was not
    // visited, which lets callers tell absence from a value.
    static std::string Field(const StateDump& dump, const std::string& name) {
        for (const StateField& f : dump)
            if (f.field == name) return f.value;
        return "(missing)";
    }
};

TEST_F(HeroStateTest, OneOfEachClassBuildsFromItsFixtureAndJoinsTheMatch) {
    const Roster roster = MakeOneOfEach();
    Tick();
    std::set<std::uint16_t> ids;
    for (BasePlayerActor* hero : std::initializer_list<BasePlayerActor*>{
             roster.doctor, roster.avril, roster.logan, roster.violet, roster.lilith}) {
        EXPECT_TRUE(hero->alive) << hero->name();
        EXPECT_EQ(hero->hp(), hero->maxHp()) << hero->name();
        EXPECT_NE(hero->id, 0) << hero->name();
        ids.insert(hero->id);
    }
    // Equal ids would collapse in the set, so a size of 5 means that no two heroes share one.
    EXPECT_EQ(ids.size(), 5u) << "distinct unit ids";
    EXPECT_EQ(roster.doctor->Skill0_AttackInjuryType, InjuryType::Juggle);
    EXPECT_EQ(roster.avril->Ultra_Const_KeepTime, 5.0f);
    EXPECT_EQ(roster.logan->maxHp(), 1500);
    EXPECT_EQ(roster.violet->Ultra_Duration, 8.0f);
    EXPECT_EQ(roster.lilith->Skill0_Const_Duration(), 4.0f);
}

TEST_F(HeroStateTest, WorkingValuesOfEveryClassReachTheStateHash) {
    const Roster roster = MakeOneOfEach();
    auto* puppet =
        MakeHeroOf<LilithPuppet_Actor>("Puppet", LogicUnitTeam::Team2, {}, Fixture("LilithPuppet"));
    // Each case names a field, the unit that owns it and a change to make. Containers are followed
    // through their Count field, so those cases add an element instead of assigning a value.
    // Changes are not undone, because a case compares its field only with a dump taken just
    // before.
    const struct {
        const char* field;
        LogicUnit* unit;
        std::function<void()> change;
    } cases[] = {
        {"AttackIndex", roster.doctor, [&] { roster.doctor->AttackIndex = 2; }},
        {"ComboCharge", roster.logan, [&] { roster.logan->ComboCharge = 0.7f; }},
        {"Skill2_Var_InjuryType", roster.logan,
         [&] { roster.logan->Skill2_Var_InjuryType = InjuryType::Juggle; }},
        {"Skill0_Var_Mana", roster.logan, [&] { roster.logan->Skill0_Var_Mana = 2.0f; }},
        {"BulletCount", roster.avril, [&] { roster.avril->BulletCount = 3; }},
        {"Skill1_TargetPosition", roster.avril,
         [&] {
             roster.avril->Skill1_TargetPosition = {1.0f, 0.0f, 2.0f};
         }},
        {"Attack_ChargeScale", roster.violet, [&] { roster.violet->Attack_ChargeScale = 0.3f; }},
        {"Skill1_MineInstanceList.Count", roster.violet,
         [&] { roster.violet->Skill1_MineInstanceList->push_back(variables::object(1)); }},
        {"Skill0_Energy", roster.lilith, [&] { roster.lilith->Skill0_Energy = 0.4f; }},
        {"Skill0_IsGhostState", roster.lilith, [&] { roster.lilith->set_Skill0_IsGhostState(true); }},
        {"Ultra_PuppetInstance", roster.lilith, [&] { roster.lilith->Ultra_PuppetInstance = roster.doctor; }},
        {"records.Count", puppet,
         [&] {
             // The puppet is given its owner before it records, and the one recorded state is what
             // moves the count.
             puppet->OnCreate(roster.lilith);
             puppet->RecordState();
         }},
    };
    for (const auto& c : cases) {
        const std::string before = Field(Dump(*c.unit), c.field);
        // Without this check, a field that showed up only after the change would count as changed.
        ASSERT_NE(before, "(missing)") << c.field;
        c.change();
        EXPECT_NE(Field(Dump(*c.unit), c.field), before) << c.field;
    }
}

// Here the marker is the expected answer: the names belong to view objects such as a hint or a
// model, which the visit has to leave out.
TEST_F(HeroStateTest, PresentationReferencesStayOutOfTheStateHash) {
    const Roster roster = MakeOneOfEach();
    const StateDump dump = Dump(*roster.logan);
    EXPECT_EQ(Field(dump, "Skill2_Const_HintUI"), "(missing)");
    EXPECT_EQ(Field(Dump(*roster.doctor), "Visual_SpringBone"), "(missing)");
    EXPECT_EQ(Field(Dump(*roster.lilith), "Const_GhostModel"), "(missing)");
}

}  // namespace
}  // namespace herotest
