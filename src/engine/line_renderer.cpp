/*
 * Stores the points of a line and guards access to them by index. Reads and writes of single
 * points pass through one range check, and the field visitor exposes the points together with the
 * width and space settings.
 */
#include "engine/line_renderer.h"

#include <string>

#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/type_registry.h"

namespace engine {

void LineRenderer::set_positionCount(int count) {
    if (count < 0) throw ArgumentOutOfRangeException("positionCount must not be negative");
    positions_.resize(static_cast<std::size_t>(count));
}

// Shared by the getter and setter, and must run before the cast to size_t, which would turn -1
// into a huge index.
void LineRenderer::CheckIndex(int index) const {
    if (index < 0 || index >= positionCount())
        throw ArgumentOutOfRangeException("line point " + std::to_string(index) + " is outside its " +
                                          std::to_string(positionCount()) + " points");
}

Vector3 LineRenderer::GetPosition(int index) const {
    CheckIndex(index);
    return positions_[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPosition(int index, Vector3 position) {
    CheckIndex(index);
    positions_[static_cast<std::size_t>(index)] = position;
}

void LineRenderer::VisitFields(FieldVisitor& v) {
    v.Field("positions", positions_);
    v.Field("useWorldSpace", useWorldSpace);
    v.Field("startWidth", startWidth);
    v.Field("endWidth", endWidth);
}

FRAY_REGISTER_TYPE(LineRenderer, "LineRenderer", "Effects/LineRenderer");

}  // namespace engine
