#include "units/interaction_manager.h"

#include "engine/guard.h"
#include "engine/type_registry.h"

void InteractionManager::AddHitTestRequest(HitTestAction* action) {
    if (action != nullptr) m_hitTestRequest.push_back(action->MakeRequest());
}

void InteractionManager::LogicLateUpdate() {
    const engine::Ref<InteractionManager> self(this);
    while (self && !m_hitTestRequest.empty()) {
        HitTestRequest request = std::move(m_hitTestRequest.front());
        m_hitTestRequest.pop_front();
        // One failing request (a throwing task) must not hold the others back to a later tick.
        engine::GuardedCall("a hit test", [&request] { request.Run(); });
    }
}
