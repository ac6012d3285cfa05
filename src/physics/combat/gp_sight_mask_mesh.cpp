/*
 * Keeps a unit's list of nearby sight occluders and the quad its sight is drawn on. Awake finds
 * the pose and the unit above the node, LogicStart takes the team and enters the sight in two
 * registries, and Update refreshes the list through Rebuild while sight masks are viewed. Rebuild
 * queries on a staggered logic frame and refills the list under its lock. Both registries get a
 * pointer to this object, so each way of ending goes through Unregister.
 */
#include "physics/combat/gp_sight_mask_mesh.h"

#include <algorithm>

#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "engine/field_visitor.h"
#include "engine/node.h"
#include "engine/type_registry.h"
#include "match/game_manager.h"
#include "physics/combat/sight_occluder_mesh.h"
#include "physics/gp_collider.h"
#include "physics/gp_filter_data.h"
#include "units/logic_unit.h"
#include "variables/cast_cache.h"

GPSightMaskMesh::GPSightMaskMesh() = default;

GPSightMaskMesh::~GPSightMaskMesh() {
    Unregister();
}

bool GPSightMaskMesh::active() const {
    return logicActive && (team == LogicUnitTeam::Neutral || team == GameManager::playerTeam());
}

void GPSightMaskMesh::Awake() {
    m_pose = node().GetComponentInParent<LogicTransform>(true);
    m_unit = node().GetComponentInParent<LogicUnit>(true);
    m_mesh = std::make_unique<engine::Mesh>();
    // A flat square from -1 to 1 on x and z, with four corners shared by two triangles; uv is (x +
    // 1) / 2 and (z + 1) / 2. The uv and colour lists need one entry per corner, in the same
    // order.
    m_mesh->set_vertices(
        {{1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, -1.0f}, {-1.0f, 0.0f, -1.0f}, {-1.0f, 0.0f, 1.0f}});
    m_mesh->set_uv({{1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}});
    m_mesh->set_colors(std::vector<engine::Color>(4, engine::Color{0.5f, 0.5f, 0.5f, 0.5f}));
    m_mesh->set_triangles({0, 1, 2, 0, 2, 3});
}

const LogicTransform* GPSightMaskMesh::pose() const {
    const LogicTransform* pose = m_pose.get();
    if (pose == nullptr) return nullptr;
    // The node may have been moved under another parent since Awake, so the pose counts only if
    // its node is still met on the way up.
    for (const engine::Node* n = &node(); n != nullptr; n = n->parent()) {
        if (n == &pose->node()) return pose;
    }
    return nullptr;
}

void GPSightMaskMesh::OnValidate() {
    queryShape.SetRadiusAndHeight(m_radius, height);
}

void GPSightMaskMesh::LogicStart() {
    const LogicUnit* owner = m_unit.get();
    // Copied once: a later change of the unit's team does not reach this field by itself.
    team = owner != nullptr ? owner->team() : LogicUnitTeam::Neutral;
    HlvnEffects::SightMaskRenderer::RegisterSight(this);
    GameManager::RegisterSight(this);
    m_registered = true;
}

void GPSightMaskMesh::OnLogicDestroy() {
    Unregister();
}

void GPSightMaskMesh::OnDestroy() {
    // Freed without its logic destruction (the scene went): no registry may keep it.
    Unregister();
}

void GPSightMaskMesh::Unregister() {
    // Logic destruction, OnDestroy and the destructor can follow one another; the flag lets the
    // first do the work and makes the rest, or a sight that never started, do nothing.
    if (!m_registered) return;
    m_registered = false;
    HlvnEffects::SightMaskRenderer::UnregisterSight(this);
    GameManager::UnregisterSight(this);
}

void GPSightMaskMesh::Update() {
    if (HlvnEffects::SightMaskRenderer::viewed()) Rebuild();
}

void GPSightMaskMesh::Rebuild() {
    if (!active()) return;
    // A sight without a unit above it has no id to take its phase from: it does not rebuild.
    const LogicUnit* owner = m_unit.get();
    const LogicTransform* pose = m_pose.get();
    if (owner == nullptr || pose == nullptr) return;
    // The lower bound of 1 keeps the modulo below from dividing by zero at tick rates under 10.
    const std::int32_t interval = std::max(1, LogicTime::logicTickRate / 10);
    // Spreads the queries over frames by unit id: at 30 ticks the interval is 3, and id 7 rebuilds
    // on logic frames 1, 4, 7 and so on; at 60 it is 6, and id 7 rebuilds on frames 1, 7 and 13.
    if (LogicTime::logicFrame() % interval != static_cast<std::int32_t>(owner->id) % 3) return;
    // Set again before the query so that a radius or height changed since OnValidate takes effect.
    queryShape.SetRadiusAndHeight(m_radius, height);
    const std::int32_t mask =
        seeThroughFog ? GPFilterData::OCCLUDER : (GPFilterData::OCCLUDER | GPFilterData::OCCLUDER_FOG);
    const std::vector<GPCollider*>& found =
        queryShape.shape().Query(pose->position(), pose->plainRotation(), mask, nullptr);
    // Held from the clear to the last push, so a reader taking the same lock never sees a
    // half-filled list. The query above is already done and does not lengthen the hold.
    const std::lock_guard<std::mutex> hold(m_occluders.lock);
    m_occluders.items.clear();
    for (GPCollider* collider : found) {
        engine::Component* holder = collider->userData();
        auto* occluder = variables::CachedDynamicCast<ISightOccluder>(holder);
        if (occluder == nullptr) continue;
        SightOccluderMesh* outline = occluder->occluderMesh();
        if (outline == nullptr || !engine::IsAlive(outline)) continue;
        // The ignore list names the component on the collider, not the outline it supplies.
        const bool ignored =
            std::any_of(ignoreList.begin(), ignoreList.end(),
                        [holder](const engine::Ref<engine::Component>& c) { return c.get() == holder; });
        if (ignored) continue;
        m_occluders.items.push_back(outline);
    }
}

// The team is left out of the fields because LogicStart sets it.
void GPSightMaskMesh::VisitFields(engine::FieldVisitor& v) {
    LogicBehaviour::VisitFields(v);
    v.Field("debug", debug);
    v.Field("queryShape", queryShape);
    v.Field("ignoreList", ignoreList);
    v.Field("seeThroughFog", seeThroughFog);
    v.Field("radius", m_radius);
    v.Field("kernelRadius", kernelRadius);
    v.Field("height", height);
    v.Field("logicActive", logicActive);
}
