/*
 * Computes bot decisions from the arguments alone: random draws are passed in, and no state is
 * kept between calls. Distances are compared squared against squared limits and ignore height,
 * except in TargetPositionChanged, which counts it.
 */
#include "bots/bot_rules.h"

#include <cmath>

#include "services/vector_ext.h"

namespace bots {

engine::Vector2 Plane(engine::Vector3 position) {
    return {position.x, position.z};
}

float PlaneDistanceSQ(engine::Vector3 a, engine::Vector3 b) {
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return dx * dx + dz * dz;
}

engine::Vector2 PlaneDirection(engine::Vector3 from, engine::Vector3 to) {
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // The negated test also catches NaN, and the second one an overflowed length; both would spoil
    // the division. An offset of (3, 4) gives (0.6, 0.8).
    if (!(length > 0.0f) || !std::isfinite(length)) return {0.0f, 0.0f};
    return {dx / length, dz / length};
}

bool InRange(float distanceSQ, engine::Vector2 range) {
    return range.x * range.x <= distanceSQ && distanceSQ <= range.y * range.y;
}

bool OnPosition(engine::Vector3 self, engine::Vector3 position) {
    return PlaneDistanceSQ(self, position) <= POSITION_DELTA * POSITION_DELTA;
}

bool TargetPositionChanged(engine::Vector3 destination, engine::Vector3 lastDestination) {
    const float dx = destination.x - lastDestination.x;
    const float dy = destination.y - lastDestination.y;
    const float dz = destination.z - lastDestination.z;
    return dx * dx + dy * dy + dz * dz >= POSITION_DELTA * POSITION_DELTA;
}

std::optional<BotUnitView> PickEngageTarget(const BotUnitView& self, const std::vector<BotUnitView>& actors,
                                            float engageDistance) {
    // Starts at the squared radius and shrinks with each pick. At 8 m it is 64, so a stealthed
    // enemy must be below 16, nearer than 4 m; after a pick at 6 m it must be nearer than 3 m.
    float best = engageDistance * engageDistance;
    std::optional<BotUnitView> result;
    for (const BotUnitView& other : actors) {
        if (!BotWorld::IsEngageCandidate(other, self.team)) continue;
        const float d = PlaneDistanceSQ(self.position, other.position);
        bool take = false;
        // Infrared exposure cancels both kinds of stealth.
        if (other.infraredExposed || !other.stealth) {
            take = d <= best;
        } else if (!other.completeStealth) {
            take = d <= best && d < best * STEALTH_DISCOVERY_DISTANCE_SCALE;
        }
        if (take) {
            best = d;
            result = other;
        }
    }
    return result;
}

engine::Vector2 Scatter(engine::Vector2 direction, float r, float scatterDegrees) {
    // The cube keeps the sign and favours small angles: r = 0.5 with 10 degrees turns by 1.25.
    return VectorExt::Rotate(direction, r * r * r * scatterDegrees);
}

KeepMove KeepDistance(float distanceSQ, engine::Vector2 keepRange) {
    // Both bounds count as Hold: for a range of 3 to 5, squared distances from 9 to 25.
    if (distanceSQ < keepRange.x * keepRange.x) return KeepMove::Back;
    if (distanceSQ > keepRange.y * keepRange.y) return KeepMove::Close;
    return KeepMove::Hold;
}

float PunchChargeTime(float r, float longestCharge) {
    return r * r * r * longestCharge;
}

std::optional<std::size_t> PickUnsafePoint(const std::vector<bool>& safe, std::int32_t k) {
    std::int32_t unsafe = 0;
    for (bool s : safe) unsafe += s ? 0 : 1;
    if (unsafe == 0 || k < 0) return std::nullopt;
    // With two unsafe points, k = 3 leaves 1 and picks the second.
    std::int32_t wanted = k % unsafe;
    for (std::size_t i = 0; i < safe.size(); ++i) {
        if (safe[i]) continue;
        if (wanted == 0) return i;
        --wanted;
    }
    return std::nullopt;
}

}  // namespace bots
