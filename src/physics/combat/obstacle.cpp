/*
 * Ties a scene obstacle's parts together: Awake fills missing references from the node and makes
 * the obstacle its body's owner, and position reads the collider when there is one.
 */
#include "physics/combat/obstacle.h"

#include "engine/node.h"
#include "engine/transform.h"
#include "engine/type_registry.h"

engine::Vector3 Obstacle::position() const {
    if (const GPCollider* collider = gpCollider.get()) return collider->worldCenter();
    return transform().position();
}

void Obstacle::Awake() {
    if (!body) body = node().GetComponent<GPBody>();
    if (!gpCollider) gpCollider = node().GetComponent<GPCollider>();
    if (!m_occluderMesh) m_occluderMesh = node().GetComponent<SightOccluderMesh>();
    if (GPBody* b = body.get()) b->userData = this;
    // With no vertices left, BuildMesh returns early and makes no mesh, so this must happen before
    // the outline's Start.
    if (SightOccluderMesh* outline = m_occluderMesh.get()) {
        if (obstacleType == ObstacleType::TransparentWall || obstacleType == ObstacleType::Cliff)
            outline->vertices.clear();
    }
}

void Obstacle::VisitFields(engine::FieldVisitor& v) {
    engine::Component::VisitFields(v);
    v.Field("obstacleType", obstacleType);
    v.Field("occluderMesh", m_occluderMesh);
    v.Field("body", body);
    v.Field("gpCollider", gpCollider);
    v.Field("hitEffectType", m_hitEffectType);
}
