// Float helpers for the ground plane. Simulation code carries ground positions as (z, x) pairs
// (ZX, back with SwapXY); a heading is in degrees, 0 along +z, 90 along +x, clockwise from above.
// The operations here use the platform's trigonometry and serve presentation; the forms ending in
// "Game" (math/vector_ext_game.h) use GameMath and are the ones the simulation calls. VectorExt is a
// namespace so that those forms, which live in the maths layer above core, can join it.
#pragma once

#include "engine/quaternion.h"
#include "engine/rect.h"
#include "engine/vector2.h"
#include "engine/vector3.h"

namespace VectorExt {

using engine::Vector2;
using engine::Vector3;

inline constexpr float kDeg2Rad = 0.017453292f;
inline constexpr float kRad2Deg = 57.29578f;

/// (cos, sin) of the angle.
Vector2 Vector2ForAngle(float degree);
/// Counter-clockwise rotation in the vector's own axes.
Vector2 Rotate(Vector2 v, float degree);
inline Vector2 Rotate90CW(Vector2 v) {
    return {v.y, -v.x};
}
inline Vector2 Rotate90CCW(Vector2 v) {
    return {-v.y, v.x};
}

/// atan2(v.y, v.x) in degrees, in [-180, 180].
float AngleCW(Vector2 v);
/// -atan2(v.y, v.x) in degrees.
float AngleCCW(Vector2 v);
/// Angle from `from` to `to` in [0, 360), in the same sense as AngleCWGame(from, to).
float AngleCW(Vector2 from, Vector2 to);
/// AngleCW(to, from).
float AngleCCW(Vector2 from, Vector2 to);

/// The z of the 3D cross product.
inline float Cross(Vector2 x, Vector2 y) {
    return x.x * y.y - x.y * y.x;
}
inline bool ClockWiseTo(Vector2 x, Vector2 y) {
    return Cross(x, y) > 0.0f;
}
inline bool CounterClockWiseTo(Vector2 x, Vector2 y) {
    return Cross(x, y) < 0.0f;
}
Vector2 Abs(Vector2 v);
Vector3 Abs(Vector3 v);

inline Vector2 XY(Vector3 v) {
    return {v.x, v.y};
}
inline Vector2 YX(Vector3 v) {
    return {v.y, v.x};
}
inline Vector2 XZ(Vector3 v) {
    return {v.x, v.z};
}
/// The ground-plane pair of the physics layer.
inline Vector2 ZX(Vector3 v) {
    return {v.z, v.x};
}
inline Vector2 YZ(Vector3 v) {
    return {v.y, v.z};
}
inline Vector2 ZY(Vector3 v) {
    return {v.z, v.y};
}
/// Turns a ground-plane pair back into (x, z) order, and back again.
inline Vector2 SwapXY(Vector2 v) {
    return {v.y, v.x};
}

/// A point drawn uniformly in the rectangle, x first, from the engine's general random generator
/// (not the logic random): results differ between clients.
Vector2 RandomPointInRect(const engine::Rect& rect);

/// Shared by the plain and "Game" forms: the angle difference folded into [0, 360).
inline float FoldAngleDifference(float d) {
    if (d > 360.0f) return d - 360.0f;
    if (d < 0.0f) return d + 360.0f;
    return d;
}

}  // namespace VectorExt

namespace QuaternionExt {

/// The engine's rotation for Euler angles in degrees (z, then x, then y). Engine float arithmetic:
/// for debug drawing, not the simulation.
engine::Quaternion EulerGame(engine::Vector3 euler);
engine::Quaternion EulerGame(float x, float y, float z);

}  // namespace QuaternionExt
