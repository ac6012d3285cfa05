/*
 * Answers each question about a canvas by walking the parent links anew, so a change of parent or
 * of a field shows on the next call. Scale and render mode come from the topmost canvas, while a
 * nested canvas may keep its own sorting order. Sizes in canvas units depend on that scale, and so
 * on the screen.
 */
#include "engine/ui/canvas.h"

#include "engine/camera.h"
#include "engine/node.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect.h"

namespace ui {
namespace {

std::uint64_t NextSerial() {
    static std::uint64_t serial = 0;
    // Serials start at 1 and grow, so a higher one means a later canvas.
    return ++serial;
}

}  // namespace

Canvas::Canvas() : serial_(NextSerial()) {}

Canvas* Canvas::NearestAbove(const engine::Node& node) {
    for (const engine::Node* n = &node; n != nullptr; n = n->parent())
        if (Canvas* c = n->GetComponent<Canvas>()) return c;
    return nullptr;
}

bool Canvas::isRootCanvas() const {
    const engine::Node* parent = node().parent();
    return parent == nullptr || NearestAbove(*parent) == nullptr;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    // Overwrites the result at each canvas found, so the topmost wins, not the nearest; with none
    // above, the canvas is its own root.
    for (const engine::Node* n = node().parent(); n != nullptr; n = n->parent())
        if (Canvas* c = n->GetComponent<Canvas>()) root = c;
    return const_cast<Canvas*>(root);
}

int Canvas::effectiveSortingOrder() const {
    return overrideSorting || isRootCanvas() ? sortingOrder : rootCanvas()->sortingOrder;
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    if (root->renderMode != RenderMode::ScreenSpace) return 1.0f;
    const CanvasScaler* scaler = root->GetComponent<CanvasScaler>();
    return scaler != nullptr && scaler->enabled() ? scaler->scaleFactor() : 1.0f;
}

engine::Vector2 Canvas::size() const {
    if (isRootCanvas() && renderMode == RenderMode::ScreenSpace) {
        const float s = scaleFactor();
        // A 1920 pixel wide screen at scale 2 is 960 units wide.
        return {engine::Screen::width() / s, engine::Screen::height() / s};
    }
    const Rect* rect = GetComponent<Rect>();
    return rect != nullptr ? rect->rect().size() : engine::Vector2::zero();
}

engine::Rect Canvas::pixelRect() const {
    // Without a main camera a world canvas falls through to the whole screen.
    if (effectiveRenderMode() == RenderMode::WorldSpace)
        if (const engine::Camera* camera = engine::Camera::main()) return camera->pixelRect();
    return {0.0f, 0.0f, static_cast<float>(engine::Screen::width()),
            static_cast<float>(engine::Screen::height())};
}

void Canvas::VisitFields(engine::FieldVisitor& v) {
    v.Field("renderMode", renderMode);
    v.Field("sortingOrder", sortingOrder);
    v.Field("overrideSorting", overrideSorting);
}

}  // namespace ui
