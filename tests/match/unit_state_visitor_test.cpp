/*
 * Tests the hash and the text dump of the simulated state, which come from the same kind of walk:
 * a StateVisitor goes over the units and each unit hands it its fields by name. The fixture
 * registers a hero that refers to a tower, and the cases alter single fields, compare dumps or run
 * visitors by hand. The hash has to react to an altered field, return to its old value when the
 * change is undone, and stay the same whether or not a dump is being written.
 */
#include "match/unit_state_visitor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "match/game_manager.h"
#include "match/support/match_fixture.h"
#include "units/actor.h"
#include "units/building.h"

namespace {

using namespace matchtest;

// An actor kind with a reference and a list among its simulated fields.
class Summoner : public Actor {
public:
    engine::Ref<LogicUnit> target;
    std::vector<float> cooldowns{1.0f, 2.0f};
    // std::vector<bool> packs its flags and yields proxies instead of bool references, so its
    // elements can't be visited by reference as the floats can.
    std::vector<bool> charged{true, false};
    void VisitSimulatedState(engine::FieldVisitor& v) override {
        // The base call can't be dropped: this class adds just its own three fields, so without it
        // m_hp would no longer reach the hash.
        Actor::VisitSimulatedState(v);
        v.Field("target", target);
        v.Field("cooldowns", cooldowns);
        v.Field("charged", charged);
    }
};

class StateHashTest : public BattleScene {
protected:
    void SetUp() override {
        BattleScene::SetUp();
        manager = MakeManager();
        manager->SeedUnitIds(5);
        hero = MakeUnit<Summoner>("Hero");
        hero->m_hp = 100;
        hero->PlayerId = 0;
        tower = MakeUnit<Building>("Tower");
        // Registration order is the order of the walk: the hero's fields open the dump and the
        // tower's close it.
        GameManager::RegisterUnit(hero);
        GameManager::RegisterUnit(tower);
        hero->target = tower;
    }
    TestGameManager* manager = nullptr;
    Summoner* hero = nullptr;
    Building* tower = nullptr;
};

TEST_F(StateHashTest, EveryFieldReachesTheHash) {
    const std::uint64_t base = manager->GetStateHash();
    EXPECT_EQ(manager->GetStateHash(), base) << "the walk changes nothing";
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
    };
    const engine::Vector3 p = hero->logicTransform->position();
    const Case cases[] = {
        {"hp", [&] { hero->m_hp = 99; }, [&] { hero->m_hp = 100; }},
        {"position by one step",
         [&] {
             // x starts at 0, so this is the smallest positive float, about 1.4e-45. The hash must
             // see even that, which rules out rounding or a tolerance on the way.
             hero->logicTransform->set_position({std::nextafter(p.x, 1.0f), p.y, p.z});
         },
         [&] { hero->logicTransform->set_position(p); }},
        {"team", [&] { tower->set_team(LogicUnitTeam::Team2); },
         [&] { tower->set_team(LogicUnitTeam::Neutral); }},
        {"reference", [&] { hero->target = hero; }, [&] { hero->target = tower; }},
        {"list element", [&] { hero->cooldowns[1] = 2.5f; }, [&] { hero->cooldowns[1] = 2.0f; }},
        {"list length", [&] { hero->cooldowns.push_back(0.0f); }, [&] { hero->cooldowns.pop_back(); }},
        {"flag list element", [&] { hero->charged[1] = true; }, [&] { hero->charged[1] = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_NE(manager->GetStateHash(), base);
        // The undo must bring back the base value. That keeps the cases independent and shows that
        // the hash depends on the present state alone.
        c.undo();
        EXPECT_EQ(manager->GetStateHash(), base);
    }
}

TEST_F(StateHashTest, DumpNamesEveryFieldOfEveryUnitInRegistryOrder) {
    const StateDump dump = manager->GetStateDump();
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(dump.front().unitId, hero->id);
    EXPECT_EQ(dump.front().unitName, "Hero");
    EXPECT_EQ(dump.front().field, "id");
    EXPECT_EQ(dump.back().unitId, tower->id);
    // The checks inside the loop would pass silently if a field were missing, so these flags prove
    // that each one was met.
    bool sawTarget = false, sawCooldown = false, sawFlag = false;
    for (const StateField& f : dump) {
        if (f.field == "target") {
            sawTarget = true;
            EXPECT_EQ(f.value, "unit " + std::to_string(tower->id));
        }
        if (f.field == "cooldowns[1]") {
            sawCooldown = true;
            EXPECT_EQ(f.value, "2");
        }
        if (f.field == "charged[0]") {
            sawFlag = true;
            EXPECT_EQ(f.value, "true");
        }
    }
    EXPECT_TRUE(sawTarget);
    EXPECT_TRUE(sawCooldown);
    EXPECT_TRUE(sawFlag);
}

TEST_F(StateHashTest, TheFirstDifferenceNamesTheUnitAndTheField) {
    const StateDump before = manager->GetStateDump();
    EXPECT_EQ(FindFirstStateDifference(before, before), std::nullopt);
    hero->logicTransform->set_position({1.0f, 0.0f, 2.5f});
    // A second difference, in the later unit. The result must still name the hero, whose position
    // comes earlier in the walk.
    tower->m_hp = 3;
    const StateDump after = manager->GetStateDump();
    EXPECT_EQ(FindFirstStateDifference(before, after),
              "unit " + std::to_string(hero->id) + " (Hero) position: (0, 0, 0) / (1, 0, 2.5)");

    auto* scout = MakeUnit<Building>("Scout");
    GameManager::RegisterUnit(scout);
    // The scout is registered last, so the two dumps agree up to the point where the second one
    // ends.
    const StateDump withScout = manager->GetStateDump();
    GameManager::UnregisterUnit(scout);
    const auto missing = FindFirstStateDifference(withScout, manager->GetStateDump());
    ASSERT_TRUE(missing.has_value());
    EXPECT_NE(missing->find("only in the first dump"), std::string::npos) << *missing;
}

TEST_F(StateHashTest, HashOnlyAndDumpingWalksFoldTheSameWords) {
    // The dump's text is built out of line; the words mixed must not depend on whether it is.
    StateDump dump;
    StateVisitor hashOnly, dumping(&dump);
    for (StateVisitor* v : {&hashOnly, &dumping}) {
        for (LogicUnit* unit : {static_cast<LogicUnit*>(hero), static_cast<LogicUnit*>(tower)}) {
            v->BeginUnit(static_cast<std::uint16_t>(unit->id), unit->node().name());
            unit->VisitSimulatedState(*v);
        }
    }
    EXPECT_FALSE(dump.empty());
    EXPECT_EQ(hashOnly.hash(), dumping.hash());
}

// An object that refers to a unit, a unit of another class, a component that is no unit, or none.
struct RefHolder {
    engine::Ref<engine::Component> ref;
    void VisitFields(engine::FieldVisitor& v) { v.Field("ref", ref); }
};

TEST_F(StateHashTest, ReferencesCountByUnitIdAcrossClasses) {
    struct Case {
        const char* what;
        engine::Component* target;
        std::string text;
    };
    // A reference to a component that is no unit reads "unit 0", which keeps it apart from an
    // empty one, "none". The hero comes up again after other classes, to catch a lookup that
    // answers for the wrong class.
    const Case cases[] = {
        {"a unit", hero, "unit " + std::to_string(hero->id)},
        {"a unit of another class", tower, "unit " + std::to_string(tower->id)},
        {"a component that is no unit", hero->logicTransform.get(), "unit 0"},
        {"the first class again", hero, "unit " + std::to_string(hero->id)},
        {"none", nullptr, "none"},
    };
    // Twice: the first pass meets each class for the first time, the second finds it known.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_TRUE(c.target != nullptr || c.text == "none");
            RefHolder holder{engine::Ref<engine::Component>(c.target)};
            StateDump dump;
            StateVisitor v(&dump);
            v.Field("holder", holder);
            ASSERT_EQ(dump.size(), 1u);
            EXPECT_EQ(dump[0].value, c.text);
        }
    }
}

}  // namespace
