/*
 * Checks the operators that answer questions about units: how a team relates to the local player,
 * which actors are friends or enemies, whether a list holds an actor, and where a unit or a point
 * offset from it lies. The operators are built directly in code, their inputs bound through small
 * helpers that wrap a unit or a constant as a variable source. Most of the tests use ten started
 * fighters, with Team2 as the local player's team. Missing inputs are covered too, since some
 * operators answer with a default and others throw.
 */
#include "units/unit_operators.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/exception.h"
#include "engine/node.h"
#include "engine/type_registry.h"
#include "units/building.h"
#include "units/support/unit_scene.h"

namespace {

using unittest::UnitScene;

/// A unit variable that reads one unit, or none once it is gone (authored data would name one of
/// the table's variables).
class FixedUnit final : public Variable<LogicUnit*> {
public:
    explicit FixedUnit(LogicUnit* unit) : m_unit(unit) {}
    // The handle gives null once the unit is destroyed, so a reference bound earlier reports no
    // unit instead of a stale pointer.
    LogicUnit* GetValue(IVariableTable*) const override { return m_unit.get(); }
    std::string variableName() const override { return "fixedUnit"; }
    std::type_index variableTableType() const override { return typeid(IVariableTable); }

private:
    engine::Ref<LogicUnit> m_unit;
};

Class<LogicUnit*>::Ref RefTo(LogicUnit* unit) {
    return Class<LogicUnit*>::Ref(std::make_shared<FixedUnit>(unit));
}

// The list and position operators take a shared value source while the unit team operators take a
// reference directly, so this wraps the same reference for the former.
ValuePtr<LogicUnit*> SourceOf(LogicUnit* unit) {
    return std::make_shared<Class<LogicUnit*>::Ref>(RefTo(unit));
}

template <class T>
ValuePtr<T> Const(T value) {
    // The type comes from the argument, so Const(false) is a bool constant and Const(2.0f) a float
    // one.
    return std::make_shared<typename Struct<T>::Const>(value);
}

// An item that does not unbox as an actor shows up as "?", so a wrong element makes the comparison
// fail visibly instead of being skipped. The list itself must not be null.
std::vector<std::string> Names(const variables::List<variables::object>& list) {
    std::vector<std::string> names;
    for (const variables::object& item : *list) {
        Actor* actor = nullptr;
        names.push_back(variables::Unbox(item, actor) ? actor->node().name() : "?");
    }
    return names;
}

TEST(UnitTeamOperatorsWithoutAMatch, EveryTeamIsForeignAndNoneIsFriendly) {
    // This test uses no fixture, and the check makes sure no match manager is present, as the
    // expected answers below hold only without one.
    ASSERT_EQ(GameManager::gm(), nullptr);
    LogicUnitTeamGetIdenticalIndexOperator index;
    LogicUnitTeamIsFriendlyOperator friendly;
    for (const LogicUnitTeam team : {LogicUnitTeam::Team1, LogicUnitTeam::Team2}) {
        // Both operators share one constant, so they are judged on the same team.
        index.team = friendly.team = Const(team);
        EXPECT_EQ(index.GetValue(nullptr), 2);
        EXPECT_FALSE(friendly.GetValue(nullptr));
    }
    index.team = Const(LogicUnitTeam::Neutral);
    EXPECT_EQ(index.GetValue(nullptr), 0);
}

class UnitOperatorsTest : public UnitScene {
protected:
    void SetUp() override {
        fighters = units.SpawnTenFighters();
        // Fighters 5 to 9 are thereby on the local player's side and fighters 0 to 4 against it.
        GameManager::set_playerTeam(LogicUnitTeam::Team2);
    }
    std::vector<Actor*> fighters;
};

TEST_F(UnitOperatorsTest, TeamsAreJudgedAgainstTheLocalPlayersTeam) {
    struct Case {
        LogicUnitTeam team;
        std::int32_t index;
        bool friendly;
    };
    // The index is 0 for neutral, 1 for the local player's team and 2 for the other team. Only
    // index 1 counts as friendly, so neutral is neither friendly nor given the foreign index.
    const Case cases[] = {
        {LogicUnitTeam::Neutral, 0, false},
        {LogicUnitTeam::Team2, 1, true},
        {LogicUnitTeam::Team1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.team));
        LogicUnitTeamGetIdenticalIndexOperator index;
        LogicUnitTeamIsFriendlyOperator friendly;
        index.team = friendly.team = Const(c.team);
        EXPECT_EQ(index.GetValue(nullptr), c.index);
        EXPECT_EQ(friendly.GetValue(nullptr), c.friendly);

        // The probe stands at x = 20, clear of the fighters' rows, which end at x = 8. No tick
        // follows, so the operators must answer for a unit that has not started yet.
        Actor* unit = units.SpawnFighter("Probe", c.team, {20.0f, 0.0f, 0.0f});
        LogicUnitTeamGetUnitIdenticalIndexOperator unitIndex;
        LogicUnitTeamIsUnitFriendlyOperator unitFriendly;
        unitIndex.unit = unitFriendly.unit = RefTo(unit);
        EXPECT_EQ(unitIndex.GetValue(nullptr), c.index);
        EXPECT_EQ(unitFriendly.GetValue(nullptr), c.friendly);
        // The probe is removed at once so that the next round does not meet it.
        engine::Object::DestroyImmediate(&unit->node());
    }
}

TEST_F(UnitOperatorsTest, UnitTeamOperatorsWithoutALiveUnitGiveZeroAndFalse) {
    // Fighter7 is on Team2, the local side. While it lives its index is 1 and it is friendly, so
    // the 0 and false expected later can only come from its destruction.
    Actor* friend_ = fighters[7];
    LogicUnitTeamGetUnitIdenticalIndexOperator index;
    LogicUnitTeamIsUnitFriendlyOperator friendly;
    EXPECT_EQ(index.GetValue(nullptr), 0) << "an unbound reference";
    EXPECT_FALSE(friendly.GetValue(nullptr));
    index.unit = friendly.unit = RefTo(friend_);
    // Shows that the reference works before the unit goes; otherwise the last two checks would
    // also pass with a broken binding.
    ASSERT_TRUE(friendly.GetValue(nullptr));
    engine::Object::DestroyImmediate(&friend_->node());
    EXPECT_EQ(index.GetValue(nullptr), 0) << "a destroyed unit";
    EXPECT_FALSE(friendly.GetValue(nullptr));
}

TEST_F(UnitOperatorsTest, ActorListsFollowTheRegistryOrder) {
    GetFriendlyActors friends;
    // Fighter1 belongs to Team1 while the local player is on Team2, so the lists are judged from
    // the given unit's team and not from the local player's. The unit counts itself among its
    // friends unless includeSelf is false.
    friends.unit = SourceOf(fighters[1]);
    EXPECT_EQ(Names(friends.GetValue(nullptr)),
              (std::vector<std::string>{"Fighter0", "Fighter1", "Fighter2", "Fighter3", "Fighter4"}));
    friends.includeSelf = Const(false);
    EXPECT_EQ(Names(friends.GetValue(nullptr)),
              (std::vector<std::string>{"Fighter0", "Fighter2", "Fighter3", "Fighter4"}));

    GetEnemyActors enemies;
    enemies.unit = SourceOf(fighters[1]);
    EXPECT_EQ(Names(enemies.GetValue(nullptr)),
              (std::vector<std::string>{"Fighter5", "Fighter6", "Fighter7", "Fighter8", "Fighter9"}));
    // A neutral unit that is no player's: every player actor is its enemy.
    Actor* neutral = units.SpawnFighter("Neutral", LogicUnitTeam::Neutral, {20.0f, 0.0f, 0.0f});
    Tick();
    enemies.unit = SourceOf(neutral);
    // Ten and not eleven: the neutral unit is not its own enemy.
    EXPECT_EQ(enemies.GetValue(nullptr)->size(), 10u);
    // Each evaluation hands out a list of its own.
    EXPECT_NE(enemies.GetValue(nullptr), enemies.GetValue(nullptr));
}

TEST_F(UnitOperatorsTest, MissingUnitsListsAndTablesFailAsNullReferences) {
    GetEnemyActors enemies;
    EXPECT_THROW(enemies.GetValue(nullptr), engine::NullReferenceException) << "the unbound default";
    GetFriendlyActors friends;
    // An explicit null constant, unlike the unbound default above, must fail in the same way.
    friends.unit = std::make_shared<Class<LogicUnit*>::Const>(nullptr);
    EXPECT_THROW(friends.GetValue(nullptr), engine::NullReferenceException);
    unitops::GetPosition position;
    EXPECT_THROW(position.GetValue(nullptr), engine::NullReferenceException) << "the constant with no unit";
    HasActorInList has;
    EXPECT_THROW(has.GetValue(nullptr), engine::NullReferenceException);
    has.list = std::make_shared<Class<variables::List<variables::object>>::Const>();
    EXPECT_THROW(has.GetValue(nullptr), engine::NullReferenceException) << "a constant without a list";
    GetOffsetPosition offset;
    // GetOffsetPosition takes its unit from the table argument. This building has no body on its
    // node, so the call must throw even though a unit is passed.
    Building* building = engine::Node::CreateIn(*units.scene, "NotATable")->AddComponent<Building>();
    EXPECT_THROW(offset.GetValue(nullptr), engine::NullReferenceException);
    EXPECT_THROW(offset.GetValue(building), engine::NullReferenceException) << "a unit without a body";
}

TEST_F(UnitOperatorsTest, HasActorInListLooksForAPresentActor) {
    Building* tower = engine::Node::CreateIn(*units.scene, "Tower")->AddComponent<Building>();
    struct Case {
        const char* label;
        std::vector<variables::object> items;
        bool expected;
    };
    // The actor comes last in the first case, so the search has to pass an absent item and a
    // building before it succeeds. A building is a unit but not an actor, and a boxed number must
    // be turned down without an error.
    const Case cases[] = {
        {"absent, a building, an actor",
         {variables::object(), variables::Box(tower), variables::Box(fighters[3])},
         true},
        {"absent and a building", {variables::object(), variables::Box(tower)}, false},
        {"a number", {variables::Box(std::int32_t{3})}, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        HasActorInList has;
        has.list = std::make_shared<Class<variables::List<variables::object>>::Const>(
            std::make_shared<std::vector<variables::object>>(c.items));
        EXPECT_EQ(has.GetValue(nullptr), c.expected) << c.label;
    }
}

TEST_F(UnitOperatorsTest, PositionsOfTheUnit) {
    Actor* unit = fighters[0];
    // The body and the logic transform get the same place, so the expected values do not depend on
    // which of them an operator reads.
    unit->GPBody->SetPosition({10.0f, 3.0f, 10.0f}, true);
    unit->LogicTransform()->set_position({10.0f, 3.0f, 10.0f});
    unitops::GetPosition position;
    position.unit = SourceOf(unit);
    EXPECT_EQ(position.GetValue(nullptr), (engine::Vector3{10.0f, 3.0f, 10.0f}));

    struct Case {
        const char* label;
        engine::Vector3 offset;
        float minRange, maxRange;
        engine::Vector3 expected;
    };
    // The offset's length m, capped at 1, blends the distance from minRange to maxRange. For
    // (-0.5, 0, 0) with ranges 2 and 4, m = 0.5 gives a distance of 3, so x = 10 - 3 = 7. With
    // ranges 1 and 0 the same m gives 0.5, so z = 10.5. A zero offset has no direction, so
    // minRange moves nothing.
    const Case cases[] = {
        // m = |(0.5, 2, 0)| ≈ 2.06, t = 1: 4 along the offset's direction, projected to height 0.
        {"long offset at the outer range", {0.5f, 2.0f, 0.0f}, 2.0f, 4.0f, {10.9701f, 0.0f, 10.0f}},
        {"zero offset: the unit's own x and z", {0.0f, 0.0f, 0.0f}, 2.0f, 4.0f, {10.0f, 0.0f, 10.0f}},
        {"the defaults: 1 - m for a short offset", {0.0f, 0.0f, 0.5f}, 1.0f, 0.0f, {10.0f, 0.0f, 10.5f}},
        {"half way between the ranges", {-0.5f, 0.0f, 0.0f}, 2.0f, 4.0f, {7.0f, 0.0f, 10.0f}},
    };
    for (const Case& c : cases) {
        GetOffsetPosition offset;
        offset.offset = Const(c.offset);
        offset.minRange = Const(c.minRange);
        offset.maxRange = Const(c.maxRange);
        const engine::Vector3 at = offset.GetValue(unit);
        EXPECT_NEAR(at.x, c.expected.x, 1e-4f) << c.label;
        // The height is exactly 0 although the unit stands at 3, so it is compared without a
        // tolerance; x and z come from a normalised direction and may carry rounding.
        EXPECT_EQ(at.y, 0.0f) << c.label;
        EXPECT_NEAR(at.z, c.expected.z, 1e-4f) << c.label;
    }
}

TEST(UnitOperatorRegistration, TheOperatorsAreKnownByTheirClassNames) {
    for (const char* name :
         {"LogicUnitTeamGetIdenticalIndexOperator", "LogicUnitTeamIsFriendlyOperator",
          "LogicUnitTeamGetUnitIdenticalIndexOperator", "LogicUnitTeamIsUnitFriendlyOperator",
          "GetEnemyActors", "GetFriendlyActors", "HasActorInList", "GetPosition", "GetOffsetPosition"}) {
        const engine::TypeInfo* info = engine::TypeRegistry::Find(name);
        // Stops the test on an unknown name, since info is dereferenced next.
        ASSERT_NE(info, nullptr) << name;
        EXPECT_FALSE(info->menuPath.empty()) << name;
    }
    // The class lives in the namespace unitops, yet neither its text nor the name it is found
    // under above carries that prefix.
    EXPECT_EQ(unitops::GetPosition().ToString(), "GetPosition") << "its text is the bare class name";
}

}  // namespace
