#include "units/heal_port.h"

#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(HealPort, "HealPort", "Units/HealPort");

// The heal values are authored and the graph may change them, so they are simulated state; the
// area and the visuals are scene wiring.
void HealPort::VisitSimulatedState(engine::FieldVisitor& v) {
    Building::VisitSimulatedState(v);
    v.Field("RebuildTime", RebuildTime);
    v.Field("HealDotInterval", HealDotInterval);
    v.Field("HealDotAmount", HealDotAmount);
    v.Field("HealDotDuration", HealDotDuration);
}

void HealPort::VisitFields(engine::FieldVisitor& v) {
    Building::VisitFields(v);
    v.Field("HealArea", HealArea);
    v.Field("RebuildTime", RebuildTime);
    v.Field("HealDotInterval", HealDotInterval);
    v.Field("HealDotAmount", HealDotAmount);
    v.Field("HealDotDuration", HealDotDuration);
    v.Field("HealVisual", HealVisual);
    v.Field("RebuildGUIVisual", RebuildGUIVisual);
}
