// TimeCurveGenerator: an authoring tool that builds a keyframed time curve (playback time to
// normalised progress) from speed segments: each segment plays at its own speed, blending in from
// and out to its neighbours' speeds, with speed 1 between and after segments.
#pragma once

#include <vector>

#include "engine/animation_curve.h"

namespace engine {
class FieldVisitor;
}

class TimeCurveGenerator {
public:
    struct SpeedData {
        /// Where the segment begins and ends on the progress axis.
        float start = 0.0f;
        float end = 0.0f;
        /// Progress per unit of time inside the segment.
        float speed = 0.0f;
        /// Fractions of the segment's length over which the speed blends in and out.
        float blendIn = 0.0f;
        float blendOut = 0.0f;
        /// Set by GenerateCurve: the speeds the blends start from and end at.
        float prevSpeed = 0.0f;
        float nextSpeed = 0.0f;
        /// Set (never cleared) by GenerateCurve when the segment starts at or before the previous end.
        bool connected = false;

        void VisitFields(engine::FieldVisitor& v);
    };

    int speedDataCount = 0;
    std::vector<SpeedData> datas;
    engine::AnimationCurve timeCurve;

    /// Stores the count; the array grows later, in SetSpeedData.
    void SetSpeedDataCount(int count) { speedDataCount = count; }
    /// Replaces a missing or too short array by speedDataCount zeroed entries (earlier entries are not
    /// kept), then stores the five values. Throws engine::IndexOutOfRangeException for an index
    /// outside the array.
    void SetSpeedData(int index, float start, float end, float speed, float blendIn, float blendOut);
    /// Builds a new curve into timeCurve. Throws engine::InvalidOperationException when datas holds
    /// fewer than speedDataCount entries.
    void GenerateCurve();

    void VisitFields(engine::FieldVisitor& v);
};
