/*
 * Turns a graphic into textured triangles. BuildMesh collects the rectangle's placement and the
 * canvas scale in a MeshContext, lets the subclass's Populate fill the parts, then runs the
 * enabled modifiers over them. No mesh is kept between calls, so each one builds afresh.
 */
#include "engine/ui/graphic.h"

#include "engine/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect.h"
#include "engine/ui/resolver.h"

namespace ui {

void AppendQuad(std::vector<UiVertex>& out, const engine::Vector3 (&corners)[4],
                const engine::Vector2 (&uvs)[4], engine::Color color) {
    // Triangles 0-1-2 and 2-3-0 share the diagonal from corner 0 to corner 2, so the corners must
    // go round the quad's edge in order.
    static constexpr int kOrder[6] = {0, 1, 2, 2, 3, 0};
    for (int i : kOrder) out.push_back({corners[i], uvs[i], color});
}

Rect* Graphic::rect() const {
    return GetComponent<Rect>();
}

Canvas* Graphic::canvas() const {
    return Canvas::NearestAbove(node());
}

MeshContext Graphic::CurrentContext() const {
    MeshContext context;
    if (const Rect* r = rect()) {
        const Rect::Placement p = r->Place();
        context.area = p.area;
        context.world = p.world;
    }
    if (const Canvas* c = canvas()) context.pixelsPerUnit = c->scaleFactor();
    return context;
}

std::vector<MeshPart> Graphic::BuildMesh() const {
    if (rect() == nullptr) return {};
    return BuildMesh(CurrentContext());
}

std::vector<MeshPart> Graphic::BuildMesh(const MeshContext& context) const {
    std::vector<MeshPart> parts;
    Populate(context, parts);
    // A modifier receives what the previous one left, one part at a time, so it never sees two
    // parts together.
    for (MeshModifier* modifier : GetComponents<MeshModifier>())
        if (modifier->enabled())
            for (MeshPart& part : parts) modifier->ModifyMesh(part.vertices);
    return parts;
}

bool Graphic::HitsLocalPoint(engine::Vector2 local, const engine::Rect& area) const {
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
