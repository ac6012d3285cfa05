#include "engine/ui/canvas_order.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "engine/ui/rect_clip.h"

namespace ui {
namespace {

engine::Rect Intersect(const engine::Rect& a, const engine::Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin());
    const float y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::max(x0, std::min(a.xMax(), b.xMax()));
    const float y1 = std::max(y0, std::min(a.yMax(), b.yMax()));
    return engine::Rect::MinMaxRect(x0, y0, x1, y1);
}

void Walk(const engine::Node& node, const Canvas& owner, bool clipped, engine::Rect clip,
          std::vector<CanvasGraphic>& out) {
    if (!node.activeSelf() || node.destroyRequested()) return;
    if (const Canvas* nested = node.GetComponent<Canvas>(); nested != nullptr && nested != &owner)
        if (!nested->enabled() || nested->overrideSorting) return;
    for (const RectClip* c : node.GetComponents<RectClip>()) {
        const Rect* r = node.GetComponent<Rect>();
        if (!c->enabled() || r == nullptr) continue;
        clip = clipped ? Intersect(clip, WorldBounds(*r)) : WorldBounds(*r);
        clipped = true;
    }
    for (Graphic* g : node.GetComponents<Graphic>())
        if (g->isActiveAndEnabled() && !g->destroyRequested() && g->rect() != nullptr)
            out.push_back({g, clipped, clip});
    for (const auto& child : node.children()) Walk(*child, owner, clipped, clip, out);
}

}  // namespace

std::vector<Canvas*> CanvasesInDrawOrder() {
    std::vector<Canvas*> canvases;
    for (Canvas* c : engine::Object::FindObjectsOfType<Canvas>())
        if (c->isActiveAndEnabled() && !c->destroyRequested() && (c->isRootCanvas() || c->overrideSorting))
            canvases.push_back(c);
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        if (a->effectiveSortingOrder() != b->effectiveSortingOrder())
            return a->effectiveSortingOrder() < b->effectiveSortingOrder();
        return a->creationSerial() > b->creationSerial();
    });
    return canvases;
}

std::vector<CanvasGraphic> GraphicsInDrawOrder(Canvas& canvas) {
    std::vector<CanvasGraphic> out;
    Walk(canvas.node(), canvas, false, {}, out);
    return out;
}

engine::Rect WorldBounds(const Rect& rect) {
    const auto corners = rect.GetWorldCorners();
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const auto& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return engine::Rect::MinMaxRect(x0, y0, x1, y1);
}

bool ScreenToLocal(const Rect& rect, engine::Vector2 screen, engine::Vector2& local) {
    const engine::Matrix4x4 toLocal = rect.worldToLocalMatrix();
    const engine::Vector3 origin = toLocal.MultiplyPoint3x4({screen.x, screen.y, 0.0f});
    const engine::Vector3 along = toLocal.MultiplyVector({0.0f, 0.0f, 1.0f});
    if (std::fabs(along.z) < 1e-6f) return false;
    const float t = -origin.z / along.z;
    local = {origin.x + along.x * t, origin.y + along.y * t};
    return std::isfinite(local.x) && std::isfinite(local.y);
}

}  // namespace ui
