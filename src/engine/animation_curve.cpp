/*
 * Stores keys in time order and interpolates between the two that surround a requested time.
 * set_keys and AddKey establish that order and RemoveKey preserves it; Evaluate depends on it for
 * its binary search. Times outside the keys first go through Wrap, and the segment found goes to
 * EvaluateSegment.
 */
#include "engine/animation_curve.h"

#include <algorithm>
#include <cmath>

#include "engine/exception.h"
#include "engine/mathf.h"

namespace engine {
namespace {

// Hermite segment between two keys; an infinite tangent on either side holds the left value
// (a stepped curve).
float EvaluateSegment(const Keyframe& k0, const Keyframe& k1, float time) {
    // Evaluate passes keys with k0.time <= time < k1.time, so dt is positive there; the check
    // protects the division for other callers.
    const float dt = k1.time - k0.time;
    if (dt <= 0.0f) return k0.value;
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
    const float t = (time - k0.time) / dt;
    const float t2 = t * t;
    const float t3 = t2 * t;
    // Tangents are slopes per unit of time, while the weights below work on t from 0 to 1, hence
    // the scaling by the segment's length.
    const float m0 = k0.outTangent * dt;
    const float m1 = k1.inTangent * dt;
    // At t = 0.5 the weights are 0.5, 0.125, 0.5 and -0.125, so flat tangents give the mean of
    // both values.
    const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    const float h10 = t3 - 2.0f * t2 + t;
    const float h01 = -2.0f * t3 + 3.0f * t2;
    const float h11 = t3 - t2;
    return h00 * k0.value + h10 * m0 + h01 * k1.value + h11 * m1;
}

// Shifts time so that the first key sits at 0, folds it, and shifts back. For keys from 1 to 3 and
// time 3.5, the folding helper gets 2.5 with length 2.
float Wrap(float time, float start, float end, WrapMode mode) {
    const float length = end - start;
    if (length <= 0.0f) return start;
    switch (mode) {
        case WrapMode::Loop:
            return start + Mathf::Repeat(time - start, length);
        case WrapMode::PingPong:
            return start + Mathf::PingPong(time - start, length);
        case WrapMode::Clamp:
            break;
    }
    return Mathf::Clamp(time, start, end);
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    set_keys(std::move(keys));
}

void AnimationCurve::set_keys(std::vector<Keyframe> keys) {
    // A NaN time has no place in the order and would break the sort.
    for (const Keyframe& k : keys)
        if (std::isnan(k.time)) throw ArgumentException("a curve key time must not be NaN");
    // The sort works on the parameter, after the NaN check, so a rejected list leaves the stored
    // keys as they were.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    keys_ = std::move(keys);
}

int AnimationCurve::AddKey(Keyframe key) {
    if (std::isnan(key.time)) throw ArgumentException("a curve key time must not be NaN");
    // Finds the first key not earlier than the new one, which is both the only place to look for
    // an equal time and the insertion point. With keys at 0, 1 and 2, adding 1.5 returns index 2.
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (it != keys_.end() && it->time == key.time) return -1;
    it = keys_.insert(it, key);
    return static_cast<int>(it - keys_.begin());
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) throw ArgumentOutOfRangeException("curve key index out of range");
    keys_.erase(keys_.begin() + index);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (keys_.size() == 1) return keys_.front().value;
    const float start = keys_.front().time;
    const float end = keys_.back().time;
    // NaN fails every comparison below, so the search would end past the last key and dereference
    // it.
    if (std::isnan(time)) return keys_.front().value;
    if (time < start) time = Wrap(time, start, end, preWrap_);
    if (time > end) time = Wrap(time, start, end, postWrap_);
    // Answering both ends here leaves a time strictly inside, so the search result has a key
    // before it and is not the end. Where two keys share a time, the later one starts the segment,
    // which makes a jump.
    if (time <= start) return keys_.front().value;
    if (time >= end) return keys_.back().value;
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *it;
    const Keyframe& k0 = *(it - 1);
    return EvaluateSegment(k0, k1, time);
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return AnimationCurve({Keyframe(timeStart, value), Keyframe(timeEnd, value)});
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    // Equal times would divide by zero. Otherwise, using the slope on both sides turns the Hermite
    // segment into a straight line: from 0 to 10 over 2 seconds the slope is 5 and the middle is
    // 5.
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve(
        {Keyframe(timeStart, valueStart, 0.0f, slope), Keyframe(timeEnd, valueEnd, slope, 0.0f)});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    // The tangents default to zero, which gives the flat ends: a quarter of the way along, about
    // 0.156 of the change is done.
    return AnimationCurve({Keyframe(timeStart, valueStart), Keyframe(timeEnd, valueEnd)});
}

}  // namespace engine
