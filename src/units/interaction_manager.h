// Least form of the interaction manager that hit tests need, to be replaced by the units layer's
// manager (the injury queue and its application): the queue of hit-test requests, drained at the
// start of its logic late update, after the tick's physics step.
#pragma once

#include <deque>

#include "core/singleton_logic_behaviour.h"
#include "physics/combat/hit_test_action.h"

class InteractionManager : public SingletonLogicBehaviour<InteractionManager> {
public:
    /// Queues the action's hit test for this tick's late update (a snapshot of what it needs, so the
    /// request stays sound when the action leaves its state or its unit goes first).
    void AddHitTestRequest(HitTestAction* action);
    /// Runs every queued request in arrival order, also those queued meanwhile; a request that
    /// fails is logged and the next one runs.
    void LogicLateUpdate() override;
    std::size_t pendingHitTests() const { return m_hitTestRequest.size(); }

private:
    std::deque<HitTestRequest> m_hitTestRequest;
};
