#include "units/visibility_manager.h"

#include "core/logic_transform.h"
#include "engine/type_registry.h"
#include "physics/gp_collider.h"
#include "physics/gp_query_shape.h"
#include "units/logic_unit.h"

namespace {

engine::Vector3 LogicPosition(const LogicUnit* unit) {
    if (unit == nullptr) return {0.0f, 0.0f, 0.0f};
    if (const LogicTransform* pose = unit->logicTransform.get()) return pose->position();
    return unit->transform().position();
}

}  // namespace

bool VisibilityManager::CheckRaycast(const LogicUnit* a, const LogicUnit* b, std::int32_t mask) {
    return TestRaycastVisible(LogicPosition(a), LogicPosition(b), mask,
                              static_cast<const engine::Component*>(a),
                              static_cast<const engine::Component*>(b));
}

bool VisibilityManager::TestRaycastVisible(engine::Vector3 source, engine::Vector3 destination,
                                           std::int32_t mask, const void* sourceObj, const void* destObj) {
    bool hit = false;
    GPRaycast::Raycast(
        source, destination, mask,
        [&hit, sourceObj, destObj](GPCollider* collider, engine::Vector2, engine::Vector2,
                                   float fraction) -> float {
            if (fraction >= 1.0f) return -1.0f;
            const void* owner =
                collider != nullptr ? static_cast<const void*>(collider->userData()) : nullptr;
            if (owner == sourceObj || owner == destObj) return -1.0f;
            hit = true;
            return 0.0f;
        },
        false);
    return !hit;
}
