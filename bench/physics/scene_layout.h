// The benchmark scenes as plain data, so that raw Box2D and the physics layer build exactly the same
// bodies, shapes, filters and steering. All positions and velocities are in the native plane
// (native (x, y) = game (z, x)).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench_physics {

constexpr float kTick = 1.0f / 30.0f;
constexpr int kVelocityIterations = 10;
constexpr int kPositionIterations = 50;
constexpr float kDamping = 0.25f;

struct Vec {
    float x;
    float y;
};

/// 32-bit filter words: Box2D's group-free rule on the full words, plus the pre-solve rule that
/// takes the response from a pair wholly inside the solve mask.
struct Filter {
    int32_t category = 1;
    int32_t mask = -1;
    int32_t solveMask = 0;
};

/// True when `self`'s solve mask takes the collision response from the pair with `other`.
inline bool SolveMaskDisables(const Filter& self, const Filter& other) {
    return self.solveMask != 0 && (other.category & ~self.solveMask & self.mask) == 0;
}
inline bool FiltersPass(const Filter& a, const Filter& b) {
    return (a.mask & b.category) != 0 && (a.category & b.mask) != 0;
}

struct WallPlan {
    Vec centre;
    Vec half;
    Filter filter;
};

struct MoverPlan {
    Vec start;
    float radius;
    Filter filter;
    /// Units are steered every tick (a movement task writes the velocity); bullets are aimed now
    /// and then and otherwise keep their velocity, so the layer's ground friction runs for them.
    bool unit;
};

struct GameScaleLayout {
    std::vector<WallPlan> walls;  // arena border and obstacles, all static
    std::vector<MoverPlan> movers;
};

/// 20 units (two teams), 200 bullets and 40 obstacles inside a 64 x 64 arena, with the game's
/// filter layout (unit masks and solve masks as LogicColliderMask derives them).
GameScaleLayout MakeGameScaleLayout();

/// The velocity that mover `index` is given at `tick`; false when it keeps its velocity.
bool SteerAt(const MoverPlan& mover, size_t index, int tick, Vec* velocity);

/// Centres of the pyramid of 1,000 unit boxes resting on a ground box at y = 0 (990 stacked, 10
/// dropped on top), under plane gravity (0, -10).
std::vector<Vec> PyramidCentres();
constexpr float kPyramidFriction = 0.2f;  // Box2D's default fixture friction

}  // namespace bench_physics
