// The logic singleton that applies a tick's hits: in its late update it first runs the queued hit
// tests, then the injuries registered for actors, each queue first in, first out and including
// what is queued while it drains, so every hit of a frame sees the same state.
#pragma once

#include <memory>
#include <vector>

#include "core/singleton_logic_behaviour.h"
#include "engine/ref.h"
#include "physics/combat/hit_test_action.h"

class Actor;
class InjuryTask;
class LogicUnit;

class InteractionManager : public SingletonLogicBehaviour<InteractionManager> {
public:
    struct InjuryEvent {
        std::shared_ptr<InjuryTask> injuryData;
        engine::Ref<LogicUnit> sender;
        engine::Ref<LogicUnit> target;
        /// The sender's heading when the task ran, degrees.
        float rotation = 0.0f;
        IVariableTable* variableTable = nullptr;
        /// The table as an engine object when it is one, to tell when it has gone.
        engine::Ref<engine::Object> tableObject;
        bool tableIsObject = false;
    };

    /// Queues the action's hit test for this tick's late update (a snapshot of what it needs, so the
    /// request stays sound when the action leaves its state or its unit goes first).
    void AddHitTestRequest(HitTestAction* action);
    /// Queues one injury of an actor.
    void RegisterInjury(std::shared_ptr<InjuryTask> injuryTask, LogicUnit* sender, LogicUnit* target,
                        float rotation, IVariableTable* table);
    /// Applies one injury to an actor now (every value source evaluated against the table).
    void ApplyInjury(const InjuryTask& task, LogicUnit* sender, Actor* target, float rotation,
                     IVariableTable* table);
    /// Runs every queued hit test, then every queued injury, in arrival order, also those queued
    /// meanwhile; a request or injury that fails is logged and the next one runs.
    void LogicLateUpdate() override;

    std::size_t pendingHitTests() const { return m_hitTestRequest.size() - m_hitTestHead; }
    std::size_t pendingInjuries() const { return m_injuryEventQueue.size() - m_injuryHead; }

private:
    // First in, first out over a vector read from a head index: entries queued while the queue
    // drains are appended behind, and the emptied vector keeps its capacity, so a running battle
    // queues without allocating.
    std::vector<HitTestRequest> m_hitTestRequest;
    std::size_t m_hitTestHead = 0;
    std::vector<InjuryEvent> m_injuryEventQueue;
    std::size_t m_injuryHead = 0;
};
