// Keyframed float curve with Hermite segments, as authored in data files. Evaluation is plain
// single-precision arithmetic in a fixed order, so it may run inside the logic tick.
#pragma once

#include <vector>

namespace engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
    constexpr Keyframe() = default;
    constexpr Keyframe(float t, float v, float in = 0.0f, float out = 0.0f)
        : time(t), value(v), inTangent(in), outTangent(out) {}
    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

/// What the curve does outside its first and last key.
enum class WrapMode { Clamp, Loop, PingPong };

class AnimationCurve {
public:
    AnimationCurve() = default;
    /// Keys are kept sorted by time (a stable sort, so equal times keep their order). A NaN key
    /// time throws ArgumentException, here, in set_keys and in AddKey.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    /// The curve's value at `time`: 0 with no keys, the key's value with one key.
    float Evaluate(float time) const;
    int length() const { return static_cast<int>(keys_.size()); }
    const std::vector<Keyframe>& keys() const { return keys_; }
    void set_keys(std::vector<Keyframe> keys);
    /// Inserts a key; returns its index, or -1 when a key already has that time.
    int AddKey(Keyframe key);
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    void RemoveKey(int index);
    WrapMode preWrapMode() const { return preWrap_; }
    void set_preWrapMode(WrapMode m) { preWrap_ = m; }
    WrapMode postWrapMode() const { return postWrap_; }
    void set_postWrapMode(WrapMode m) { postWrap_ = m; }

    static AnimationCurve Constant(float timeStart, float timeEnd, float value);
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    /// Smooth ease from (timeStart, valueStart) to (timeEnd, valueEnd) with flat ends.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

private:
    std::vector<Keyframe> keys_;
    WrapMode preWrap_ = WrapMode::Clamp;
    WrapMode postWrap_ = WrapMode::Clamp;
};

}  // namespace engine
