// The order in which canvases and their graphics draw (and, reversed, take hits): canvases by
// sorting order, ties drawn in reverse creation order (so the first created is on top and is hit
// first); within a canvas depth first in sibling order, a node's graphics in component order.
#pragma once

#include <vector>

#include "engine/rect.h"
#include "engine/vector2.h"

namespace ui {

class Canvas;
class Graphic;
class Rect;

struct CanvasGraphic {
    Graphic* graphic;
    /// The intersection of the RectClips above it, in canvas-world.
    bool clipped = false;
    engine::Rect clip;
};

/// Root canvases and nested canvases that override sorting, active and enabled, bottom first.
std::vector<Canvas*> CanvasesInDrawOrder();
/// The graphics drawn by a canvas (active, enabled, with a rectangle), in draw order.
std::vector<CanvasGraphic> GraphicsInDrawOrder(Canvas& canvas);
/// The axis-aligned bounds of the rectangle's world corners (x and y).
engine::Rect WorldBounds(const Rect& rect);
/// The point of the rectangle's plane under a screen-canvas pixel (the UI camera looks along +z),
/// in the rectangle's local space; false when the plane is seen edge-on.
bool ScreenToLocal(const Rect& rect, engine::Vector2 screen, engine::Vector2& local);

}  // namespace ui
