// The engine's general random generator (xorshift128). Presentation and tools only: the
// simulation draws from LogicRandom, whose sequence is part of the lockstep contract.
#pragma once

#include <cstdint>

#include "engine/quaternion.h"
#include "engine/vector2.h"
#include "engine/vector3.h"

namespace engine {

class Random {
public:
    struct State {
        std::uint32_t s0, s1, s2, s3;
        friend bool operator==(const State&, const State&) = default;
    };

    /// Reseeds the shared generator (it starts seeded from the clock).
    static void InitState(int seed);
    static State state();
    static void set_state(State s);
    /// Uniform in [0, 1], both ends included.
    static float value();
    /// Uniform float in [min, max], both ends included.
    static float Range(float min, float max);
    /// Uniform int in [min, max), max excluded; min when the range is empty.
    static int Range(int min, int max);
    static Vector2 insideUnitCircle();
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
    static Quaternion rotation();
    static std::uint32_t NextUInt();
};

}  // namespace engine
