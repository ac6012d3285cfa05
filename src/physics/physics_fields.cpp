// The authored fields of the physics components, and their registered names in data files.
#include <cstdint>

#include "engine/field_visitor.h"
#include "engine/type_registry.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "physics/gp_world.h"
#include "physics/ground_height.h"
#include "physics/logic_collider_mask.h"
#include "physics/physics_enums.h"

// The quoted names are what data files use, so changing one stops existing data from matching its
// component.
FRAY_REGISTER_TYPE(GPWorld, "GPWorld", "Physics/GPWorld");
FRAY_REGISTER_TYPE(GPBody, "GPBody", "Physics/GPBody");
FRAY_REGISTER_TYPE(GPCollider, "GPCollider", "Physics/GPCollider");
FRAY_REGISTER_TYPE(LogicColliderMask, "LogicColliderMask", "Physics/LogicColliderMask");
FRAY_REGISTER_TYPE(MeshGroundHeight, "MeshGroundHeight", "Physics/MeshGroundHeight");

// One function serves both reading and writing, and each quoted name is a key in the data. A
// member can be renamed on its own, but its key has to stay. The base class visits its fields
// first.
void GPWorld::VisitFields(engine::FieldVisitor& v) {
    SingletonBehaviour<GPWorld>::VisitFields(v);
    v.Field("gravity", gravity);
    v.Field("velocityIterations", velocityIterations);
    v.Field("positionIterations", positionIterations);
}

void GPBody::VisitFields(engine::FieldVisitor& v) {
    LogicBehaviour::VisitFields(v);
    v.Field("bodyType", bodyType);
    v.Field("groundFriction", groundFriction);
    v.Field("m_linearDamping", m_linearDamping);
    v.Field("m_angularDamping", m_angularDamping);
    v.Field("m_bullet", m_bullet);
    v.Field("m_fixedRotation", m_fixedRotation);
    v.Field("m_gravityScale", m_gravityScale);
    v.Field("m_heightVelocity", m_heightVelocity);
    v.Field("m_plainLinearVelocity", m_plainLinearVelocity);
    v.Field("m_angularVelocity", m_angularVelocity);
    v.Field("groundRestitution", groundRestitution);
    v.Field("hitGroundDamp", hitGroundDamp);
    // The owner is kept as a plain pointer; in data it is a component reference.
    engine::Ref<engine::Component> owner(userData);
    // The visitor works on the local reference, so on reading the result has to be copied back
    // into the plain pointer. On writing the member is left as it is.
    v.Field("userData", owner);
    if (v.reading()) userData = owner.get();
}

void GPCollider::VisitFields(engine::FieldVisitor& v) {
    engine::Component::VisitFields(v);
    v.Field("m_active", m_active);
    // Visited as 32 bits so that a value too large for the member can be noticed. Read directly
    // into 16 bits, 40000 would silently become -25536.
    std::int32_t group = m_groupIndex;
    v.Field("m_groupIndex", group);
    if (v.reading()) {
        if (group < INT16_MIN || group > INT16_MAX) v.Fail("m_groupIndex must fit 16 bits");
        m_groupIndex = static_cast<int16_t>(group);
    }
    v.Field("m_categoryBits", m_categoryBits);
    v.Field("m_maskBits", m_maskBits);
    v.Field("m_solveMaskBits", m_solveMaskBits);
    v.Field("m_sensor", m_sensor);
    v.Field("m_density", m_density);
    v.Field("m_restitution", m_restitution);
    v.Field("m_friction", m_friction);
    v.Field("m_height", m_height);
    v.Field("m_heightCenter", m_heightCenter);
    v.Field("colliderType", colliderType);
    v.Field("center", center);
    v.Field("size", size);
    v.Field("angle", angle);
    v.Field("radius", radius);
    v.Field("vertices", vertices);
    v.Field("loop", loop);
    // The native buffer holds MAX_VERT_COUNT points: a longer outline could never be made.
    if (v.reading() && vertices.size() > static_cast<size_t>(MAX_VERT_COUNT))
        v.Fail("a collider holds at most " + std::to_string(MAX_VERT_COUNT) + " vertices, not " +
               std::to_string(vertices.size()));
}

// The reference and both masks pass through locals, which are copied back only when reading.
void LogicColliderMask::VisitFields(engine::FieldVisitor& v) {
    LogicBehaviour::VisitFields(v);
    // The unit is found above the node at wake-up; the collider defaults to the node's own.
    engine::Ref<GPCollider> collider(gpCollider);
    v.Field("gpCollider", collider);
    if (v.reading()) gpCollider = collider.get();
    v.Field("custom", custom);
    // The masks travel as plain integers holding their combined bits, and they are stored whether
    // or not custom is set.
    auto mask = static_cast<std::int32_t>(m_collisionMask);
    auto solve = static_cast<std::int32_t>(m_solveMask);
    v.Field("m_collisionMask", mask);
    v.Field("m_solveMask", solve);
    if (v.reading()) {
        m_collisionMask = static_cast<LogicCollisionMaskBits>(mask);
        m_solveMask = static_cast<LogicCollisionMaskBits>(solve);
    }
}

// Each bucket is an object with one list, so the grid is stored as a list of objects, not a list
// of lists.
void MeshGroundHeight::IndexData::VisitFields(engine::FieldVisitor& v) {
    v.Field("list", list);
}

// Stores the bake's inputs (mesh and bucket counts) beside its results, so a loaded provider has
// its grid without running ReadMesh. The results follow a change of mesh or counts only after
// another bake; until then gridXCount and gridYCount no longer describe gridIndexSerialization.
void MeshGroundHeight::VisitFields(engine::FieldVisitor& v) {
    BaseGroundHeightManager::VisitFields(v);
    v.Field("mesh", mesh);
    v.Field("defaultHeight", defaultHeight);
    v.Field("gridXCount", gridXCount);
    v.Field("gridYCount", gridYCount);
    v.Field("coords", coords);
    v.Field("heights", heights);
    // The spelling of this key, like that of avrageIndexCount, is part of the data format.
    v.Field("indecies", indecies);
    v.Field("gridIndexSerialization", gridIndexSerialization);
    v.Field("gridMin", gridMin);
    v.Field("gridSize", gridSize);
    v.Field("avrageIndexCount", avrageIndexCount);
}
