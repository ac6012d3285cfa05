/*
 * Rotates ground-plane vectors and measures their directions, converting degrees to radians before
 * FPMath's trigonometry and its results back to degrees afterwards.
 */
#include "math/fp_vector_ext.h"

#include "math/fp_math.h"

F64Vec2 FPVectorExt::Vector2ForAngle(F64 degree) {
    const F64 r = degree * FPMath::Deg2Rad;
    return {FPMath::Cos(r), FPMath::Sin(r)};
}

F64Vec2 FPVectorExt::Rotate(const F64Vec2& v, F64 degree) {
    const F64 r = degree * FPMath::Deg2Rad;
    const F64 c = FPMath::Cos(r), s = FPMath::Sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

F64 FPVectorExt::AngleCW(const F64Vec2& v) {
    return FPMath::Atan2(v.y, v.x) * FPMath::Rad2Deg;
}

F64 FPVectorExt::AngleCCW(const F64Vec2& v) {
    return -FPMath::Atan2(v.y, v.x) * FPMath::Rad2Deg;
}

F64 FPVectorExt::AngleCW(const F64Vec2& from, const F64Vec2& to) {
    const F64 a = F64Vec2::Angle(from, to);
    const F64Vec3 c = F64Vec3::Cross(F64Vec3(from), F64Vec3(to));
    // From (1, 0) to (0, 1) a is 90 and c.z is 1, giving 270; the reverse turn gives 90. Parallel
    // directions have c.z 0 and keep a.
    return c.z > F64::Zero ? F64(360) - a : a;
}
