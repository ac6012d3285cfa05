// A canvas: the root of a UI tree drawn on the screen (with the shared UI camera) or in the world,
// with its sorting order; a nested canvas with its own sorting draws and takes input on its own.
#pragma once

#include <cstdint>

#include "engine/component.h"
#include "engine/field_visitor.h"
#include "engine/rect.h"
#include "engine/vector2.h"

namespace ui {

enum class RenderMode { ScreenSpace, WorldSpace };
FRAY_ENUM(RenderMode, {RenderMode::ScreenSpace, "ScreenSpace"}, {RenderMode::WorldSpace, "WorldSpace"});

class Canvas : public engine::Component {
public:
    Canvas();

    RenderMode renderMode = RenderMode::ScreenSpace;
    int sortingOrder = 0;
    /// A nested canvas with its own sorting order (it then draws and hit-tests separately).
    bool overrideSorting = false;

    /// No canvas on an active node above it.
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    /// The root's mode and sorting order (or this canvas's own, when it overrides sorting).
    RenderMode effectiveRenderMode() const { return rootCanvas()->renderMode; }
    int effectiveSortingOrder() const;
    /// The scale from canvas units to screen pixels: the root's scaler, else 1.
    float scaleFactor() const;
    /// Size in canvas units: the screen divided by the scale for a root screen canvas, else its
    /// rectangle's size.
    engine::Vector2 size() const;
    /// The pixels it draws to: the whole screen (the UI camera's rectangle) for a screen canvas,
    /// the main camera's for a world canvas.
    engine::Rect pixelRect() const;
    /// Order of creation, for ties of sorting order.
    std::uint64_t creationSerial() const { return serial_; }

    /// The nearest canvas at or above the node (active nodes only), nullptr when none.
    static Canvas* NearestAbove(const engine::Node& node);

    void VisitFields(engine::FieldVisitor& v) override;

private:
    std::uint64_t serial_;
};

}  // namespace ui
