/*
 * Runs the heal, damage, blindness and buff tasks against live fighters, and checks how amounts
 * are spread over time and whom each task acts on. Timed effects are started from inside an update
 * pass and then observed tick by tick, so the fixture has a helper that carries a call into the
 * next tick. Other calls go straight to the task, either through its static Apply with explicit
 * units or through Do, which finds the units from a variable table.
 */
#include "units/interaction_tasks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/logic_behaviour.h"
#include "core/logic_time.h"
#include "engine/node.h"
#include "units/buff.h"
#include "units/buff_manager.h"
#include "units/building.h"
#include "units/support/unit_scene.h"

namespace {

using unittest::UnitScene;

// Answers with the same unit whatever table it is asked with, so a test can choose a task's target
// directly.
class FixedUnit final : public Variable<LogicUnit*> {
public:
    explicit FixedUnit(LogicUnit* unit) : m_unit(unit) {}
    LogicUnit* GetValue(IVariableTable*) const override { return m_unit.get(); }
    std::string variableName() const override { return "fixedUnit"; }
    std::type_index variableTableType() const override { return typeid(IVariableTable); }

private:
    engine::Ref<LogicUnit> m_unit;
};

Class<LogicUnit*>::Ref RefTo(LogicUnit* unit) {
    return Class<LogicUnit*>::Ref(std::make_shared<FixedUnit>(unit));
}

template <class T>
ValuePtr<T> Const(T value) {
    return std::make_shared<typename Struct<T>::Const>(value);
}

// A step is a third of a second. 100 over 3 s at 30 frames is a step of 10 frames and 90 / 10 = 9
// steps; 100 / 9 rounds down to 11, and the last step takes the rest, 100 - 8 × 11 = 12.
TEST(OverTimeSchedule, StepsAddUpToTheAmount) {
    struct Case {
        const char* label;
        std::int32_t amount;
        float duration;
        std::int32_t rate;
        OverTimeSchedule expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In the last case the rate is raised to 3, so a step is 1 frame and 1 s holds 3 of them: 7 /
    // 3 gives 2, then 7 - 4 = 3. Too short a duration, such as 0.1 s or 3 frames, would hold no
    // full step and is raised to one.
    const Case cases[] = {
        {"100 over 3 s at 30: 8 parts of 11 and 12", 100, 3.0f, 30, {10, 9, 11, 12}},
        {"at 60 a step is 20 frames", 100, 3.0f, 60, {20, 9, 11, 12}},
        {"an even split", 90, 1.0f, 30, {10, 3, 30, 30}},
        {"shorter than a step: once, the whole amount", 100, 0.1f, 30, {10, 1, 100, 100}},
        {"a duration that is not a number: once", 100, nan, 30, {10, 1, 100, 100}},
        {"a rate below 3 counts as 3", 7, 1.0f, 1, {1, 3, 2, 3}},
    };
    for (const Case& c : cases) {
        const OverTimeSchedule s = OverTimeSchedule::Of(c.amount, c.duration, c.rate);
        EXPECT_EQ(s.stepLength, c.expected.stepLength) << c.label;
        EXPECT_EQ(s.stepCount, c.expected.stepCount) << c.label;
        EXPECT_EQ(s.part, c.expected.part) << c.label;
        EXPECT_EQ(s.lastPart, c.expected.lastPart) << c.label;
        // Whatever the rounding, the parts must sum to the exact amount.
        EXPECT_EQ(s.part * (s.stepCount - 1) + s.lastPart, c.amount) << c.label;
    }
}

/// Runs a call in its next update pass, as the tasks run from an action: inside the tick.
class UpdateCall : public LogicBehaviour {
public:
    std::function<void()> once;
    void LogicUpdate() override {
        if (!once) return;
        // The call is moved out and the member cleared before it runs, so it happens once and may
        // itself store another call. A moved-from function has no guaranteed state, which is why
        // it is set to null explicitly.
        const std::function<void()> call = std::move(once);
        once = nullptr;
        call();
    }
};

class InteractionTasksTest : public UnitScene {
protected:
    // The caller is woken and given a tick here, so it is already being updated when a test hands
    // it work.
    void SetUp() override {
        healer = units.SpawnFighter("Healer", LogicUnitTeam::Team1, {0.0f, 0.0f, 0.0f});
        patient = units.SpawnFighter("Patient", LogicUnitTeam::Team1, {0.0f, 0.0f, 3.0f});
        caller = engine::Node::CreateIn(*units.scene, "Caller")->AddComponent<UpdateCall>();
        LogicBehaviour::LogicWakeup(caller);
        Tick();
    }
    /// Makes the call inside one tick.
    void InTick(std::function<void()> call) {
        caller->once = std::move(call);
        Tick();
    }
    /// The ticks (0: the one of the call) in which the patient's hit points changed, and by how much.
    std::vector<std::pair<int, std::int32_t>> Changes(std::function<void()> call, int ticks) {
        // Compares hit points after each tick with those of the tick before. Changes within one
        // tick merge into one entry, and ticks without a change leave none.
        std::vector<std::pair<int, std::int32_t>> changes;
        std::int32_t last = patient->hp();
        caller->once = std::move(call);
        for (int i = 0; i < ticks; ++i) {
            Tick();
            if (patient->hp() != last) changes.emplace_back(i, patient->hp() - last);
            last = patient->hp();
        }
        return changes;
    }
    UpdateCall* caller = nullptr;
    Actor* healer = nullptr;
    Actor* patient = nullptr;
};

// The first part lands in the tick of the call, then one follows every 10 ticks: 11 at ticks 0 to
// 70 and 12 at tick 80. Running 100 ticks also shows that nothing comes after the last part.
TEST_F(InteractionTasksTest, HealOverTimeStartsAtOnceAndEndsWithTheRemainder) {
    // Starting well below the maximum leaves room for the full 100.
    patient->m_hp = 500;
    const auto changes = Changes([&] { HealTask::Apply(patient, healer, 100, 3.0f); }, 100);
    std::vector<std::pair<int, std::int32_t>> expected;
    for (int i = 0; i < 8; ++i) expected.emplace_back(i * 10, 11);
    expected.emplace_back(80, 12);
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(patient->hp(), 600);
}

TEST_F(InteractionTasksTest, AShortDurationStillHealsOnce) {
    patient->m_hp = 500;
    const auto changes = Changes([&] { HealTask::Apply(patient, healer, 100, 0.1f); }, 20);
    EXPECT_EQ(changes, (std::vector<std::pair<int, std::int32_t>>{{0, 100}}));
}

TEST_F(InteractionTasksTest, HealsAtFullHitPointsOrOnTheDeadDoNothing) {
    int heals = 0;
    // Heal events are counted because hit points that are already full would look the same whether
    // or not a heal was applied.
    patient->dispatcher().AddEventHandler<Actor_ReceiveHeal>(
        GameEventHandlerWithArgs::From(this, [&heals](const GameEventArgs&) { ++heals; }));
    HealTask::Apply(patient, healer, 100, 0.0f);
    HealTask::Apply(patient, healer, 100, 3.0f);
    Tick(40);
    EXPECT_EQ(heals, 0) << "at full hit points, with or without a duration";
    patient->m_hp = 0;
    HealTask::Apply(patient, healer, 100, 0.0f);
    EXPECT_EQ(patient->hp(), 0);
}

// The tick of the call and the 10 after it bring two parts of 11, so 500 becomes 522. The next 80
// ticks span the rest of the schedule, which must not revive the patient.
TEST_F(InteractionTasksTest, HealOverTimeStopsWhenTheTargetDiesOrGoes) {
    patient->m_hp = 500;
    InTick([&] { HealTask::Apply(patient, healer, 100, 3.0f); });
    Tick(10);
    ASSERT_EQ(patient->hp(), 522);
    patient->m_hp = 0;
    Tick(80);
    EXPECT_EQ(patient->hp(), 0) << "no heal after 0 hit points, not even the last part";

    Actor* other = units.SpawnFighter("Other", LogicUnitTeam::Team1, {3.0f, 0.0f, 0.0f});
    Tick();
    other->m_hp = 10;
    InTick([&] { HealTask::Apply(other, healer, 100, 3.0f); });
    // The target is destroyed after its first part, with most of the schedule still to run.
    engine::Object::DestroyImmediate(&other->node());
    Tick(90);  // the routine finds its target gone (checked under the sanitizer build)
}

// 90 over 1 s is three parts of 30, halved to 15 by the patient's receive scale.
TEST_F(InteractionTasksTest, DamageOverTimeStrikesEachStepAndStopsAtDeath) {
    patient->receiveDamageScale = 0.5f;
    const auto changes = Changes([&] { DOTTask::Apply(patient, healer, healer, 90, 1.0f); }, 30);
    EXPECT_EQ(changes, (std::vector<std::pair<int, std::int32_t>>{{0, -15}, {10, -15}, {20, -15}}))
        << "the receive scale applies; no damage factor of the sender";

    patient->receiveDamageScale = 1.0f;
    patient->m_hp = 50;
    // 300 over 3 s is 33 for each early part. From 50 hit points the first leaves 17, the second
    // takes just those 17, and no later part follows.
    const auto lethal = Changes([&] { DOTTask::Apply(patient, healer, healer, 300, 3.0f); }, 100);
    EXPECT_EQ(lethal, (std::vector<std::pair<int, std::int32_t>>{{0, -33}, {10, -17}}));
    EXPECT_EQ(patient->hp(), 0);
}

// With no duration the damage is dealt during the call. The healer's scale of 2 is not applied, so
// the loss is 40 and not 80, and the patient is marked as struck without being frozen.
TEST_F(InteractionTasksTest, DamageAtOnceIsAStrikeWithoutReaction) {
    healer->damageScale = 2.0f;
    DOTTask::Apply(patient, healer, healer, 40, 0.0f);
    EXPECT_EQ(patient->hp(), 960);
    EXPECT_TRUE(patient->OnStrike);
    EXPECT_EQ(patient->LastDamageSender.get(), healer);
    EXPECT_FALSE(patient->freezingFrame());
}

// The healer is passed as the variable table, and neither task names a sender. No duration is set,
// so both act at once: 500 + 30 = 530, then back to 500.
TEST_F(InteractionTasksTest, TasksFindTheirTargetAndSenderThroughTheTable) {
    patient->m_hp = 500;
    LogicUnit* healedBy = nullptr;
    patient->dispatcher().AddEventHandler<Actor_ReceiveHeal>(
        GameEventHandlerWithArgs::From(this, [&healedBy](const GameEventArgs& args) {
            healedBy = static_cast<Actor_ReceiveHeal*>(args.message)->sender;
        }));
    HealTask heal;
    heal.target = RefTo(patient);
    heal.healPoint = Const<std::int32_t>(30);
    heal.Do(healer);
    EXPECT_EQ(patient->hp(), 530);
    EXPECT_EQ(healedBy, static_cast<LogicUnit*>(healer)) << "the table's root actor heals";

    DOTTask dot;
    dot.target = RefTo(patient);
    dot.damage = Const<std::int32_t>(30);
    dot.Do(healer);
    EXPECT_EQ(patient->hp(), 500);

    Building* tower = engine::Node::CreateIn(*units.scene, "Tower")->AddComponent<Building>();
    tower->m_hp = 100;
    // The same damage task is aimed at a building, which it must leave untouched.
    dot.target = RefTo(tower);
    dot.Do(healer);
    EXPECT_EQ(tower->hp(), 100) << "only actors";
}

TEST_F(InteractionTasksTest, BlindnessLastsWhileTheActionRuns) {
    BlindTask blind;
    blind.target = RefTo(patient);
    // A patient that can see through is not blinded at all. Leaving the action clears the flag in
    // both cases.
    for (const bool seesThrough : {false, true}) {
        patient->CanSeeThrough = seesThrough;
        blind.Enter(healer);
        blind.Do(healer, 0.5f);
        EXPECT_EQ(patient->IsBlind, !seesThrough);
        blind.Exit(healer);
        EXPECT_FALSE(patient->IsBlind);
    }
}

/// A buff asset that notes every application.
class RecordingBuff : public BaseBuffSO {
public:
    struct Call {
        IVariableTable* table;
        LogicUnit* sender;
        LogicUnit* target;
    };
    // Applications are only recorded and no base behaviour runs, so the units handed over can be
    // checked by themselves.
    std::vector<Call> calls;
    void ApplyBuff(IVariableTable* table, LogicUnit* sender, LogicUnit* target) override {
        calls.push_back({table, sender, target});
    }
};

// Makes a constant source for an object pointer, the counterpart of the value helper above.
template <class T>
ValuePtr<T*> SourceOf(T* object) {
    return std::make_shared<typename Class<T*>::Const>(object);
}

// Without a named sender the table's own unit, the healer, sends the buff. Without a target source
// the asset is still applied once, with a null target.
TEST_F(InteractionTasksTest, BuffTaskAppliesTheAssetFromTheSenderToTheTarget) {
    struct Case {
        const char* label;
        bool explicitSender;
        bool withTarget;
    };
    for (const Case& c : {Case{"the table sends", false, true}, Case{"a named sender", true, true},
                          Case{"no target source: none", false, false}}) {
        // A new asset per case starts with an empty call list and without an id from the previous
        // case.
        RecordingBuff buff;
        BuffTask task;
        task.buffSO = SourceOf<BaseBuffSO>(&buff);
        if (c.withTarget) task.targetUnit = SourceOf<LogicUnit>(patient);
        if (c.explicitSender) task.senderUnit = SourceOf<LogicUnit>(patient);
        task.Do(healer);
        ASSERT_EQ(buff.calls.size(), 1u) << c.label;
        EXPECT_NE(buff.id, 0u) << c.label << ": the asset takes its id first";
        EXPECT_EQ(buff.calls[0].table, static_cast<IVariableTable*>(healer)) << c.label;
        EXPECT_EQ(buff.calls[0].sender, c.explicitSender ? static_cast<LogicUnit*>(patient) : healer)
            << c.label;
        EXPECT_EQ(buff.calls[0].target, c.withTarget ? static_cast<LogicUnit*>(patient) : nullptr) << c.label;
    }
}

// With no asset the task does nothing and does not throw. The same task then gets an asset and a
// target that has been destroyed, and the asset is still called.
TEST_F(InteractionTasksTest, BuffTaskWithoutAnAssetOrWithAGoneTargetStartsNothing) {
    BuffTask task;
    task.targetUnit = SourceOf<LogicUnit>(patient);
    EXPECT_NO_THROW(task.Do(healer));

    RecordingBuff buff;
    task.buffSO = SourceOf<BaseBuffSO>(&buff);
    Actor* gone = units.SpawnFighter("Gone", LogicUnitTeam::Team2, {5.0f, 0.0f, 0.0f});
    // The source is made while the target exists and read after it is destroyed, so the task has
    // to notice the loss when it runs.
    task.targetUnit = SourceOf<LogicUnit>(gone);
    engine::Object::DestroyImmediate(&gone->node());
    task.Do(healer);
    ASSERT_EQ(buff.calls.size(), 1u);
    EXPECT_EQ(buff.calls[0].target, nullptr) << "a destroyed target reaches the asset as none";
}

TEST_F(InteractionTasksTest, BuffTaskStartsACommonBuffOnTheTargetsBuffManager) {
    auto* buffs = engine::Node::CreateIn(*units.scene, "Buffs")->AddComponent<ActorBuffManager>();
    // The manager is woken and ticked before the first buff is sent, so it is running when the
    // task looks for somewhere to start it.
    LogicBehaviour::LogicWakeup(buffs);
    Tick();
    CommonBuffSO haste;
    haste.buffDuration = Const<float>(2.0f);
    BuffTask task;
    task.buffSO = SourceOf<BaseBuffSO>(&haste);
    task.targetUnit = SourceOf<LogicUnit>(patient);
    InTick([&] { task.Do(healer); });
    ASSERT_EQ(buffs->buffList.size(), 1u);
    EXPECT_EQ(buffs->buffList[0]->target(), static_cast<LogicUnit*>(patient));
    EXPECT_EQ(buffs->buffList[0]->baseBuffSO(), &haste);
    InTick([&] { task.Do(healer); });
    EXPECT_EQ(buffs->buffList.size(), 1u) << "an Extend buff is prolonged, not doubled";
    // At 30 ticks a second the 2 s last 60 ticks, counted anew from the second application, so 61
    // more are enough to end the buff.
    Tick(61);
    EXPECT_TRUE(buffs->buffList.empty()) << "ended on logic time";
}

}  // namespace
