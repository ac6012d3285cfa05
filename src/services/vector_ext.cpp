/*
 * Converts between angles in degrees and plane vectors by way of radians, and forwards Euler
 * angles to the engine's quaternion.
 */
#include "services/vector_ext.h"

#include <cmath>

#include "engine/random.h"

namespace VectorExt {

using engine::Vector2;
using engine::Vector3;

Vector2 Vector2ForAngle(float degree) {
    const float r = degree * kDeg2Rad;
    return {std::cos(r), std::sin(r)};
}

Vector2 Rotate(Vector2 v, float degree) {
    const float r = degree * kDeg2Rad;
    const float c = std::cos(r);
    const float s = std::sin(r);
    // Turning (1, 0) by 90 degrees gives (0, 1).
    return {v.x * c - v.y * s, v.y * c + v.x * s};
}

float AngleCW(Vector2 v) {
    return std::atan2(v.y, v.x) * kRad2Deg;
}

float AngleCCW(Vector2 v) {
    return -std::atan2(v.y, v.x) * kRad2Deg;
}

float AngleCW(Vector2 from, Vector2 to) {
    // Each atan2 lies in [-180, 180], so the difference can leave the promised range: from 170 to
    // -170 degrees d is -340, which folds to 20.
    const float d = std::atan2(to.y, to.x) * kRad2Deg - std::atan2(from.y, from.x) * kRad2Deg;
    return FoldAngleDifference(d);
}

float AngleCCW(Vector2 from, Vector2 to) {
    // Swapping the arguments reverses the sense and keeps the folded range.
    return AngleCW(to, from);
}

Vector2 RandomPointInRect(const engine::Rect& rect) {
    const float x = engine::Random::Range(rect.xMin(), rect.xMax());
    const float y = engine::Random::Range(rect.yMin(), rect.yMax());
    return {x, y};
}

}  // namespace VectorExt

namespace QuaternionExt {

engine::Quaternion EulerGame(engine::Vector3 euler) {
    return engine::Quaternion::Euler(euler.x, euler.y, euler.z);
}

engine::Quaternion EulerGame(float x, float y, float z) {
    return engine::Quaternion::Euler(x, y, z);
}

}  // namespace QuaternionExt
