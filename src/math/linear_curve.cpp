#include "math/linear_curve.h"

#include <cmath>
#include <string>

#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/mathf.h"
#include "engine/type_registry.h"

namespace {

// A bound on one curve's samples (64 MiB of floats): a last key far out is an authoring error.
constexpr double kMaxSamples = 16777216.0;

}  // namespace

float LinearCurve::duration() const {
    if (fps <= 0) return 0.0f;
    return static_cast<float>(frameCount()) / static_cast<float>(fps);
}

float LinearCurve::Evaluate(float time) const {
    if (values.empty()) return 0.0f;
    const float p = static_cast<float>(fps) * time;
    const int i = engine::Mathf::ToIntSaturated(p);  // towards zero; NaN gives 0
    if (i <= 0) return values.front();
    if (i < frameCount() - 1) {
        const auto k = static_cast<std::size_t>(i);
        return engine::Mathf::Lerp(values[k], values[k + 1], p - static_cast<float>(i));
    }
    return values.back();
}

void LinearCurve::LoadFromAnimationCurve(const engine::AnimationCurve& curve) {
    values.clear();
    if (fps <= 0 || curve.length() == 0) return;
    const float lastTime = curve.keys().back().time;
    if (!(lastTime > 0.0f)) return;
    // Sample until one lies at or beyond the last key, so Evaluate covers the whole curve.
    const double needed = std::ceil(static_cast<double>(lastTime) * fps) + 1.0;
    if (!(needed <= kMaxSamples))
        throw engine::ArgumentException("LinearCurve: a last key at " + std::to_string(lastTime) + " s at " +
                                        std::to_string(fps) + " samples per second needs too many samples");
    // One sample of margin: the float times may reach the last key one step later than the estimate.
    const int limit = static_cast<int>(needed) + 1;
    for (int i = 0; i < limit; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(fps);
        values.push_back(curve.Evaluate(t));
        if (t >= lastTime) break;
    }
}

void LinearCurve::VisitFields(engine::FieldVisitor& v) {
    v.Field("fps", fps);
    v.Field("values", values);
}

void LinearCurveAsset::VisitFields(engine::FieldVisitor& v) {
    v.Field("curve", curve);
}

FRAY_REGISTER_TYPE(LinearCurveAsset, "LinearCurveAsset", "Data/LinearCurveAsset");
