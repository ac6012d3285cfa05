/*
 * Does the vector work that needs square roots, the arc cosine, floats or text. Angle and
 * ClampMagnitude build on Normalize, while Reflect leaves fixed point for float and converts back
 * at the end.
 */
#include "math/f64_vec2.h"

#include "engine/format.h"
#include "math/f64_vec3.h"

F64Vec3 F64Vec2::ToF64Vec3() const {
    return F64Vec3(x, y, F64::Zero);
}

F64 F64Vec2::Angle(const F64Vec2& a, const F64Vec2& b) {
    return F64::Acos(Dot(a.normalized(), b.normalized())) * F64::Rad2Deg;
}

void F64Vec2::Normalize(const F64Vec2& value, F64Vec2& result) {
    const F64 factor = F64::One / F64::Sqrt(DistanceSquared(value, zero));
    result = F64Vec2(value.x * factor, value.y * factor);
}

F64Vec2 F64Vec2::ClampMagnitude(const F64Vec2& vector, F64 maxLength) {
    if (vector.magnitude() <= maxLength) return vector;
    return Normalize(vector) * maxLength;
}

F64Vec2 F64Vec2::MoveTowards(const F64Vec2& current, const F64Vec2& target, F64 maxDistanceDelta) {
    const F64Vec2 delta = target - current;
    const F64 d = delta.magnitude();
    // From (0, 0) to (3, 4) with a step of 2, d is 5 and the result about (1.2, 1.6). The zero
    // test keeps a negative step from dividing by 0.
    if (maxDistanceDelta < d && d != F64::Zero) return current + (delta / d) * maxDistanceDelta;
    return target;
}

void F64Vec2::Reflect(const F64Vec2& vector, const F64Vec2& normal, F64Vec2& result) {
    // Mirrors correctly only for a unit normal: (1, -1) on (0, 1) gives d2 = -2 and the result (1,
    // 1).
    const float d2 = 2.0f * Dot(vector, normal).AsFloat();
    const float rx = vector.x.AsFloat() - d2 * normal.x.AsFloat();
    const float ry = vector.y.AsFloat() - d2 * normal.y.AsFloat();
    result = F64Vec2(F64(rx), F64(ry));
}

std::string F64Vec2::ToString() const {
    return engine::Format("({0:f1}, {1:f1})", x.AsFloat(), y.AsFloat());
}
