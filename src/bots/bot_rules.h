// The bots' pure decision rules: range and arrival tests, the choice of the enemy to engage,
// scattered aim, distance keeping and the random helpers, kept apart from the routines so that
// each rule can be checked with given draws.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "bots/bot_world.h"
#include "engine/vector2.h"
#include "engine/vector3.h"

namespace bots {

/// Arrival tolerance and re-plan threshold, metres.
inline constexpr float POSITION_DELTA = 0.3f;
/// Factor on squared distances for stealthed enemies.
inline constexpr float STEALTH_DISCOVERY_DISTANCE_SCALE = 0.25f;

/// Ground-plane (x, z) of a position.
engine::Vector2 Plane(engine::Vector3 position);
/// Squared ground-plane distance.
float PlaneDistanceSQ(engine::Vector3 a, engine::Vector3 b);
/// Normalised ground-plane vector from `from` to `to`; the zero vector for a zero difference.
engine::Vector2 PlaneDirection(engine::Vector3 from, engine::Vector3 to);

/// range.x² <= distanceSQ <= range.y² (range: minimum and maximum in metres).
bool InRange(float distanceSQ, engine::Vector2 range);
/// Within POSITION_DELTA on the ground plane.
bool OnPosition(engine::Vector3 self, engine::Vector3 position);
/// The destination moved by a squared 3D distance of at least POSITION_DELTA².
bool TargetPositionChanged(engine::Vector3 destination, engine::Vector3 lastDestination);

/// The enemy to fight among `actors` (in registry order), or nullopt: the nearest visible, living
/// enemy within engageDistance; a stealthed one only nearer than half the best distance so far,
/// a completely stealthed one never; on equal distances the later one.
std::optional<BotUnitView> PickEngageTarget(const BotUnitView& self, const std::vector<BotUnitView>& actors,
                                            float engageDistance);

/// `direction` turned on the ground plane by r³ × scatter degrees (r in [-1, 1]).
engine::Vector2 Scatter(engine::Vector2 direction, float r, float scatterDegrees);

/// How a shooter keeps its distance: back away, close in, or only aim.
enum class KeepMove { Back, Close, Hold };
KeepMove KeepDistance(float distanceSQ, engine::Vector2 keepRange);

/// The heavy punch's charge time for a draw r in [0, 1].
float PunchChargeTime(float r, float longestCharge);

/// The (k mod u + 1)-th unsafe point in index order (u unsafe points), or nullopt when none is
/// unsafe. `safe[i]` tells whether point i is safe.
std::optional<std::size_t> PickUnsafePoint(const std::vector<bool>& safe, std::int32_t k);

}  // namespace bots
