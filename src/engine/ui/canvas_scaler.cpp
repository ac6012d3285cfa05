/*
 * Yields the factor between canvas units and pixels, either fixed or worked out from the current
 * screen size on each call. The setters keep the values in range; OnValidate tests the same ranges
 * but throws where the match and constant setters would clamp.
 */
#include "engine/ui/canvas_scaler.h"

#include <cmath>

#include "engine/camera.h"
#include "engine/exception.h"
#include "engine/mathf.h"

namespace ui {

void CanvasScaler::set_referenceResolution(engine::Vector2 value) {
    // The negated comparison also rejects NaN, which fails every comparison.
    if (!(value.x > 0.0f && value.y > 0.0f) || !std::isfinite(value.x) || !std::isfinite(value.y))
        throw engine::ArgumentException("referenceResolution must be positive and finite");
    reference_ = value;
}

void CanvasScaler::set_matchWidthOrHeight(float value) {
    match_ = std::isnan(value) ? 0.0f : engine::Mathf::Clamp01(value);
}

void CanvasScaler::set_constantScaleFactor(float value) {
    constant_ = std::isnan(value) ? 1.0f : engine::Mathf::Clamp(value, 0.01f, 100.0f);
}

float CanvasScaler::scaleFactor() const {
    if (mode_ == ScaleMode::ConstantPixelSize) return constant_;
    const float wide = std::log2(static_cast<float>(engine::Screen::width()) / reference_.x);
    const float high = std::log2(static_cast<float>(engine::Screen::height()) / reference_.y);
    // Blending logarithms lets opposite ratios cancel: a 1600 x 300 screen against 800 x 600 gives
    // 1 and -1, so a match of 0.5 yields 2^0 = 1, where averaging 2 and 0.5 would give 1.25.
    return std::exp2(wide + (high - wide) * match_);
}

void CanvasScaler::VisitFields(engine::FieldVisitor& v) {
    v.Field("uiScaleMode", mode_);
    v.Field("referenceResolution", reference_);
    v.Field("matchWidthOrHeight", match_);
    v.Field("scaleFactor", constant_);
}

void CanvasScaler::OnValidate() {
    // Assigns the value to itself just to run the setter's check.
    set_referenceResolution(reference_);
    if (!(match_ >= 0.0f && match_ <= 1.0f))
        throw engine::ArgumentException("matchWidthOrHeight must lie in 0..1");
    if (!(constant_ >= 0.01f && constant_ <= 100.0f))
        throw engine::ArgumentException("scaleFactor must lie in 0.01..100");
}

}  // namespace ui
