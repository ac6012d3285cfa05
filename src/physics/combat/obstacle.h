// A static scene obstacle (wall, transparent wall, cliff or fog): a body and collider that physics
// queries and hit tests find, an optional sight outline and the kind of effect a hit on it shows.
#pragma once

#include <cstdint>

#include "engine/component.h"
#include "engine/field_visitor.h"
#include "engine/ref.h"
#include "engine/vector3.h"
#include "physics/combat/sight_occluder_mesh.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "variables/builtin_variables.h"

enum class ObstacleType : std::int32_t { Wall = 0, TransparentWall = 1, Cliff = 2, Fog = 3 };
FRAY_ENUM(ObstacleType, {ObstacleType::Wall, "Wall"}, {ObstacleType::TransparentWall, "TransparentWall"},
          {ObstacleType::Cliff, "Cliff"}, {ObstacleType::Fog, "Fog"});

enum class HitEffectType : std::int32_t { Earth = 0, Metal = 1, Fresh = 2, Wood = 3 };
FRAY_ENUM(HitEffectType, {HitEffectType::Earth, "Earth"}, {HitEffectType::Metal, "Metal"},
          {HitEffectType::Fresh, "Fresh"}, {HitEffectType::Wood, "Wood"});

/// What a hit effect needs to know of the thing it plays on.
class IHitEffectTarget {
public:
    virtual ~IHitEffectTarget() = default;
    virtual HitEffectType hitEffectType() const = 0;
    virtual float radius() const = 0;
    virtual engine::Vector3 position() const = 0;
};

class Obstacle : public engine::Component,
                 public ISightOccluder,
                 public IHitEffectTarget,
                 public ::ActionPlayer::IGPBodyHolder {
public:
    ObstacleType obstacleType = ObstacleType::Wall;
    engine::Ref<SightOccluderMesh> m_occluderMesh;
    engine::Ref<GPBody> body;
    engine::Ref<GPCollider> gpCollider;
    HitEffectType m_hitEffectType = HitEffectType::Earth;

    /// Walls and fog block sight.
    bool blockSight() const {
        return obstacleType == ObstacleType::Wall || obstacleType == ObstacleType::Fog;
    }

    SightOccluderMesh* occluderMesh() override { return m_occluderMesh.get(); }
    HitEffectType hitEffectType() const override { return m_hitEffectType; }
    float radius() const override { return 0.0f; }
    /// The collider's world centre; the object's position without a collider.
    engine::Vector3 position() const override;
    GPBody* gpbody() override { return body.get(); }

    /// Transparent walls and cliffs build no outline; empty references are taken from the object,
    /// and the body's owner becomes this obstacle, so queries and hit tests find it.
    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;
};
