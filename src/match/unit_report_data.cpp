/*
 * Tells whether two unit records agree, testing the exactly compared members first and the two
 * squared distances last.
 */
#include "match/unit_report_data.h"

namespace {

// Squared length of a - b, in single precision.
float DistanceSquared(const engine::Vector3& a, const engine::Vector3& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

bool operator==(const UnitReportData& a, const UnitReportData& b) {
    // A NaN coordinate fails this bound, so such a record differs even from itself.
    constexpr float kClose = 9.99999944e-11f;
    return a.id == b.id && a.rot == b.rot && a.stateIndex == b.stateIndex && a.stateTime == b.stateTime &&
           DistanceSquared(a.pos, b.pos) < kClose && DistanceSquared(a.velocity, b.velocity) < kClose;
}
