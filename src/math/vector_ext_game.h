// The ground-plane angle operations of VectorExt that feed the simulation: their trigonometry goes
// through GameMath (the plug-in's functions), so every client computes the same bits. They live in
// the maths layer with GameMath; the platform-trigonometry forms are presentation services.
#pragma once

#include "math/ground_plane.h"

namespace VectorExt {

/// (cos, sin) of the angle in degrees.
engine::Vector2 Vector2ForAngleGame(float degree);
/// Counter-clockwise rotation in the vector's own axes.
engine::Vector2 RotateGame(engine::Vector2 v, float degree);
/// Rotates a 3D vector about the vertical axis: a positive angle turns +z toward +x, like a heading.
engine::Vector3 PlainRotateGame(engine::Vector3 vector, float degree);
/// atan2(v.y, v.x) in degrees.
float AngleCWGame(engine::Vector2 v);
/// -atan2(v.y, v.x) in degrees.
float AngleCCWGame(engine::Vector2 v);
/// Angle of `to` minus angle of `from`, folded into [0, 360).
float AngleCWGame(engine::Vector2 from, engine::Vector2 to);
/// AngleCWGame(to, from).
float AngleCCWGame(engine::Vector2 from, engine::Vector2 to);
/// Heading of a 3D direction on the ground plane: 0 along +z, 90 along +x.
float PlainEulerY(engine::Vector3 vector);

}  // namespace VectorExt
