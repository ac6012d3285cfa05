// The order in which canvases and their graphics draw (and, reversed, take hits): canvases by
// sorting order, ties drawn in reverse creation order (so the first created is on top and is hit
// first); within a canvas depth first in sibling order, a node's graphics in component order.
#pragma once

#include <vector>

#include "engine/rect.h"
#include "engine/ui/graphic.h"
#include "engine/vector2.h"

namespace ui {

class Canvas;
class Graphic;
class Rect;

/// A graphic of a canvas with what the walk down the tree found for it.
struct CanvasGraphic {
    Graphic* graphic;
    /// Its rectangle's area and world matrix, and the canvas scale.
    MeshContext context;
    /// The product of the group alphas above it, and whether every group above blocks hits.
    float alpha = 1.0f;
    bool blocksHits = true;
    /// The intersection of the RectClips above it, in canvas-world.
    bool clipped = false;
    engine::Rect clip;
};

/// Root canvases and nested canvases that override sorting, active and enabled, bottom first.
std::vector<Canvas*> CanvasesInDrawOrder();
/// The graphics drawn by a canvas (active, enabled, with a rectangle), in draw order; one walk down
/// the tree places every rectangle and folds the groups and clips.
std::vector<CanvasGraphic> GraphicsInDrawOrder(Canvas& canvas);
/// The axis-aligned bounds (x and y) of a local area's corners through a world matrix.
engine::Rect WorldBounds(const engine::Rect& area, const engine::Matrix4x4& world);
/// The point of a rectangle's plane (given by its world matrix) under a screen-canvas pixel (the UI
/// camera looks along +z), in local space; false when the plane is seen edge-on.
bool ScreenToLocal(const engine::Matrix4x4& world, engine::Vector2 screen, engine::Vector2& local);

}  // namespace ui
