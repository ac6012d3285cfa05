// The scale of a root screen canvas: a constant, or one that follows the screen size against a
// reference resolution, matching its width, its height or a blend of both.
#pragma once

#include "engine/component.h"
#include "engine/field_visitor.h"
#include "engine/vector2.h"

namespace ui {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
FRAY_ENUM(ScaleMode, {ScaleMode::ConstantPixelSize, "ConstantPixelSize"},
          {ScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"});

class CanvasScaler : public engine::Component {
public:
    ScaleMode uiScaleMode() const { return mode_; }
    void set_uiScaleMode(ScaleMode mode) { mode_ = mode; }
    engine::Vector2 referenceResolution() const { return reference_; }
    /// Throws ArgumentException for a size that is not positive and finite.
    void set_referenceResolution(engine::Vector2 value);
    /// 0 matches the width, 1 the height; writes are clamped to 0..1 (NaN to 0).
    float matchWidthOrHeight() const { return match_; }
    void set_matchWidthOrHeight(float value);
    /// The constant scale of ConstantPixelSize; writes are clamped to 0.01..100 (NaN to 1).
    float constantScaleFactor() const { return constant_; }
    void set_constantScaleFactor(float value);

    /// With the screen W x H and the reference w0 x h0:
    /// 2^lerp(log2(W / w0), log2(H / h0), match), or the constant.
    float scaleFactor() const;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnValidate() override;

private:
    ScaleMode mode_ = ScaleMode::ConstantPixelSize;
    engine::Vector2 reference_{800.0f, 600.0f};
    float match_ = 0.0f;
    float constant_ = 1.0f;
};

}  // namespace ui
