// The battle level's description of its minimap: the picture and the world area it maps.
#pragma once

#include "core/singleton_behaviour.h"
#include "engine/field_visitor.h"
#include "engine/ref.h"
#include "engine/vector2.h"

class GameLevel : public SingletonBehaviour<GameLevel> {
public:
    /// The minimap picture (authored).
    engine::Ref<engine::Object> minimapTexture;
    engine::Vector2 minimapSize{350.0f, 350.0f};
    /// World X and Z of the mapped area's centre.
    engine::Vector2 offset{0.0f, 0.0f};
    /// The mapped area's extent in world X and Z.
    engine::Vector2 areaSize{100.0f, 100.0f};

    /// Editor outline: the mapped area as a yellow wire box on the ground plane.
    void OnDrawGizmos() const;
    void VisitFields(engine::FieldVisitor& v) override;
};
