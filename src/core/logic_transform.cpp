/*
 * Derives the ground direction from the heading alone, ignoring the tilts, and hands both pose
 * fields to the engine's field visitor.
 */
#include "core/logic_transform.h"

#include "engine/field_visitor.h"
#include "engine/type_registry.h"
#include "math/angles.h"
#include "math/game_math.h"

FRAY_REGISTER_TYPE(LogicTransform, "LogicTransform", "Logic/LogicTransform");

engine::Vector3 LogicTransform::forward() const {
    // A y of 90 gives about (1, 0, 0).
    const float a = m_euler.y * GameAngles::kDeg2Rad;
    const float c = GameMath::Cos(a);
    const float s = GameMath::Sin(a);
    return {s, 0.0f, c};
}

void LogicTransform::VisitFields(engine::FieldVisitor& v) {
    v.Field("m_position", m_position);
    v.Field("m_euler", m_euler);
}
