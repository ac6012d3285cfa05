/*
 * Computes angles and rotations in a plane, turning degrees into radians for GameMath and its
 * results back into degrees.
 */
#include "math/vector_ext_game.h"

#include "math/game_math.h"

namespace VectorExt {

using engine::Vector2;
using engine::Vector3;

Vector2 Vector2ForAngleGame(float degree) {
    const float r = degree * kDeg2Rad;
    return {GameMath::Cos(r), GameMath::Sin(r)};
}

Vector2 RotateGame(Vector2 v, float degree) {
    const float r = degree * kDeg2Rad;
    const float c = GameMath::Cos(r);
    const float s = GameMath::Sin(r);
    return {v.x * c - v.y * s, v.y * c + v.x * s};
}

Vector3 PlainRotateGame(Vector3 vector, float degree) {
    // Passing z as the first axis and x as the second makes RotateGame turn +z toward +x: (0, y,
    // 1) by 90 degrees gives about (1, y, 0).
    const Vector2 q = RotateGame({vector.z, vector.x}, degree);
    return {q.y, vector.y, q.x};
}

float AngleCWGame(Vector2 v) {
    return GameMath::Atan2(v.y, v.x) * kRad2Deg;
}

float AngleCCWGame(Vector2 v) {
    return -GameMath::Atan2(v.y, v.x) * kRad2Deg;
}

float AngleCWGame(Vector2 from, Vector2 to) {
    const float toAngle = GameMath::Atan2(to.y, to.x) * kRad2Deg;
    const float fromAngle = GameMath::Atan2(from.y, from.x) * kRad2Deg;
    // The raw difference can leave the range: from 170 to -170 degrees it is -340, which folds to
    // 20.
    return FoldAngleDifference(toAngle - fromAngle);
}

float AngleCCWGame(Vector2 from, Vector2 to) {
    return AngleCWGame(to, from);
}

float PlainEulerY(Vector3 vector) {
    return GameMath::Atan2(vector.x, vector.z) * kRad2Deg;
}

}  // namespace VectorExt
