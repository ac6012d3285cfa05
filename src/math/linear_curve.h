// LinearCurve: a float curve stored as samples at a fixed rate and read back by linear
// interpolation; LinearCurveAsset holds one as a data asset of its own.
#pragma once

#include <vector>

#include "engine/animation_curve.h"
#include "engine/asset.h"

namespace engine {
class FieldVisitor;
}

class LinearCurve {
public:
    /// Samples per second.
    int fps = 30;
    /// Sample i is the value at i / fps seconds.
    std::vector<float> values;

    int frameCount() const { return static_cast<int>(values.size()); }
    /// frameCount / fps seconds: one interval past the last sample. 0 for a rate of 0 or less.
    float duration() const;
    /// The first sample for times below 1 / fps, the last from the last sample's time on, linear
    /// in between; 0 without samples.
    float Evaluate(float time) const;
    /// Refills the samples from the curve at times i / fps, up to the first sample at or after the
    /// curve's last key; no samples when it has no keys, its last key is at time 0 or earlier, or
    /// the rate is 0 or less. Throws engine::ArgumentException when that takes over 2^24 samples.
    void LoadFromAnimationCurve(const engine::AnimationCurve& curve);

    void VisitFields(engine::FieldVisitor& v);
};

class LinearCurveAsset : public engine::Asset {
public:
    LinearCurve curve;

    void VisitFields(engine::FieldVisitor& v) override;
};
