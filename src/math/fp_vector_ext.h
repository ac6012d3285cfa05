// FPVectorExt: ground-plane helpers on F64Vec2 in F64 arithmetic - vectors from angles, rotation,
// the 2D cross product, turning direction, direction angles in degrees, quarter turns and component
// picks from F64Vec3. The fixed-point counterpart of VectorExt.
#pragma once

#include "math/f64.h"
#include "math/f64_vec2.h"
#include "math/f64_vec3.h"

struct FPVectorExt {
    FPVectorExt() = delete;

    /// (cos, sin) of the angle in degrees.
    static F64Vec2 Vector2ForAngle(F64 degree);
    /// Counter-clockwise turn for positive degrees.
    static F64Vec2 Rotate(const F64Vec2& v, F64 degree);
    /// The z of the 3D cross product: x.x * y.y - x.y * y.x.
    static constexpr F64 Cross(const F64Vec2& x, const F64Vec2& y) { return x.x * y.y - x.y * y.x; }
    static constexpr bool ClockWiseTo(const F64Vec2& x, const F64Vec2& y) { return Cross(x, y) > F64::Zero; }
    static constexpr bool CounterClockWiseTo(const F64Vec2& x, const F64Vec2& y) {
        return Cross(x, y) < F64::Zero;
    }
    /// Atan2(v.y, v.x) in degrees.
    static F64 AngleCW(const F64Vec2& v);
    /// -Atan2(v.y, v.x) in degrees (negated before the conversion).
    static F64 AngleCCW(const F64Vec2& v);
    /// The unsigned angle between the directions, or 360 minus it when the turn from `from` to `to`
    /// is counter-clockwise (positive cross product).
    static F64 AngleCW(const F64Vec2& from, const F64Vec2& to);
    static F64 AngleCCW(const F64Vec2& from, const F64Vec2& to) { return AngleCW(to, from); }
    static constexpr F64Vec2 Rotate90CW(const F64Vec2& v) { return {v.y, -v.x}; }
    static constexpr F64Vec2 Rotate90CCW(const F64Vec2& v) { return {-v.y, v.x}; }

    static constexpr F64Vec2 XY(const F64Vec3& v) { return {v.x, v.y}; }
    static constexpr F64Vec2 YX(const F64Vec3& v) { return {v.y, v.x}; }
    static constexpr F64Vec2 XZ(const F64Vec3& v) { return {v.x, v.z}; }
    /// (v.z, v.x): the ground-plane pair.
    static constexpr F64Vec2 ZX(const F64Vec3& v) { return {v.z, v.x}; }
    static constexpr F64Vec2 YZ(const F64Vec3& v) { return {v.y, v.z}; }
    static constexpr F64Vec2 ZY(const F64Vec3& v) { return {v.z, v.y}; }
};
