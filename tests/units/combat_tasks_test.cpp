/*
 * Checks combat tasks that aim at enemies, advance cooldown and combo timers, and throw a unit
 * along an arc. Tests bind a task's fields to constants, cells or fields of an actor, call Do and
 * read the results from the cells or the unit. The timer tasks take their step from the current
 * logic delta, so those tests tick once before Do. Spawned units also get a tick before they are
 * aimed at or moved.
 */
#include "units/combat_tasks.h"

#include <gtest/gtest.h>

#include <cmath>
#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "math/angles.h"
#include "math/game_math.h"
#include "units/support/combat_scene.h"
#include "variables/variable_catalog.h"
#include "variables/variable_index.h"

namespace {

// Searches the exported variables of the Actor table and creates a variable of the class listed
// for the name. An unknown name gives null, so callers check the binding before use. The variable
// is not tied to one actor: the table passed to Do decides whose field is read.
std::shared_ptr<Variable<>> ActorField(const std::string& name) {
    for (const auto& row : variables::ExportedVariables())
        if (std::string("Actor") == row.tableType && name == row.name)
            return VariableCatalog::Instance().Create(row.className);
    return nullptr;
}

using combattest::CombatScene;
using combattest::Const;
using combattest::MakeCell;

class LockAngleTest : public CombatScene {
protected:
    void SetUp() override {
        sender = units.SpawnFighter("Sender", LogicUnitTeam::Team1, {0.0f, 0.0f, 0.0f});
        task.sender = Class<LogicUnit*>::Ref(MakeCell<LogicUnit*>(sender));
        task.inputAngle = Const(0.0f);
        task.lockAngle = Const(30.0f);
        task.saveAngle = Struct<float>::Ref(angle);
        task.saveTarget = Class<LogicUnit*>::Ref(target);
    }
    /// An enemy at `heading` degrees, `distance` metres from the sender.
    Actor* EnemyAt(const std::string& name, float heading, float distance = 2.0f) {
        // Heading 0 points along +z and 90 along +x, so x takes the sine and z the cosine. For 30
        // degrees and 2 metres that is about (1, 0, 1.73).
        const float h = heading * GameAngles::kDeg2Rad;
        Actor* actor = units.SpawnFighter(name, LogicUnitTeam::Team2,
                                          {distance * GameMath::Sin(h), 0.0f, distance * GameMath::Cos(h)});
        actor->visibleToEnemy = true;
        return actor;
    }
    Actor* sender = nullptr;
    LockAngleTask task;
    // The start value differs from the angles the tests expect, so a task that writes nothing is
    // noticed.
    std::shared_ptr<combattest::Cell<float>> angle = MakeCell(-1.0f);
    std::shared_ptr<combattest::Cell<LogicUnit*>> target = MakeCell<LogicUnit*>(nullptr);
};

TEST_F(LockAngleTest, PicksTheNearestHeadingInsideTheCone) {
    // Far enough apart that the bodies never push each other.
    task.lockDistance = Const(9.0f);
    EnemyAt("At25", 25.0f, 3.0f);
    // At20 is twice as far away as At25 but closer to the input heading of 0, so it wins: the
    // angle decides, not the distance. The limit of 30 counts from the input heading to one side,
    // which leaves out only the enemy at 40.
    Actor* at20 = EnemyAt("At20", 20.0f, 6.0f);
    EnemyAt("Outside", 40.0f, 8.0f);
    Tick();
    task.Do(sender);
    EXPECT_EQ(target->value, at20);
    EXPECT_NEAR(angle->value, 20.0f, 1e-3f);
}

TEST_F(LockAngleTest, TiesGoToTheLaterActorAndHiddenOrFarOnesAreSkipped) {
    task.lockDistance = Const(7.0f);
    EnemyAt("First", 10.0f, 2.0f);
    Actor* second = EnemyAt("Second", 10.0f, 5.0f);
    Actor* hidden = EnemyAt("Hidden", -60.0f, 3.0f);
    // Dead ahead it would win by angle, but 7.5 lies beyond the lock distance of 7.
    EnemyAt("Far", 0.0f, 7.5f);
    Tick();
    hidden->visibleToEnemy = false;
    hidden->LogicTransform()->set_position({0.0f, 0.0f, 4.0f});  // dead ahead, but hidden
    task.Do(sender);
    // First and Second both stand at 10 degrees, and Second is farther away, so the shorter
    // distance does not break the tie.
    EXPECT_EQ(target->value, second);
}

TEST_F(LockAngleTest, NoCandidateKeepsTheInputAngle) {
    Actor* lying = EnemyAt("Lying", 5.0f);
    Tick();
    // The only enemy in the cone is a lying body. With it skipped, the input angle of 12 is passed
    // through unchanged.
    lying->IsLyingBody = true;
    task.inputAngle = Const(12.0f);
    task.Do(sender);
    EXPECT_EQ(target->value, nullptr);
    EXPECT_EQ(angle->value, 12.0f);
}

class CombatUpdaterTest : public CombatScene {};

TEST_F(CombatUpdaterTest, CooldownAddsOneSixtiethPerTickAtTwoSeconds) {
    struct Case {
        const char* name;
        float value, duration;
        bool paused;
        float expected;
    };
    // The step is the delta divided by the duration, (1/30) / 2 = 1/60. From 0.995 this would
    // reach about 1.012 and is cut to the maximum of 1. A paused value does not grow but is still
    // clamped, 1.5 to 1, and a duration of 0 goes straight to the maximum.
    const Case cases[] = {{"runs", 0.5f, 2.0f, false, 0.5f + 1.0f / 60.0f},
                          {"stops at max", 0.995f, 2.0f, false, 1.0f},
                          {"paused only clamps", 1.5f, 2.0f, true, 1.0f},
                          {"zero duration fills at once", 0.1f, 0.0f, false, 1.0f}};
    Tick();  // a logic delta of 1/30
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkillCDUpdaterTask task;
        auto value = MakeCell(c.value);
        task.cdValue = Struct<float>::Ref(value);
        task.cdMax = Struct<float>::Ref(MakeCell(1.0f));
        task.duration = Struct<float>::Ref(MakeCell(c.duration));
        task.pause = Struct<bool>::Ref(MakeCell(c.paused));
        task.Do(nullptr);
        EXPECT_FLOAT_EQ(value->value, c.expected);
    }
}

TEST_F(CombatUpdaterTest, CooldownOverTableFieldsUpdatesAsOverCellsForEveryClassAndBinding) {
    // The task keeps where the members of the last table class lie; two classes in turn, a
    // reference bound to another field, and each branch must give what the same values in cells give.
    Actor* fighter = units.SpawnFighter("Fighter", LogicUnitTeam::Team1, {0.0f, 0.0f, 0.0f});
    Actor* player = units.SpawnFighter("Player", LogicUnitTeam::Team2, {4.0f, 0.0f, 0.0f}, "PlayerFighter");
    Tick();
    SkillCDUpdaterTask task;
    // The Actor fields serve as plain storage here; what matters is that their types fit the
    // bindings.
    task.pause = Struct<bool>::Ref(ActorField("IsHit"));
    task.cdValue = Struct<float>::Ref(ActorField("JuggleAnimeSpeed"));
    task.cdMax = Struct<float>::Ref(ActorField("JuggleAngle"));
    task.duration = Struct<float>::Ref(ActorField("LethalProtectionCDDuration"));
    ASSERT_NE(task.pause.variable(), nullptr);
    ASSERT_NE(task.cdValue.variable(), nullptr);
    ASSERT_NE(task.cdMax.variable(), nullptr);
    ASSERT_NE(task.duration.variable(), nullptr);
    struct Step {
        const char* what;
        Actor* table;
        float value, max, duration;
        bool paused;
    };
    // The order matters: the table class changes between steps, so a member position kept from one
    // class must not be used for the other. The last two steps repeat the change of class after
    // cdValue has moved to another field.
    const Step steps[] = {
        {"runs", fighter, 0.25f, 1.0f, 2.0f, false},
        {"runs again", fighter, 0.5f, 1.0f, 3.0f, false},
        {"another class", player, 0.1f, 1.0f, 0.5f, false},
        {"back", fighter, 0.99f, 1.0f, 2.0f, false},
        {"paused", player, 1.5f, 1.0f, 2.0f, true},
        {"zero duration", fighter, 0.2f, 0.75f, 0.0f, false},
        {"rebound", fighter, 0.3f, 1.0f, 2.0f, false},
        {"rebound, other class", player, 0.6f, 1.0f, 1.0f, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The binding changes once, at the exact name. The prefix test below also covers the step
        // after it, which runs with the same new binding.
        if (std::string(step.what) == "rebound")
            task.cdValue = Struct<float>::Ref(ActorField("LethalProtectionCDValue"));
        float& value = std::string(step.what).rfind("rebound", 0) == 0 ? step.table->LethalProtectionCDValue
                                                                       : step.table->JuggleAnimeSpeed;
        const float untouched = -7.0f;
        // The marker goes in before `value` is set, because until the rebinding both are the same
        // field and the marker would overwrite the input.
        step.table->JuggleAnimeSpeed = untouched;
        value = step.value;
        step.table->JuggleAngle = step.max;
        step.table->LethalProtectionCDDuration = step.duration;
        step.table->IsHit = step.paused;
        SkillCDUpdaterTask cells;
        auto expected = MakeCell(step.value);
        cells.cdValue = Struct<float>::Ref(expected);
        cells.cdMax = Struct<float>::Ref(MakeCell(step.max));
        cells.duration = Struct<float>::Ref(MakeCell(step.duration));
        cells.pause = Struct<bool>::Ref(MakeCell(step.paused));
        cells.Do(nullptr);
        task.Do(step.table);
        // Compared without a tolerance, so the table path has to give exactly the float that the
        // cells give.
        EXPECT_EQ(value, expected->value);
        // After the rebinding the former field must still hold -7, which shows that nothing was
        // written to its old place.
        if (&value != &step.table->JuggleAnimeSpeed) {
            EXPECT_EQ(step.table->JuggleAnimeSpeed, untouched);
        }
    }
}

TEST_F(CombatUpdaterTest, ComboChargeRunsOutOrEndsOnAHit) {
    struct Case {
        const char* name;
        float charge;
        bool hit;
        float expectedCharge;
        std::int32_t expectedIndex;
    };
    // One tick takes 1/30, about 0.033. A charge of 0.02 runs out and resets the index to 0, while
    // 1.0 falls to about 0.967 and keeps index 2. A hit ends a running charge at once, but at
    // charge 0 there is nothing to end and the index stays.
    const Case cases[] = {{"expires", 0.02f, false, 0.0f, 0},
                          {"runs", 1.0f, false, 1.0f - 1.0f / 30.0f, 2},
                          {"hit", 1.0f, true, 0.0f, 0},
                          {"idle", 0.0f, true, 0.0f, 2}};
    Tick();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComboStateUpdateTask task;
        auto charge = MakeCell(c.charge);
        auto index = MakeCell<std::int32_t>(2);
        task.comboCharge = Struct<float>::Ref(charge);
        task.attackIndex = Struct<std::int32_t>::Ref(index);
        task.isHit = Struct<bool>::Ref(MakeCell(c.hit));
        task.Do(nullptr);
        EXPECT_FLOAT_EQ(charge->value, c.expectedCharge);
        EXPECT_EQ(index->value, c.expectedIndex);
    }
}

TEST_F(CombatUpdaterTest, ProjectileMoveSolvesTheBallisticSpeed) {
    Actor* unit = units.SpawnFighter("Thrown", LogicUnitTeam::Team1, {0.0f, 0.0f, 0.0f});
    Tick();
    ProjectileMoveTask task;
    task.destination = Const(engine::Vector3{4.0f, 0.0f, 2.0f});
    task.duration = Const(2.0f);
    task.Do(unit);
    const engine::Vector3 v = unit->GPBody->linearVelocity();
    // The horizontal speed is distance over time: 4 / 2 = 2 along x and 2 / 2 = 1 along z.
    EXPECT_FLOAT_EQ(v.x, 2.0f);
    EXPECT_FLOAT_EQ(v.z, 1.0f);
    EXPECT_FLOAT_EQ(v.y, ProjectileMoveTask::SolveSpeedY(0.0f, 0.0f, 2.0f, unit->GPBody->gravity()));
    // Between equal heights the climb has to cancel the fall: v × 2 + (-10) × 2² / 2 = 0 gives v =
    // 10.
    EXPECT_FLOAT_EQ(ProjectileMoveTask::SolveSpeedY(0.0f, 0.0f, 2.0f, -10.0f), 10.0f);
    // Any damping would slow the body in flight and let it come down short of the destination.
    EXPECT_EQ(unit->GPBody->linearDamping(), 0.0f);
}

TEST_F(CombatUpdaterTest, ProjectileWithNoFlightTimeLandsAtOnce) {
    Actor* unit = units.SpawnFighter("Thrown", LogicUnitTeam::Team1, {0.0f, 0.0f, 0.0f});
    Tick();
    ProjectileMoveTask task;
    task.destination = Const(engine::Vector3{3.0f, 0.0f, 1.0f});
    // Dividing the distance by this duration would give an infinite speed, so the unit is put at
    // the destination directly and its velocity stays finite.
    task.duration = Const(0.0f);
    task.Do(unit);
    const engine::Vector3 p = unit->GPBody->position();
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.z, 1.0f);
    const engine::Vector3 v = unit->GPBody->linearVelocity();
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
}

TEST_F(CombatUpdaterTest, ProjectileMoveNeedsAUnit) {
    ProjectileMoveTask task;
    task.destination = Const(engine::Vector3{1.0f, 0.0f, 0.0f});
    task.duration = Const(1.0f);
    // Without a unit to move, the task leaves a message of type Log and returns.
    task.Do(nullptr);
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Var Table is Not Logic Unit"));
}

}  // namespace
