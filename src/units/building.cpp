#include "units/building.h"

#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(Building, "Building", "Units/Building");
FRAY_REGISTER_TYPE(BreakableWall, "BreakableWall", "Units/BreakableWall");

void Building::VisitFields(engine::FieldVisitor& v) {
    LogicUnit::VisitFields(v);
    v.Field("m_maxHp", m_maxHp);
}
