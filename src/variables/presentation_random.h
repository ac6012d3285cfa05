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

class RandomRangeOperator : public BaseIntOperator {
public:
    static constexpr const char* kMenu = "Random/Range";
    ValuePtr<std::int32_t> oprandA;
    ValuePtr<std::int32_t> oprandB;
    std::int32_t GetValue(IVariableTable* vh) const override {
        const std::int32_t a = operators::Need(oprandA).GetValue(vh);
        const std::int32_t b = operators::Need(oprandB).GetValue(vh);
        return engine::Random::Range(a, b);
    }
    std::string ToString() const override {
        return operators::Pattern("Random.Range({0}, {1})", {TextOf(oprandA), TextOf(oprandB)});
    }
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("oprandA", oprandA);
        v.Field("oprandB", oprandB);
    }
};

class RandomRangeFloatOperator : public BaseFloatOperator {
public:
    static constexpr const char* kMenu = "Random/Range Float";
    ValuePtr<float> oprandA;
    ValuePtr<float> oprandB;
    float GetValue(IVariableTable* vh) const override {
        const float a = operators::Need(oprandA).GetValue(vh);
        const float b = operators::Need(oprandB).GetValue(vh);
        return engine::Random::Range(a, b);
    }
    std::string ToString() const override {
        return operators::Pattern("Random.RangeFloat({0}, {1})", {TextOf(oprandA), TextOf(oprandB)});
    }
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("oprandA", oprandA);
        v.Field("oprandB", oprandB);
    }
};
