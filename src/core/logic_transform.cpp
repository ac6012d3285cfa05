#include "core/logic_transform.h"

#include "engine/field_visitor.h"
#include "engine/type_registry.h"
#include "native/plugin/native_trig.h"

FRAY_REGISTER_TYPE(LogicTransform, "LogicTransform", "Logic/LogicTransform");

engine::Vector3 LogicTransform::forward() const {
    // The plug-in's functions directly: GameMath (one layer up) forwards to exactly these.
    const float a = m_euler.y * 0.017453292f;
    const float c = CppCos(a);
    const float s = CppSin(a);
    return {s, 0.0f, c};
}

void LogicTransform::VisitFields(engine::FieldVisitor& v) {
    v.Field("m_position", m_position);
    v.Field("m_euler", m_euler);
}
