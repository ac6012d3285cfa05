/*
 * Exposes the bone references of the skinned renderer to field visitors under fixed names and
 * registers the type.
 */
#include "engine/renderer.h"

#include "engine/field_visitor.h"
#include "engine/node.h"
#include "engine/type_registry.h"

namespace engine {

void SkinnedMeshRenderer::VisitFields(FieldVisitor& v) {
    v.Field("rootBone", rootBone);
    v.Field("bones", bones);
}

FRAY_REGISTER_TYPE(SkinnedMeshRenderer, "SkinnedMeshRenderer", "Engine/Skinned Mesh Renderer");

}  // namespace engine
