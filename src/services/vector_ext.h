// Ground-plane angle operations on the platform's trigonometry, and engine rotations, for
// presentation only: results may differ between clients. The simulation uses the "Game" forms of
// math/vector_ext_game.h, which go through GameMath.
#pragma once

#include "engine/quaternion.h"
#include "engine/rect.h"
#include "math/ground_plane.h"

namespace VectorExt {

/// (cos, sin) of the angle.
engine::Vector2 Vector2ForAngle(float degree);
/// Counter-clockwise rotation in the vector's own axes.
engine::Vector2 Rotate(engine::Vector2 v, float degree);

/// atan2(v.y, v.x) in degrees, in [-180, 180].
float AngleCW(engine::Vector2 v);
/// -atan2(v.y, v.x) in degrees.
float AngleCCW(engine::Vector2 v);
/// Angle from `from` to `to` in [0, 360), in the same sense as AngleCWGame(from, to).
float AngleCW(engine::Vector2 from, engine::Vector2 to);
/// AngleCW(to, from).
float AngleCCW(engine::Vector2 from, engine::Vector2 to);

/// A point drawn uniformly in the rectangle, x first, from the engine's general random generator
/// (not the logic random): results differ between clients.
engine::Vector2 RandomPointInRect(const engine::Rect& rect);

}  // namespace VectorExt

namespace QuaternionExt {

/// The engine's rotation for Euler angles in degrees (z, then x, then y). Engine float arithmetic:
/// for debug drawing, not the simulation.
engine::Quaternion EulerGame(engine::Vector3 euler);
engine::Quaternion EulerGame(float x, float y, float z);

}  // namespace QuaternionExt
