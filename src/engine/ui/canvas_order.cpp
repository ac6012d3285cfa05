/*
 * Flattens canvases and their node trees into lists, bottom first. CanvasesInDrawOrder picks the
 * canvases that draw on their own; GraphicsInDrawOrder walks the tree of one of them, handing a
 * state down by value, so what a node changes reaches its descendants but not its siblings.
 * WorldBounds turns clip areas into canvas-world boxes for that walk, and ScreenToLocal maps a
 * pixel back into a rectangle's plane.
 */
#include "engine/ui/canvas_order.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "engine/ui/rect_clip.h"

namespace ui {
namespace {

engine::Rect Intersect(const engine::Rect& a, const engine::Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin());
    const float y0 = std::max(a.yMin(), b.yMin());
    // The outer max keeps the width from going negative when the inputs are apart: 0..10 and
    // 20..30 give x0 = 20 and x1 = max(20, 10) = 20, an empty rectangle.
    const float x1 = std::max(x0, std::min(a.xMax(), b.xMax()));
    const float y1 = std::max(y0, std::min(a.yMax(), b.yMax()));
    return engine::Rect::MinMaxRect(x0, y0, x1, y1);
}

// On entry to Walk this describes the parent; Walk updates its own copy for the node and passes
// that to the children.
struct WalkState {
    bool placed = false;  // the parent node has a rectangle
    Rect::Placement placement;
    float pixelsPerUnit = 1.0f;
    float alpha = 1.0f;
    bool blocksHits = true;
    bool clipped = false;
    engine::Rect clip;
};

void Walk(const engine::Node& node, const Canvas& owner, WalkState state, std::vector<CanvasGraphic>& out) {
    // Returning here drops the whole subtree, not just this node.
    if (!node.activeSelf() || node.destroyRequested()) return;
    const bool root = &node == &owner.node();
    // A nested canvas that overrides sorting has its own entry in CanvasesInDrawOrder, so walking
    // into it would list its graphics twice. A disabled one hides its subtree, and any other is
    // walked like a plain node.
    if (const Canvas* nested = node.GetComponent<Canvas>(); nested != nullptr && !root)
        if (!nested->enabled() || nested->overrideSorting) return;
    const Rect* rect = node.GetComponent<Rect>();
    if (rect != nullptr) {
        state.placement = root ? rect->Place() : rect->PlaceUnder(state.placed ? &state.placement : nullptr);
        state.placed = true;
    } else {
        // A node without a rectangle breaks the chain: its children are placed with no parent
        // placement. The old placement stays in the state, so it must be read only while placed is
        // true.
        state.placed = false;
    }
    for (const CanvasGroup* g : node.GetComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        // A group that ignores its parents replaces the inherited value: with 0.5 from above and
        // 0.8 here the result is 0.8, not 0.4.
        state.alpha = g->ignoreParentGroups ? g->alpha() : state.alpha * g->alpha();
        state.blocksHits = g->ignoreParentGroups ? g->blocksRaycasts : state.blocksHits && g->blocksRaycasts;
    }
    if (rect != nullptr)
        for (const RectClip* c : node.GetComponents<RectClip>()) {
            if (!c->enabled()) continue;
            const engine::Rect bounds = WorldBounds(state.placement.area, state.placement.world);
            // The first clip is taken whole, because the rectangle means nothing until clipped is
            // set.
            state.clip = state.clipped ? Intersect(state.clip, bounds) : bounds;
            state.clipped = true;
        }
    // Comes after the groups and clips, so those on this node apply to its own graphics, and
    // before the children, so they draw on top of it.
    if (rect != nullptr)
        for (Graphic* g : node.GetComponents<Graphic>())
            if (g->isActiveAndEnabled() && !g->destroyRequested())
                out.push_back({g,
                               {state.placement.area, state.placement.world, state.pixelsPerUnit},
                               state.alpha,
                               state.blocksHits,
                               state.clipped,
                               state.clip});
    for (const auto& child : node.children()) Walk(*child, owner, state, out);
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
        // The higher serial sorts first: of serials 3 and 5 with equal order, 5 is drawn first and
        // 3 ends on top.
        return a->creationSerial() > b->creationSerial();
    });
    return canvases;
}

std::vector<CanvasGraphic> GraphicsInDrawOrder(Canvas& canvas) {
    std::vector<CanvasGraphic> out;
    WalkState state;
    state.pixelsPerUnit = canvas.scaleFactor();
    // Groups above the canvas count too.
    if (const engine::Node* parent = canvas.node().parent()) {
        // Starts at the parent because Walk folds in the canvas node's own groups; starting at the
        // canvas would count them twice.
        state.alpha = GroupAlpha(*parent);
        state.blocksHits = GroupsBlockHits(*parent);
    }
    Walk(canvas.node(), canvas, state, out);
    return out;
}

engine::Rect WorldBounds(const engine::Rect& area, const engine::Matrix4x4& world) {
    // All four corners are needed, since a rotation can make any of them the extreme one: a 100 x
    // 100 square turned by 45 degrees has bounds about 141 wide.
    const engine::Vector3 corners[4] = {world.MultiplyPoint3x4({area.xMin(), area.yMin(), 0.0f}),
                                        world.MultiplyPoint3x4({area.xMin(), area.yMax(), 0.0f}),
                                        world.MultiplyPoint3x4({area.xMax(), area.yMax(), 0.0f}),
                                        world.MultiplyPoint3x4({area.xMax(), area.yMin(), 0.0f})};
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const auto& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return engine::Rect::MinMaxRect(x0, y0, x1, y1);
}

bool ScreenToLocal(const engine::Matrix4x4& world, engine::Vector2 screen, engine::Vector2& local) {
    // Moves the ray through the pixel into local space, where the rectangle's plane is simply z =
    // 0.
    const engine::Matrix4x4 toLocal = world.inverse();
    const engine::Vector3 origin = toLocal.MultiplyPoint3x4({screen.x, screen.y, 0.0f});
    const engine::Vector3 along = toLocal.MultiplyVector({0.0f, 0.0f, 1.0f});
    if (std::fabs(along.z) < 1e-6f) return false;
    // Solves origin.z + along.z * t = 0: with origin.z = 6 and along.z = 2, t is -3. The test
    // above keeps the divisor away from zero.
    const float t = -origin.z / along.z;
    local = {origin.x + along.x * t, origin.y + along.y * t};
    // The output is already written when this returns false, so a caller must check the result
    // before using it.
    return std::isfinite(local.x) && std::isfinite(local.y);
}

}  // namespace ui
