#include "debug/laser_raycast.h"

#include "engine/field_visitor.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "physics/gp_filter_data.h"
#include "physics/gp_query_shape.h"
#include "physics/gp_world.h"

void LaserRaycast::LateUpdate() {
    const engine::Transform& t = transform();
    const engine::Vector3 origin = t.position();
    const engine::Vector3 end = origin + t.forward() * raycastLength;
    float best = 1.0f;
    engine::Vector3 endPoint = end;
    // A beam in a scene without a physics world has nothing to stop it; casting would log an error
    // on every rendered frame.
    if (GPWorld* world = GPWorld::live(); world != nullptr && world->worldPtr != nullptr) {
        const int32_t mask =
            ignoreWallThin ? GPFilterData::WALL : (GPFilterData::WALL | GPFilterData::WALL_THIN);
        GPRaycast::Raycast(origin, end, mask, nullptr, true);
        for (const GPRaycastHit& hit : GPRaycast::raycastHits) {
            if (hit.fraction < best) {
                best = hit.fraction;
                endPoint = hit.point;
            }
        }
    }
    m_fraction = best;
    m_endPoint = endPoint;
    for (const engine::Ref<engine::LineRenderer>& ref : lineRenderers) {
        engine::LineRenderer* line = ref.get();
        if (line == nullptr) continue;
        // The beam runs from point 0 to point 1; a renderer authored with fewer points gets them.
        if (line->positionCount() < 2) line->set_positionCount(2);
        line->SetPosition(1, engine::Vector3(0.0f, 0.0f, best * raycastLength));
    }
    if (engine::Node* marker = endPointTrans.get()) marker->transform().set_position(endPoint);
}

void LaserRaycast::VisitFields(engine::FieldVisitor& v) {
    v.Field("raycastLength", raycastLength);
    v.Field("lineRenderers", lineRenderers);
    v.Field("endPointTrans", endPointTrans);
    v.Field("ignoreWallThin", ignoreWallThin);
}

FRAY_REGISTER_TYPE(LaserRaycast, "LaserRaycast", "Physics/LaserRaycast");
