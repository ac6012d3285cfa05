// An authored UI clip (a data asset, $type "UI.AnimationClip"): curves over time that key a
// rectangle's pose, a graphic's colour or fill, a group's alpha or a node's active flag, on the
// player's node or a node below it by path.
#pragma once

#include <string>
#include <vector>

#include "engine/animation_curve.h"
#include "engine/asset.h"
#include "engine/field_visitor.h"

namespace ui {

enum class ClipProperty {
    PosX,
    PosY,
    SizeX,
    SizeY,
    AnchorMinX,
    AnchorMinY,
    AnchorMaxX,
    AnchorMaxY,
    PivotX,
    PivotY,
    ScaleX,
    ScaleY,
    ScaleZ,
    RotationZ,
    ColorR,
    ColorG,
    ColorB,
    ColorA,
    Alpha,
    FillAmount,
    Active
};
FRAY_ENUM(ClipProperty, {ClipProperty::PosX, "pos.x"}, {ClipProperty::PosY, "pos.y"},
          {ClipProperty::SizeX, "size.x"}, {ClipProperty::SizeY, "size.y"},
          {ClipProperty::AnchorMinX, "anchorMin.x"}, {ClipProperty::AnchorMinY, "anchorMin.y"},
          {ClipProperty::AnchorMaxX, "anchorMax.x"}, {ClipProperty::AnchorMaxY, "anchorMax.y"},
          {ClipProperty::PivotX, "pivot.x"}, {ClipProperty::PivotY, "pivot.y"},
          {ClipProperty::ScaleX, "scale.x"}, {ClipProperty::ScaleY, "scale.y"},
          {ClipProperty::ScaleZ, "scale.z"}, {ClipProperty::RotationZ, "rotation.z"},
          {ClipProperty::ColorR, "color.r"}, {ClipProperty::ColorG, "color.g"},
          {ClipProperty::ColorB, "color.b"}, {ClipProperty::ColorA, "color.a"},
          {ClipProperty::Alpha, "alpha"}, {ClipProperty::FillAmount, "fillAmount"},
          {ClipProperty::Active, "active"});

struct ClipCurve : engine::Authored {
    /// Node below the player ("Icon/Glow"), "" for the player's own node.
    std::string path;
    ClipProperty property = ClipProperty::PosX;
    engine::AnimationCurve curve;
    void VisitFields(engine::FieldVisitor& v) override;
};

class AnimationClip : public engine::Asset {
public:
    float length = 1.0f;
    bool loop = false;
    std::vector<ClipCurve> curves;

    /// Applies every curve at `time` to `root` and the nodes below it; a path that names no node,
    /// or a node without the keyed component, is skipped.
    void Sample(engine::Node& root, float time) const;

    void VisitFields(engine::FieldVisitor& v) override;
    /// Refuses a length that is not positive and finite.
    void OnAfterLoad() override;
};

}  // namespace ui
