// The ground-plane angle operations of VectorExt that feed the simulation: their trigonometry goes
// through GameMath (the plug-in's functions), so every client computes the same bits. They live in
// the maths layer because core, where the plain forms are, sits below GameMath.
#pragma once

#include "core/vector_ext.h"

namespace VectorExt {

/// (cos, sin) of the angle in degrees.
Vector2 Vector2ForAngleGame(float degree);
/// Counter-clockwise rotation in the vector's own axes.
Vector2 RotateGame(Vector2 v, float degree);
/// Rotates a 3D vector about the vertical axis: a positive angle turns +z toward +x, like a heading.
Vector3 PlainRotateGame(Vector3 vector, float degree);
/// atan2(v.y, v.x) in degrees.
float AngleCWGame(Vector2 v);
/// -atan2(v.y, v.x) in degrees.
float AngleCCWGame(Vector2 v);
/// Angle of `to` minus angle of `from`, folded into [0, 360).
float AngleCWGame(Vector2 from, Vector2 to);
/// AngleCWGame(to, from).
float AngleCCWGame(Vector2 from, Vector2 to);
/// Heading of a 3D direction on the ground plane: 0 along +z, 90 along +x.
float PlainEulerY(Vector3 vector);

}  // namespace VectorExt
