#include "scene_layout.h"

#include <cmath>

namespace bench_physics {
namespace {

// Integer generator: the same sequence on every platform.
struct Lcg {
    uint32_t state;
    float Range(float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>((state >> 8) & 0xFFFF) / 65535.0f;
    }
};

// Team 1 and team 2 filters of the game's layout: actors collide with walls and enemy actors, touch
// enemy bullets and friendly actors without response; bullets hit walls and touch enemy actors.
constexpr Filter kActor[2] = {{0x10000, 0x03010342, 0x02010240}, {0x1000000, 0x01030342, 0x01020240}};
constexpr Filter kBullet[2] = {{0x20000, 0x01000142, 0x01000140}, {0x2000000, 0x00010142, 0x00010140}};
constexpr Filter kWall{0x2, -1, 0};
constexpr float kArena = 32.0f;

// A unit direction from a hash of (index, period): the same on both sides, independent of call order.
Vec Direction(size_t index, int period) {
    uint32_t h = static_cast<uint32_t>(index) * 2654435761u ^ static_cast<uint32_t>(period) * 40503u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    const float a = static_cast<float>(h & 0xFFFF) / 65536.0f * 6.2831853f;
    return {std::cos(a), std::sin(a)};
}

}  // namespace

GameScaleLayout MakeGameScaleLayout() {
    GameScaleLayout layout;
    const float e = kArena + 0.5f;
    layout.walls.push_back({{0.0f, e}, {e + 0.5f, 0.5f}, kWall});
    layout.walls.push_back({{0.0f, -e}, {e + 0.5f, 0.5f}, kWall});
    layout.walls.push_back({{e, 0.0f}, {0.5f, e + 0.5f}, kWall});
    layout.walls.push_back({{-e, 0.0f}, {0.5f, e + 0.5f}, kWall});
    Lcg rng{7};
    for (int i = 0; i < 40; ++i) {
        const Vec c{rng.Range(-28.0f, 28.0f), rng.Range(-28.0f, 28.0f)};
        layout.walls.push_back({c, {rng.Range(0.5f, 2.0f), rng.Range(0.5f, 2.0f)}, kWall});
    }
    for (int i = 0; i < 20; ++i)
        layout.movers.push_back(
            {{rng.Range(-30.0f, 30.0f), rng.Range(-30.0f, 30.0f)}, 0.5f, kActor[i % 2], true});
    for (int i = 0; i < 200; ++i)
        layout.movers.push_back(
            {{rng.Range(-30.0f, 30.0f), rng.Range(-30.0f, 30.0f)}, 0.15f, kBullet[i % 2], false});
    return layout;
}

bool SteerAt(const MoverPlan& mover, size_t index, int tick, Vec* velocity) {
    const int period = mover.unit ? 45 : 60;
    const int phase = tick + static_cast<int>(index);
    if (!mover.unit && phase % period != 0) return false;
    const Vec d = Direction(index, phase / period);
    const float speed = mover.unit ? 4.0f : 12.0f;
    *velocity = {d.x * speed, d.y * speed};
    return true;
}

std::vector<Vec> PyramidCentres() {
    constexpr int kRows = 44;  // 990 boxes
    std::vector<Vec> c;
    for (int row = 0; row < kRows; ++row) {
        const int count = kRows - row;
        for (int i = 0; i < count; ++i)
            c.push_back({(static_cast<float>(i) - 0.5f * static_cast<float>(count - 1)) * 1.05f,
                         0.5f + static_cast<float>(row) * 1.0f});
    }
    for (int i = 0; i < 10; ++i) c.push_back({-20.0f + 4.0f * static_cast<float>(i), 60.0f});
    return c;
}

}  // namespace bench_physics
