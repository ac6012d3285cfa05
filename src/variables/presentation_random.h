// Random operators for presentation (effects, sounds, idle variations): drawn from the engine's
// generator, never from the match, so clients differ. Simulation code draws only from LogicRandom.
#pragma once

#include <cstdint>

#include "engine/random.h"
#include "variables/operator_base.h"

class RandomNextOperator : public BaseIntOperator {
public:
    static constexpr const char* kMenu = "Random/Next";
    std::int32_t GetValue(IVariableTable*) const override { return engine::Random::Range(0, 2147483647); }
    std::string ToString() const override { return "Random.Next()"; }
};

class RandomNextFloatOperator : public BaseFloatOperator {
public:
    static constexpr const char* kMenu = "Random/Next Float";
    float GetValue(IVariableTable*) const override { return engine::Random::Range(0.0f, 1.0f); }
    std::string ToString() const override { return "Random.NextFloat()"; }
};

FRAY_BINARY_OPERATOR(RandomRangeOperator, BaseIntOperator, std::int32_t, std::int32_t, std::int32_t,
                     "Random/Range", "Random.Range({0}, {1})", engine::Random::Range(a, b))
FRAY_BINARY_OPERATOR(RandomRangeFloatOperator, BaseFloatOperator, float, float, float, "Random/Range Float",
                     "Random.RangeFloat({0}, {1})", engine::Random::Range(a, b))
