// The degree/radian factors of the simulation, in single precision. Angles cross the native
// physics boundary in radians and are kept in degrees everywhere else.
#pragma once

#include "engine/mathf.h"

namespace GameAngles {

inline constexpr float kDeg2Rad = engine::Mathf::Deg2Rad;  // 0.017453292f
inline constexpr float kRad2Deg = engine::Mathf::Rad2Deg;  // 57.29578f
static_assert(kDeg2Rad == 0.017453292f && kRad2Deg == 57.29578f);

}  // namespace GameAngles
