// The rectangle of a UI node: anchors in the parent's rectangle, pivot, anchored position and size
// delta. Geometry (rectangle, world matrix, corners) is computed on every read from these fields
// and the parent's rectangle, so it is current after any write; the node's transform is kept in
// step (its local position follows the anchors), and a pose written to the transform directly
// (a world position, a new parent) is taken over into the anchored position.
#pragma once

#include <array>

#include "engine/component.h"
#include "engine/matrix4x4.h"
#include "engine/quaternion.h"
#include "engine/rect.h"
#include "engine/vector2.h"
#include "engine/vector3.h"

namespace ui {

class Canvas;

enum class Axis { Horizontal = 0, Vertical = 1 };

class Rect : public engine::Component {
public:
    engine::Vector2 anchorMin() const { return anchorMin_; }
    engine::Vector2 anchorMax() const { return anchorMax_; }
    engine::Vector2 pivot() const { return pivot_; }
    engine::Vector2 anchoredPosition() const;
    engine::Vector2 sizeDelta() const { return sizeDelta_; }
    /// Setters throw ArgumentException for a value that is not finite.
    void set_anchorMin(engine::Vector2 value);
    void set_anchorMax(engine::Vector2 value);
    void set_pivot(engine::Vector2 value);
    void set_anchoredPosition(engine::Vector2 value);
    void set_sizeDelta(engine::Vector2 value);
    /// Lower-left and upper-right corners relative to the anchors.
    engine::Vector2 offsetMin() const;
    engine::Vector2 offsetMax() const;
    void set_offsetMin(engine::Vector2 value);
    void set_offsetMax(engine::Vector2 value);
    /// Makes the rectangle `size` long on one axis, keeping anchors and pivot.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    /// The rectangle in local space, relative to the pivot.
    engine::Rect rect() const;
    /// Corners in local space: bottom-left, top-left, top-right, bottom-right.
    std::array<engine::Vector3, 4> GetLocalCorners() const;
    std::array<engine::Vector3, 4> GetWorldCorners() const;
    /// A point given as fractions of the rectangle (0, 0 bottom-left; 1, 1 top-right), in local space.
    engine::Vector3 FractionToLocal(engine::Vector2 fraction) const;

    engine::Matrix4x4 localToWorldMatrix() const;
    engine::Matrix4x4 worldToLocalMatrix() const;
    engine::Vector3 TransformPoint(engine::Vector3 local) const;
    engine::Vector3 InverseTransformPoint(engine::Vector3 world) const;
    /// Position of the pivot in the parent's space (from the anchors) and in the world.
    engine::Vector3 localPosition() const;
    engine::Vector3 position() const;
    /// Moves the pivot to a world point; the anchored position (and the local z) take it up.
    void set_position(engine::Vector3 world);
    engine::Quaternion rotation() const;
    void set_rotation(engine::Quaternion world);
    engine::Vector3 right() const;
    /// Turns the rectangle about its normal so that its right axis points along `direction`.
    void set_right(engine::Vector3 direction);

    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling();
    void SetAsLastSibling();

    /// The rectangle of the parent node, nullptr when it has none.
    Rect* parentRect() const;
    /// The screen canvas that places this rectangle (its own root screen canvas), else nullptr.
    Canvas* drivingCanvas() const;

    /// The local area and world matrix of a rectangle.
    struct Placement {
        engine::Rect area;
        engine::Matrix4x4 world = engine::Matrix4x4::identity();
    };
    /// The placement given the parent rectangle's (nullptr when the parent has none), in one step:
    /// the resolve pass walks a tree top-down with it.
    Placement PlaceUnder(const Placement* parent) const;
    /// The same, finding the parent's placement first (and bringing the chain in step).
    Placement Place() const;

    /// Checks authored values: anchors inside 0..1 with min <= max, and every value finite and
    /// within +-1e6. Throws ArgumentException naming the field.
    static void CheckAuthored(engine::Vector2 anchorMin, engine::Vector2 anchorMax, engine::Vector2 pivot,
                              engine::Vector2 pos, engine::Vector2 size);

    /// Takes its pose into the transform, so that later direct writes are taken over.
    void Awake() override { Sync(); }
    void VisitFields(engine::FieldVisitor& v) override;
    void OnValidate() override;

private:
    // Brings the transforms of the chain in step with their anchored poses (taking over direct
    // writes first) and returns this rectangle's area and world matrix.
    void Sync() const;
    engine::Vector2 ReferenceIn(const engine::Rect& parentArea) const;
    engine::Matrix4x4 ParentMatrix() const;

    engine::Vector2 anchorMin_{0.5f, 0.5f};
    engine::Vector2 anchorMax_{0.5f, 0.5f};
    engine::Vector2 pivot_{0.5f, 0.5f};
    engine::Vector2 sizeDelta_{100.0f, 100.0f};
    mutable engine::Vector2 anchored_;
    mutable engine::Vector3 written_;
    mutable bool synced_ = false;
};

}  // namespace ui
