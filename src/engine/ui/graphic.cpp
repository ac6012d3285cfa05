#include "engine/ui/graphic.h"

#include "engine/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect.h"
#include "engine/ui/resolver.h"

namespace ui {

void AppendQuad(std::vector<UiVertex>& out, const engine::Vector3 (&corners)[4],
                const engine::Vector2 (&uvs)[4], engine::Color color) {
    static constexpr int kOrder[6] = {0, 1, 2, 2, 3, 0};
    for (int i : kOrder) out.push_back({corners[i], uvs[i], color});
}

Rect* Graphic::rect() const {
    return GetComponent<Rect>();
}

Canvas* Graphic::canvas() const {
    return Canvas::NearestAbove(node());
}

std::vector<MeshPart> Graphic::BuildMesh() const {
    std::vector<MeshPart> parts;
    Populate(parts);
    for (MeshModifier* modifier : GetComponents<MeshModifier>())
        if (modifier->enabled())
            for (MeshPart& part : parts) modifier->ModifyMesh(part.vertices);
    return parts;
}

bool Graphic::HitsLocalPoint(engine::Vector2 local) const {
    const Rect* r = rect();
    if (r == nullptr) return false;
    const engine::Rect area = r->rect();
    return local.x >= area.xMin() && local.x <= area.xMax() && local.y >= area.yMin() &&
           local.y <= area.yMax();
}

void Graphic::OnEnable() {
    Resolver::Install();
}

void Graphic::VisitFields(engine::FieldVisitor& v) {
    v.Field("color", color_);
    v.Field("raycastTarget", raycastTarget);
    v.Field("material", material);
    v.Field("customMaterial", customMaterial);
}

}  // namespace ui
