/*
 * Normalises, limits, compares and prints three-component vectors. Angle normalises both inputs
 * first, so that their dot product is a cosine.
 */
#include "math/f64_vec3.h"

#include "engine/format.h"

void F64Vec3::Normalize(const F64Vec3& value, F64Vec3& result) {
    // One division serves all three components, and result may be value because it is written
    // last.
    const F64 factor = F64::One / value.magnitude();
    result = F64Vec3(value.x * factor, value.y * factor, value.z * factor);
}

F64Vec3 F64Vec3::ClampMagnitude(const F64Vec3& vector, F64 maxLength) {
    if (vector.magnitude() <= maxLength) return vector;
    return Normalize(vector) * maxLength;
}

F64 F64Vec3::Angle(const F64Vec3& a, const F64Vec3& b) {
    return F64::Acos(Dot(a.normalized(), b.normalized())) * F64::Rad2Deg;
}

std::string F64Vec3::ToString() const {
    return engine::Format("({0:f1}, {1:f1}, {2:f1})", x.AsFloat(), y.AsFloat(), z.AsFloat());
}
