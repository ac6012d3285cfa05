/*
 * Keeps one process-wide xorshift generator and derives every other draw from its 32-bit steps.
 * NextUInt advances the state; value scales a step to a float, and the ranges and shapes build on
 * those two. Restoring a saved state therefore replays the same results, provided the calls come
 * in the same order.
 */
#include "engine/random.h"

#include <chrono>

#include "engine/mathf.h"

namespace engine {
namespace {

// The added 1 keeps the state from being all zero, even for seed 0; xorshift would never leave
// that state.
Random::State Seeded(std::uint32_t seed) {
    Random::State s;
    s.s0 = seed;
    s.s1 = s.s0 * 1812433253u + 1u;
    s.s2 = s.s1 * 1812433253u + 1u;
    s.s3 = s.s2 * 1812433253u + 1u;
    return s;
}

Random::State& Current() {
    static Random::State state =
        Seeded(static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return state;
}

}  // namespace

void Random::InitState(int seed) {
    Current() = Seeded(static_cast<std::uint32_t>(seed));
}
Random::State Random::state() {
    return Current();
}
void Random::set_state(State s) {
    Current() = s;
}

std::uint32_t Random::NextUInt() {
    State& s = Current();
    const std::uint32_t t = s.s0 ^ (s.s0 << 11);
    s.s0 = s.s1;
    s.s1 = s.s2;
    s.s2 = s.s3;
    s.s3 = s.s3 ^ (s.s3 >> 19) ^ t ^ (t >> 8);
    return s.s3;
}

float Random::value() {
    // The low 23 bits fit a float exactly, and dividing by their maximum makes 1.0 reachable.
    return static_cast<float>(NextUInt() & 0x7FFFFFu) / 8388607.0f;
}

float Random::Range(float min, float max) {
    const float t = value();
    return min + (max - min) * t;
}

int Random::Range(int min, int max) {
    // Equal bounds return without advancing the generator.
    if (min == max) return min;
    const bool reversed = min > max;
    // Unsigned subtraction keeps spans wider than INT_MAX from overflowing. Range(5, 2) has span 3
    // and yields 5, 4 or 3.
    const std::uint32_t span = reversed ? static_cast<std::uint32_t>(min) - static_cast<std::uint32_t>(max)
                                        : static_cast<std::uint32_t>(max) - static_cast<std::uint32_t>(min);
    const std::uint32_t offset = NextUInt() % span;
    // Reversed bounds give a value in (max, min], mirroring the engine.
    return reversed ? static_cast<int>(static_cast<std::uint32_t>(min) - offset)
                    : static_cast<int>(static_cast<std::uint32_t>(min) + offset);
}

Vector2 Random::insideUnitCircle() {
    const float angle = Range(0.0f, 2.0f * Mathf::PI);
    // The square root spreads points evenly over the area instead of crowding the centre.
    const float radius = Mathf::Sqrt(value());
    return {Mathf::Cos(angle) * radius, Mathf::Sin(angle) * radius};
}

Vector3 Random::onUnitSphere() {
    const float z = Range(-1.0f, 1.0f);
    const float angle = Range(0.0f, 2.0f * Mathf::PI);
    const float r = Mathf::Sqrt(Mathf::Max(0.0f, 1.0f - z * z));
    return {Mathf::Cos(angle) * r, Mathf::Sin(angle) * r, z};
}

Vector3 Random::insideUnitSphere() {
    // The cube root does the same for volume.
    return onUnitSphere() * Mathf::Pow(value(), 1.0f / 3.0f);
}

Quaternion Random::rotation() {
    return Quaternion::Euler(Range(0.0f, 360.0f), Range(0.0f, 360.0f), Range(0.0f, 360.0f));
}

}  // namespace engine
