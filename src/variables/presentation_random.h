// Random draws for presentation (effects, sounds, idle variations): seeded from the system, never
// from the match, so clients differ. Simulation code draws only from LogicRandom.
#pragma once

#include <cstdint>

#include "variables/operator_base.h"

namespace presentationrandom {

/// An int in [min, max) (in (max, min] when max < min; min when they are equal).
std::int32_t Range(std::int32_t min, std::int32_t max);
/// A float from min to max, both ends included.
float Range(float min, float max);

}  // namespace presentationrandom

class RandomNextOperator : public BaseIntOperator {
public:
    static constexpr const char* kMenu = "Random/Next";
    std::int32_t GetValue(IVariableTable*) const override { return presentationrandom::Range(0, 2147483647); }
    std::string ToString() const override { return "Random.Next()"; }
};

class RandomNextFloatOperator : public BaseFloatOperator {
public:
    static constexpr const char* kMenu = "Random/Next Float";
    float GetValue(IVariableTable*) const override { return presentationrandom::Range(0.0f, 1.0f); }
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
        return presentationrandom::Range(a, b);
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
        return presentationrandom::Range(a, b);
    }
    std::string ToString() const override {
        return operators::Pattern("Random.RangeFloat({0}, {1})", {TextOf(oprandA), TextOf(oprandB)});
    }
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("oprandA", oprandA);
        v.Field("oprandB", oprandB);
    }
};
