// Ground-plane helpers without trigonometry, shared by the simulation and presentation. Simulation
// code carries ground positions as (z, x) pairs (ZX, back with SwapXY); a heading is in degrees, 0
// along +z, 90 along +x, clockwise seen from above. The angle operations are in
// math/vector_ext_game.h (through GameMath, for the simulation) and services/vector_ext.h (platform
// trigonometry, for presentation only).
#pragma once

#include <cmath>

#include "engine/vector2.h"
#include "engine/vector3.h"
#include "math/angles.h"

namespace VectorExt {

inline constexpr float kDeg2Rad = GameAngles::kDeg2Rad;
inline constexpr float kRad2Deg = GameAngles::kRad2Deg;

inline engine::Vector2 Rotate90CW(engine::Vector2 v) {
    return {v.y, -v.x};
}
inline engine::Vector2 Rotate90CCW(engine::Vector2 v) {
    return {-v.y, v.x};
}

/// The z of the 3D cross product.
inline float Cross(engine::Vector2 x, engine::Vector2 y) {
    return x.x * y.y - x.y * y.x;
}
inline bool ClockWiseTo(engine::Vector2 x, engine::Vector2 y) {
    return Cross(x, y) > 0.0f;
}
inline bool CounterClockWiseTo(engine::Vector2 x, engine::Vector2 y) {
    return Cross(x, y) < 0.0f;
}
inline engine::Vector2 Abs(engine::Vector2 v) {
    return {std::fabs(v.x), std::fabs(v.y)};
}
inline engine::Vector3 Abs(engine::Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

inline engine::Vector2 XY(engine::Vector3 v) {
    return {v.x, v.y};
}
inline engine::Vector2 YX(engine::Vector3 v) {
    return {v.y, v.x};
}
inline engine::Vector2 XZ(engine::Vector3 v) {
    return {v.x, v.z};
}
/// The ground-plane pair of the physics layer.
inline engine::Vector2 ZX(engine::Vector3 v) {
    return {v.z, v.x};
}
inline engine::Vector2 YZ(engine::Vector3 v) {
    return {v.y, v.z};
}
inline engine::Vector2 ZY(engine::Vector3 v) {
    return {v.z, v.y};
}
/// Turns a ground-plane pair back into (x, z) order, and back again.
inline engine::Vector2 SwapXY(engine::Vector2 v) {
    return {v.y, v.x};
}

/// Shared by the plain and "Game" forms: the angle difference folded into [0, 360).
inline float FoldAngleDifference(float d) {
    if (d > 360.0f) return d - 360.0f;
    if (d < 0.0f) return d + 360.0f;
    return d;
}

}  // namespace VectorExt
