// Draws from the match's logic random generator: the only operators whose randomness may feed the
// simulation. Each evaluation takes exactly one value from the generator.
#pragma once

#include "variables/operator_base.h"

class LogicRandomNextOperator : public BaseIntOperator {
public:
    static constexpr const char* kMenu = "Random Logic/Next";
    std::int32_t GetValue(IVariableTable* vh) const override;
    std::string ToString() const override { return "LogicRandom.Next()"; }
};

class LogicRandomNextFloatOperator : public BaseFloatOperator {
public:
    static constexpr const char* kMenu = "Random Logic/Next Float";
    float GetValue(IVariableTable* vh) const override;
    std::string ToString() const override { return "LogicRandom.NextFloat()"; }
};

/// a + (n mod (b - a)) with wrapping arithmetic; equal bounds give a (the draw is still taken).
class LogicRandomRangeOperator : public BaseIntOperator {
public:
    static constexpr const char* kMenu = "Random Logic/Range";
    ValuePtr<std::int32_t> oprandA;
    ValuePtr<std::int32_t> oprandB;
    std::int32_t GetValue(IVariableTable* vh) const override;
    std::string ToString() const override {
        return operators::Pattern("LogicRandom.Range({0}, {1})", {TextOf(oprandA), TextOf(oprandB)});
    }
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("oprandA", oprandA);
        v.Field("oprandB", oprandB);
    }
};

/// (b - a) * d + a in single precision, d the generator's next double converted to float.
class LogicRandomRangeFloatOperator : public BaseFloatOperator {
public:
    static constexpr const char* kMenu = "Random Logic/Range Float";
    ValuePtr<float> oprandA;
    ValuePtr<float> oprandB;
    float GetValue(IVariableTable* vh) const override;
    std::string ToString() const override {
        return operators::Pattern("LogicRandom.RangeFloat({0}, {1})", {TextOf(oprandA), TextOf(oprandB)});
    }
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("oprandA", oprandA);
        v.Field("oprandB", oprandB);
    }
};
