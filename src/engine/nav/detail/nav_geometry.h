// Plane geometry shared by the level reader and the bake: box corners and the convexity test of
// footprints. Points are (x, z) on the ground plane, held as Vector2(x, z).
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/vector2.h"

namespace engine::navdetail {

inline constexpr std::size_t kMaxFootprintPoints = 64;

enum class Convexity { Convex, Concave, Degenerate };

/// Convex (every turn the same way, one full turn), concave (or self-crossing), or without area.
Convexity CheckConvex(const std::vector<Vector2>& points);

/// The corners of a `size` box centred on `center`, turned by `yawDegrees` the engine's way (a
/// local offset (x, z) becomes (x cos h + z sin h, z cos h - x sin h)), in one winding.
std::array<Vector2, 4> BoxCorners(Vector2 center, Vector2 size, float yawDegrees);

}  // namespace engine::navdetail
