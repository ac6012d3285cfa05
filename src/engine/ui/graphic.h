// Base of everything drawn on a canvas: colour, whether it takes hits, material, and the mesh it
// builds in its rectangle's local space at each rebuild (then changed by the MeshModifiers on its
// node, in component order).
#pragma once

#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/field_visitor.h"
#include "engine/matrix4x4.h"
#include "engine/rect.h"
#include "engine/ui/draw_list.h"
#include "engine/vector2.h"

namespace ui {

class Rect;
class Canvas;

FRAY_ENUM(MaterialKind, {MaterialKind::Default, "Default"}, {MaterialKind::Text, "Text"},
          {MaterialKind::Custom, "Custom"});

/// What a graphic builds its mesh in: its rectangle's local area and world matrix, and the screen
/// pixels per canvas unit of its canvas.
struct MeshContext {
    engine::Rect area;
    engine::Matrix4x4 world = engine::Matrix4x4::identity();
    float pixelsPerUnit = 1.0f;
};

/// One part of a graphic's mesh: quads of one texture, in local space.
struct MeshPart {
    DrawTexture texture;
    std::vector<UiVertex> vertices;
};

class Graphic : public engine::Component {
public:
    engine::Color color() const { return color_; }
    void set_color(engine::Color color) { color_ = color; }
    bool raycastTarget = true;
    MaterialKind material = MaterialKind::Default;
    /// Name of the material when `material` is Custom.
    std::string customMaterial;

    /// The rectangle on the same node, nullptr when there is none (the graphic is then not drawn).
    Rect* rect() const;
    /// The nearest canvas above.
    Canvas* canvas() const;

    /// The mesh in local space, modifiers applied (empty without a rectangle).
    std::vector<MeshPart> BuildMesh() const;
    std::vector<MeshPart> BuildMesh(const MeshContext& context) const;
    /// The context of its rectangle and canvas now.
    MeshContext CurrentContext() const;
    /// Whether a point of the local `area` hits the graphic; by default anywhere in it, edges included.
    virtual bool HitsLocalPoint(engine::Vector2 local, const engine::Rect& area) const;

    void OnEnable() override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    virtual void Populate(const MeshContext& context, std::vector<MeshPart>& out) const = 0;

private:
    engine::Color color_ = engine::Color::white();
};

/// A hook over a graphic's quads at each rebuild (spacing, gradients).
class MeshModifier : public engine::Component {
public:
    virtual void ModifyMesh(std::vector<UiVertex>& vertices) = 0;
};

}  // namespace ui
