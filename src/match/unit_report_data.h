// One unit's record of the desync report (44 bytes on the wire) and the comparison that tells
// whether two clients agree on the unit.
#pragma once

#include <cstdint>

#include "engine/vector3.h"

struct UnitReportData {
    std::int32_t id = 0;
    /// Logic position: x, height, z.
    engine::Vector3 pos{0.0f, 0.0f, 0.0f};
    /// Hit points (actors), else 0; not compared.
    std::int32_t hp = 0;
    /// Heading on the ground plane, degrees.
    float rot = 0.0f;
    /// Plane velocity x, height velocity, plane velocity y.
    engine::Vector3 velocity{0.0f, 0.0f, 0.0f};
    /// Index of the current action-player state, -1 when none.
    std::int32_t stateIndex = -1;
    /// Seconds in that state, 0 when none.
    float stateTime = 0.0f;

    /// Two clients agree on a unit when id, heading, state index and state time are exactly equal
    /// and position and velocity each differ by less than 1e-5 (squared length below
    /// 9.99999944e-11); hit points are not compared.
    friend bool operator==(const UnitReportData& a, const UnitReportData& b);
    friend bool operator!=(const UnitReportData& a, const UnitReportData& b) { return !(a == b); }
};
