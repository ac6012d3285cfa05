/*
 * Registers two authoring components by name and shows the template link's two node references to
 * field visitors.
 */
#include "services/authoring_markers.h"

#include "engine/field_visitor.h"
#include "engine/type_registry.h"

void TemplateLink::VisitFields(engine::FieldVisitor& v) {
    v.Field("prefab", prefab);
    v.Field("instance", instance);
}

FRAY_REGISTER_TYPE(HideFlagDisplayer, "HideFlagDisplayer", "Tools/HideFlagDisplayer");
FRAY_REGISTER_TYPE(TemplateLink, "TemplateLink", "Tools/TemplateLink");
