/*
 * Sends injuries and hit tests through the interaction manager and checks the order, size and side
 * effects of what comes out. Applying a task to an actor queues it, and the queue is drained
 * during the tick or by a direct late update; buildings are struck at once. The fixture shares one
 * attacker, one victim and one task, so tests overwrite task fields and reset unit state between
 * cases.
 */
#include "units/interaction_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/logic_time.h"
#include "physics/combat/hit_test_action.h"
#include "physics/combat/query_shape_data.h"
#include "units/building.h"
#include "units/injury_task.h"
#include "units/support/unit_scene.h"

namespace {

using unittest::UnitScene;

// Wraps a plain value as the constant source that the task fields expect.
template <class T>
ValuePtr<T> Const(T value) {
    return std::make_shared<typename Struct<T>::Const>(value);
}

class InjuryTest : public UnitScene {
protected:
    // The victim stands 3 units in front of the attacker, a distance that the hit test and the
    // push test rely on. One tick passes before a test acts.
    void SetUp() override {
        attacker = units.SpawnFighter("Attacker", LogicUnitTeam::Team1, {0.0f, 0.0f, 0.0f});
        victim = units.SpawnFighter("Victim", LogicUnitTeam::Team2, {0.0f, 0.0f, 3.0f});
        Tick();
        task = std::make_shared<InjuryTask>();
        // Hits cause no freeze unless a test sets another number, so freezing does not disturb the
        // other checks.
        task->freezeFrame = Const<std::int32_t>(0);
    }
    /// Registers the task from the attacker against the victim and runs one tick.
    void Hit(Actor* target = nullptr) {
        task->Apply(attacker, target != nullptr ? target : victim, attacker);
        Tick();
    }
    Actor* attacker = nullptr;
    Actor* victim = nullptr;
    std::shared_ptr<InjuryTask> task;
};

// Base damage is 100. With the attacker at full hit points the loss is 100 × 1.2 × 1.5 = 180, and
// a target already in a hit state adds the third factor: 180 × 1.1 = 198.
TEST_F(InjuryTest, DamageFactorsOfTheSender) {
    struct Case {
        const char* name;
        bool targetInHit;
        std::int32_t expectedLoss;
    };
    for (const Case c : {Case{"full hit points", false, 180}, Case{"target in a hit state", true, 198}}) {
        attacker->m_hp = attacker->m_maxHp = 1000;
        attacker->damageScale = 1.2f;
        attacker->FoolDamageScale = 1.5f;
        attacker->HitDamageScale = 1.1f;
        // Hit points and the hit state are set again for each case, since the previous hit changed
        // the victim and the loss is counted from 1000.
        victim->m_hp = 1000;
        victim->IsHit = c.targetInHit;
        task->damage = Const<std::int32_t>(100);
        Hit();
        EXPECT_EQ(1000 - victim->hp(), c.expectedLoss) << c.name;
    }
}

// The first and third injuries are queued before the tick, and the second is queued by the handler
// while the first is being delivered. It goes to the back of the queue, which gives 1, 3, 2, and a
// single tick empties everything.
TEST_F(InjuryTest, InjuriesQueuedDuringTheDrainRunInTheSameTick) {
    std::vector<std::int32_t> order;
    auto second = std::make_shared<InjuryTask>();
    second->damage = Const<std::int32_t>(2);
    second->freezeFrame = Const<std::int32_t>(0);
    victim->dispatcher().AddEventHandler<Actor_ReceiveDamage>(
        GameEventHandlerWithArgs::From(this, [&](const GameEventArgs& args) {
            const std::int32_t dealt = static_cast<Actor_ReceiveDamage*>(args.message)->damageDelt;
            order.push_back(dealt);
            // Only the first damage queues the follow-up. Without the condition, the arrival of 2
            // would queue it again and the drain would keep feeding itself.
            if (dealt == 1) second->Apply(attacker, victim, attacker);
        }));
    task->damage = Const<std::int32_t>(1);
    auto third = std::make_shared<InjuryTask>();
    third->damage = Const<std::int32_t>(3);
    third->freezeFrame = Const<std::int32_t>(0);
    task->Apply(attacker, victim, attacker);
    third->Apply(attacker, victim, attacker);
    // The second injury does not count yet, because its handler has not run.
    EXPECT_EQ(units.interaction->pendingInjuries(), 2u);
    Tick();
    EXPECT_EQ(order, (std::vector<std::int32_t>{1, 3, 2}));
    EXPECT_EQ(units.interaction->pendingInjuries(), 0u);
}

/// An instant task that calls `run` with the table.
class CallTask : public ActionPlayer::SingletonInstantTask {
public:
    explicit CallTask(std::function<void(IVariableTable*)> run) : m_run(std::move(run)) {}
    void Do(IVariableTable* table) override { m_run(table); }

private:
    std::function<void(IVariableTable*)> m_run;
};

// The journal records the order across two queues. The injury of 1 is queued before the tick and
// the hit test is queued during it, yet the hit test runs first; its own injury of 2 then lines up
// behind the 1.
TEST_F(InjuryTest, QueuedHitTestsRunBeforeTheInjuriesOfTheTick) {
    std::vector<std::string> journal;
    victim->dispatcher().AddEventHandler<Actor_ReceiveDamage>(
        GameEventHandlerWithArgs::From(this, [&](const GameEventArgs& args) {
            journal.push_back("damage " +
                              std::to_string(static_cast<Actor_ReceiveDamage*>(args.message)->damageDelt));
        }));
    // A unit collider's category: 1 << (8 + 8 × team + unit type), which hit tests query.
    victim->GPCollider->SetCategoryBits(
        1 << (8 + 8 * static_cast<int>(LogicUnitTeam::Team2) + static_cast<int>(LogicUnitType::Actor)));
    // The attacker's graph: one instant hit test whose per-target task injures what it hits.
    auto byHitTest = std::make_shared<InjuryTask>();
    byHitTest->damage = Const<std::int32_t>(2);
    byHitTest->freezeFrame = Const<std::int32_t>(0);
    auto action = std::make_unique<HitTestActionData>();
    action->actionData.actionName = "hit";
    action->actionData.start = 0;
    action->actionData.end = 1;
    action->update = false;
    // A radius of 4 exceeds the 3 units between the fighters. The shape is rebuilt after its sizes
    // are set and before it is copied into the action.
    QueryShapeData circle(GPQueryShapeType::Circle);
    circle.radius = Const(4.0f);
    circle.height = Const(4.0f);
    circle.Rebuild();
    action->hitTest->shapes = {circle};
    action->hitTest->blockByObstacle = Const(false);
    action->hitTest->hitInterval = Const<std::int32_t>(1);
    // The list task writes the journal entry, while the per-target task below does the injuring.
    action->listTask = std::make_shared<CallTask>([&](IVariableTable*) { journal.push_back("hit test"); });
    // The hit target is read when the task runs, not when it is built, because it is known only
    // during the hit test. The injury task is captured by reference and has to live until the tick
    // is over.
    action->task = std::make_shared<CallTask>(
        [&](IVariableTable*) { byHitTest->Apply(attacker, HitTestAction::hitTarget.get(), attacker); });
    std::vector<unittest::UnitWorld::StateSpec> states;
    states.push_back({"S", 30, true, {}});
    states.back().actions.push_back(std::move(action));
    ActionPlayer::StateMachineData* machine = unittest::UnitWorld::Machine(std::move(states));
    unittest::UnitWorld::Play(*attacker, *machine);

    // Queued first, applied after the hit test that the attacker's update queues in the same tick.
    task->damage = Const<std::int32_t>(1);
    task->Apply(attacker, victim, attacker);
    Tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"hit test", "damage 1", "damage 2"}));
    EXPECT_EQ(units.interaction->pendingHitTests(), 0u);
    EXPECT_EQ(units.interaction->pendingInjuries(), 0u);
}

// The attacker freezes in all four cases. A non-reaction injury freezes a standing target but
// leaves a juggled or super balanced one moving.
TEST_F(InjuryTest, FreezeFramesOfTargetAndAttacker) {
    struct Case {
        const char* name;
        InjuryType type;
        bool juggled, superBalanced;
        bool targetFrozen;
    };
    const Case cases[] = {
        {"standing reaction", InjuryType::Stand, false, false, true},
        {"non reaction standing", InjuryType::NonReaction, false, false, true},
        {"non reaction juggled", InjuryType::NonReaction, true, false, false},
        {"non reaction super balanced", InjuryType::NonReaction, false, true, false},
    };
    for (const Case& c : cases) {
        // Both marks are cleared first, so a value left by the previous case cannot pass for a new
        // freeze.
        victim->m_freezeFrame = attacker->m_freezeFrame = -1;
        victim->IsJuggleBody = c.juggled;
        victim->IsSuperBalanced = c.superBalanced;
        task->freezeFrame = Const<std::int32_t>(3);
        task->injuryType = Const<InjuryType>(c.type);
        // The frame is read before the hit because the tick moves time on. The mark is an absolute
        // frame: 3 freeze frames applied at frame 10 give 13.
        const std::int32_t frame = LogicTime::logicFrame();
        Hit();
        EXPECT_EQ(victim->m_freezeFrame == frame + 3, c.targetFrozen) << c.name;
        EXPECT_EQ(attacker->m_freezeFrame, frame + 3) << c.name;  // freezeSelf -1: the same
    }
}

// The first hit still costs its 10 hit points, so super balance holds off the stun but not the
// damage. The same task then stuns once its break flag is set.
TEST_F(InjuryTest, SuperBalancedTargetIsStunnedOnlyWhenTheInjuryBreaksIt) {
    victim->IsSuperBalanced = true;
    task->stunTime = Const<float>(2.0f);
    task->damage = Const<std::int32_t>(10);
    Hit();
    EXPECT_FALSE(victim->IsStun());
    EXPECT_EQ(victim->hp(), 990);
    task->breakSpuerBody = Const<bool>(true);
    Hit();
    EXPECT_TRUE(victim->IsStun());
}

// At distance 3 between radii 1 and 5 the target is halfway: (3 - 1) / (5 - 1) = 0.5. Both
// expected factors fit a fall to a tenth at the outer radius: 1 - 0.9 × 0.5 = 0.55, and with the
// squared fall-off 1 - 0.9 × 0.25 = 0.775.
TEST_F(InjuryTest, RadicalPushFallsOffBetweenTheRadii) {
    struct Case {
        bool squared;
        float factor;
    };
    for (const Case c : {Case{false, 0.55f}, Case{true, 0.775f}}) {
        task->pushType = InjuryPushType::Radical;
        task->pushForce = Const<engine::Vector3>({0.0f, 0.0f, 10.0f});
        task->radicalPushForceCenter = Const<engine::Vector3>({0.0f, 0.0f, 0.0f});
        task->radicalInnerRadius = Const<float>(1.0f);
        task->radicalOuterRadius = Const<float>(5.0f);
        task->fallOffSquared = Const<bool>(c.squared);
        victim->IsHit = true;  // keeps the horizontal push
        victim->GPBody->SetPosition({0.0f, 0.0f, 3.0f}, true);
        attacker->GPBody->SetPosition({0.0f, 0.0f, 0.0f}, true);
        task->Apply(attacker, victim, attacker);
        // The queue is drained directly instead of by a full tick, so the push is read before
        // anything else in a tick can act on it.
        units.interaction->LogicLateUpdate();
        const float expected = 10.0f * c.factor;
        // The field holds the square of the force: 10 × 0.55 = 5.5 is stored as 30.25.
        EXPECT_NEAR(victim->m_pushForceSQ.z, expected * expected, 1e-2f) << c.squared;
        // The push is cleared so the second case does not start from the first one's force.
        victim->m_pushForceSQ = {0.0f, 0.0f, 0.0f};
    }
}

// Notes each damage it receives and does not call the base, so the building's hit points stay as
// they are and only the passed number is tested.
template <class Base>
class RecordingBuilding : public Base {
public:
    std::vector<std::int32_t> damages;
    std::int32_t ReceiveDamage(std::int32_t damage, LogicUnit*, float) override {
        damages.push_back(damage);
        return damage;
    }
};

// No tick runs in this test, so the damages can only have arrived during the calls. The tower gets
// the 40 of the ordinary damage, while the wall ignores it and takes just the separate wall damage
// of 7.
TEST_F(InjuryTest, BuildingsTakeDamageAtOnceAndWallsOnlyTheirOwn) {
    engine::Node* node = engine::Node::CreateIn(*units.scene, "Tower");
    auto* tower = node->AddComponent<RecordingBuilding<Building>>();
    auto* wall = node->AddComponent<RecordingBuilding<BreakableWall>>();
    task->damage = Const<std::int32_t>(40);
    task->Apply(attacker, tower, attacker);
    task->Apply(attacker, wall, attacker);  // default wall damage 0: none
    task->damageToBreakableWall = Const<std::int32_t>(7);
    task->Apply(attacker, wall, attacker);
    EXPECT_EQ(tower->damages, std::vector<std::int32_t>{40});
    EXPECT_EQ(wall->damages, std::vector<std::int32_t>{7});
    EXPECT_EQ(units.interaction->pendingInjuries(), 0u);
}

}  // namespace
