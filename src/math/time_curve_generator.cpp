/*
 * Builds a curve from playback time to progress out of a list of speed segments. SetSpeedDataCount
 * and SetSpeedData fill the list first; GenerateCurve then makes two passes, one to find each
 * segment's neighbouring speeds and one to place its keys while adding up the playback time.
 * Progress outside the segments runs at speed 1.
 */
#include "math/time_curve_generator.h"

#include <string>

#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/mathf.h"

void TimeCurveGenerator::SpeedData::VisitFields(engine::FieldVisitor& v) {
    v.Field("start", start);
    v.Field("end", end);
    v.Field("speed", speed);
    v.Field("blendIn", blendIn);
    v.Field("blendOut", blendOut);
    v.Field("prevSpeed", prevSpeed);
    v.Field("nextSpeed", nextSpeed);
    v.Field("connected", connected);
}

void TimeCurveGenerator::SetSpeedData(int index, float start, float end, float speed, float blendIn,
                                      float blendOut) {
    const std::size_t wanted = speedDataCount > 0 ? static_cast<std::size_t>(speedDataCount) : 0;
    // An array that is long enough stays as it is, so a lower count keeps the surplus entries. The
    // index check below goes by the array's size, not by speedDataCount.
    if (datas.size() < wanted) datas.assign(wanted, SpeedData{});
    if (index < 0 || static_cast<std::size_t>(index) >= datas.size())
        throw engine::IndexOutOfRangeException("TimeCurveGenerator: speed data index " +
                                               std::to_string(index) + " outside the " +
                                               std::to_string(datas.size()) + " entries");
    SpeedData& d = datas[static_cast<std::size_t>(index)];
    d.start = start;
    d.end = end;
    d.speed = speed;
    d.blendIn = blendIn;
    d.blendOut = blendOut;
}

void TimeCurveGenerator::GenerateCurve() {
    const int n = speedDataCount;
    if (n > 0 && datas.size() < static_cast<std::size_t>(n))
        throw engine::InvalidOperationException("TimeCurveGenerator: " + std::to_string(n) +
                                                " segments in use but only " + std::to_string(datas.size()) +
                                                " speed data entries");
    for (int i = 0; i < n; ++i) {
        SpeedData& d = datas[static_cast<std::size_t>(i)];
        if (i == 0) {
            d.prevSpeed = 1.0f;
        } else if (const SpeedData& prev = datas[static_cast<std::size_t>(i - 1)]; prev.end >= d.start) {
            d.connected = true;
            d.prevSpeed = prev.speed;
        } else {
            d.prevSpeed = 1.0f;
        }
        // The same touching test as above, seen from the other side, so both segments agree on
        // whether they share a border.
        const bool nextTouches = i < n - 1 && datas[static_cast<std::size_t>(i + 1)].start <= d.end;
        d.nextSpeed = nextTouches ? datas[static_cast<std::size_t>(i + 1)].speed : 1.0f;
    }

    engine::AnimationCurve curve;
    if (n <= 0) {
        curve.AddKey(engine::Keyframe(1.0f, 1.0f, 1.0f, 1.0f));
        timeCurve = curve;
        return;
    }
    // Progress before the first segment runs at speed 1 from the origin, so the curve needs a key
    // there.
    if (datas[0].start > 0.0f) curve.AddKey(engine::Keyframe(0.0f, 0.0f, 1.0f, 1.0f));

    float prevEnd = 0.0f;
    float t = 0.0f;
    for (int i = 0; i < n; ++i) {
        const SpeedData& d = datas[static_cast<std::size_t>(i)];
        const float s = d.start, e = d.end, v = d.speed, bi = d.blendIn, bo = d.blendOut;
        const float ps = d.prevSpeed, ns = d.nextSpeed;
        // A gap (or an overlap) before the segment is crossed at speed 1.
        const float t0 = s == prevEnd ? t : t + (s - prevEnd);
        const float len = e - s;
        float valueIn = s, timeIn = t0;
        if (bi > 0.0f) {
            // Average speed over the blend: halfway between ps and v for a very short blend, and v
            // itself at bi = 0.5. With v = 2, ps = 1 and bi = 0.25 it is Lerp(1.5, 2, 0.5) = 1.75.
            const float rateIn = engine::Mathf::Lerp((v + ps) * 0.5f, v, 2.0f * bi);
            valueIn = s + len * bi;
            timeIn = t0 + len * bi / rateIn;
        }
        // The whole segment takes len / v whatever the blends are; they only move the inner keys.
        // A length of 0.4 at speed 2 takes 0.2.
        const float t1 = t0 + len / v;
        float valueOut = e, timeOut = t1;
        if (bo > 0.0f) {
            const float rateOut = engine::Mathf::Lerp((v + ns) * 0.5f, v, 2.0f * bo);
            valueOut = e - len * bo;
            timeOut = t1 - len * bo / rateOut;
        }
        // The middle part makes up for the blends. With the numbers above, s = 0, t0 = 0 and no
        // blend out, it covers 0.3 in about 0.143, a slope of 2.1 rather than 2.
        const float slope = (valueOut - valueIn) / (timeOut - timeIn);
        if (bi > 0.0f) {
            if (!d.connected) curve.AddKey(engine::Keyframe(t0, s, ps, ps));
            curve.AddKey(engine::Keyframe(timeIn, valueIn, slope, slope));
        } else if (!d.connected) {
            curve.AddKey(engine::Keyframe(t0, s, ps, slope));
        }
        if (bo > 0.0f) {
            curve.AddKey(engine::Keyframe(timeOut, valueOut, slope, slope));
            curve.AddKey(engine::Keyframe(t1, e, ns, ns));
        } else {
            curve.AddKey(engine::Keyframe(t1, e, slope, ns));
        }
        prevEnd = e;
        t = t1;
    }
    const float lastEnd = datas[static_cast<std::size_t>(n - 1)].end;
    // The rest runs at speed 1: a last end of 0.8 reached at t = 0.5 puts the final key at time
    // 0.7.
    if (lastEnd < 1.0f) curve.AddKey(engine::Keyframe(t + 1.0f - lastEnd, 1.0f, 1.0f, 1.0f));
    timeCurve = curve;
}

void TimeCurveGenerator::VisitFields(engine::FieldVisitor& v) {
    v.Field("speedDataCount", speedDataCount);
    v.Field("datas", datas);
    v.Field("timeCurve", timeCurve);
}
