// The tasks that act on a hit actor besides the injury: heals and damage over time, run on the
// delayed-task manager as logic routines that outlive the action which started them, blindness
// while an action runs, and buffs started on a unit.
#pragma once

#include <cstdint>

#include "actionplayer/tasks/task.h"
#include "variables/value_sources.h"

class Actor;
class BaseBuffSO;
class LogicUnit;

/// How a heal or damage over time is cut into steps.
struct OverTimeSchedule {
    /// Logic frames between two steps: a third of a second, at least 1.
    std::int32_t stepLength = 1;
    /// Steps in all, at least 1: a duration shorter than one step still gives its amount once.
    std::int32_t stepCount = 1;
    /// The amount of every step but the last.
    std::int32_t part = 0;
    /// The last step's amount: what the others leave of the whole.
    std::int32_t lastPart = 0;

    static OverTimeSchedule Of(std::int32_t amount, float duration, std::int32_t tickRate);
};

class HealTask : public ActionPlayer::SingletonInstantTask {
public:
    static constexpr const char* kMenu = "Logic/Interaction/Heal";
    Class<LogicUnit*>::Ref target;
    ValuePtr<std::int32_t> healPoint = std::make_shared<Struct<std::int32_t>::Const>(0);
    /// Seconds; 0 heals at once.
    ValuePtr<float> healDuration = std::make_shared<Struct<float>::Const>(0.0f);

    void Do(IVariableTable* table) override;
    /// Nothing for a target at full hit points; else at once, or over `duration` seconds.
    static void Apply(Actor* target, Actor* sender, std::int32_t amount, float duration);
    void VisitFields(engine::FieldVisitor& v) override;
};

class DOTTask : public ActionPlayer::SingletonInstantTask {
public:
    static constexpr const char* kMenu = "Logic/Interaction/DOT";
    Class<LogicUnit*>::Ref target;
    ValuePtr<std::int32_t> damage = std::make_shared<Struct<std::int32_t>::Const>(0);
    /// Seconds; 0 deals the damage at once.
    ValuePtr<float> duration = std::make_shared<Struct<float>::Const>(0.0f);

    void Do(IVariableTable* table) override;
    /// Each step: the target's ReceiveDamage (scale 1, no damage factors, no freeze) and a
    /// NonReaction strike, which sends a killed actor to its death state.
    static void Apply(Actor* target, LogicUnit* sender, Actor* senderActor, std::int32_t amount,
                      float duration);
    void VisitFields(engine::FieldVisitor& v) override;
};

/// Blinds the target on every update of its action, unless it sees through; the exit lifts it.
class BlindTask : public ActionPlayer::SingletonDurationalTask {
public:
    static constexpr const char* kMenu = "Logic/Interaction/Blind";
    Class<LogicUnit*>::Ref target;

    bool needUpdate() const override { return true; }
    void Enter(IVariableTable*) override {}
    void Do(IVariableTable* table, float normalizedTime) override;
    void Exit(IVariableTable* table) override;
    void VisitFields(engine::FieldVisitor& v) override { v.Field("target", target); }
};

/// Starts a buff asset on a unit: the asset takes its run-time id, then applies itself with the
/// running table as the applier's table (its duration and modifications read from it).
class BuffTask : public ActionPlayer::SingletonInstantTask {
public:
    static constexpr const char* kMenu = "Logic/Interaction/Buff";
    /// None: the table that runs the task, when it is a unit.
    ValuePtr<LogicUnit*> senderUnit;
    ValuePtr<LogicUnit*> targetUnit;
    ValuePtr<BaseBuffSO*> buffSO;

    /// Nothing without a buff asset; a target that is missing or gone reaches the asset as none
    /// (which ignores it).
    void Do(IVariableTable* table) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// Registers the four tasks with the type registry, and the value sources of buff assets.
void RegisterInteractionTasks();
