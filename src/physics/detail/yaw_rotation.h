// The rotation about the vertical axis that a body's heading stands for.
#pragma once

#include "engine/mathf.h"
#include "engine/quaternion.h"

namespace physics_detail {

/// Quaternion::Euler(0, degrees, 0), bit for bit: the same products in the same order, with the
/// sine and cosine of the two zero half-angles written in (sin +0 is +0 and cos +0 is 1 exactly),
/// which saves four of the six library calls.
inline engine::Quaternion YawRotation(float degrees) {
    const float hy = degrees * engine::Mathf::Deg2Rad * 0.5f;
    const engine::Quaternion qx(0.0f, 0.0f, 0.0f, 1.0f);
    const engine::Quaternion qy(0.0f, engine::Mathf::Sin(hy), 0.0f, engine::Mathf::Cos(hy));
    const engine::Quaternion qz(0.0f, 0.0f, 0.0f, 1.0f);
    return qy * qx * qz;
}

}  // namespace physics_detail
