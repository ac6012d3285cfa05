// A unit destroyed at once by a handler of its own collision event, inside the physics step that
// reports the contact: the rest of the step leaves it alone (its collider, its body and the other
// side's delivery), and the battle goes on. Run under the sanitizer build.
#include <gtest/gtest.h>

#include <string>

#include "core/logic_pool.h"
#include "engine/ref.h"
#include "units/support/combat_scene.h"
#include "units/unit_events.h"

namespace {

using combattest::CombatScene;

enum class Victim { FirstHero, SecondHero, Bullet };

struct ContactDestroyCase {
    const char* name;
    Victim victim;
};

class DestroyedByItsOwnContact : public CombatScene,
                                 public ::testing::WithParamInterface<ContactDestroyCase> {
protected:
    /// The handler of `unit` for the enter event E destroys the unit's node at once.
    template <class E>
    void DestroyOnEnter(LogicUnit* unit) {
        unit->dispatcher().AddEventHandler<E>(GameEventHandler::From(unit, [this, unit] {
            ++handled;
            engine::Object::DestroyImmediate(&unit->node());
        }));
    }
    int handled = 0;
};

TEST_P(DestroyedByItsOwnContact, TheStepAndTheBattleGoOnWithoutIt) {
    const Victim victim = GetParam().victim;
    // Two heroes of either team that touch from their first step; a bullet fired into the second.
    Actor* first = units.SpawnFighter("First", LogicUnitTeam::Team1, {0.0f, 0.0f, 0.0f});
    Actor* second = units.SpawnFighter("Second", LogicUnitTeam::Team2, {0.0f, 0.0f, 0.8f});
    const engine::Ref<Actor> firstAlive(first), secondAlive(second);
    engine::Ref<LogicUnit> gone;
    if (victim == Victim::Bullet) {
        Tick(3);
        SimpleBullet* bullet = Fire(*first, {0.0f, 0.0f, 0.4f}, 0.0f);
        ASSERT_NE(bullet, nullptr);
        gone = engine::Ref<LogicUnit>(bullet);
        DestroyOnEnter<Unit_CollisionActorEnter>(bullet);
    } else {
        Actor* self = victim == Victim::FirstHero ? first : second;
        gone = engine::Ref<LogicUnit>(self);
        DestroyOnEnter<Unit_CollisionActorEnter>(self);
    }
    for (int i = 0; i < 30 && gone; ++i) Tick();
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(gone);
    Tick(10);
    // Only the victim went; the heroes that stay keep their hit points unless a bullet struck.
    EXPECT_EQ(static_cast<bool>(firstAlive), victim != Victim::FirstHero);
    EXPECT_EQ(static_cast<bool>(secondAlive), victim != Victim::SecondHero);
    if (victim != Victim::FirstHero) {
        EXPECT_EQ(firstAlive->hp(), firstAlive->maxHp());
    }
}

INSTANTIATE_TEST_SUITE_P(Units, DestroyedByItsOwnContact,
                         ::testing::Values(ContactDestroyCase{"FirstHero", Victim::FirstHero},
                                           ContactDestroyCase{"SecondHero", Victim::SecondHero},
                                           ContactDestroyCase{"Bullet", Victim::Bullet}),
                         [](const ::testing::TestParamInfo<ContactDestroyCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
