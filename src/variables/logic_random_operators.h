// Draws from the match's logic random generator: the only operators whose randomness may feed the
// simulation. Each evaluation takes exactly one value from the generator.
#pragma once

#include "core/logic_random.h"
#include "variables/operator_base.h"

class LogicRandomNextOperator : public BaseIntOperator {
public:
    static constexpr const char* kMenu = "Random Logic/Next";
    std::int32_t GetValue(IVariableTable*) const override { return LogicRandom::Next(); }
    std::string ToString() const override { return "LogicRandom.Next()"; }
};

class LogicRandomNextFloatOperator : public BaseFloatOperator {
public:
    static constexpr const char* kMenu = "Random Logic/Next Float";
    float GetValue(IVariableTable*) const override { return LogicRandom::Range(0.0f, 1.0f); }
    std::string ToString() const override { return "LogicRandom.NextFloat()"; }
};

/// a + (n mod (b - a)) with wrapping arithmetic; equal bounds give a (the draw is still taken).
FRAY_BINARY_OPERATOR(LogicRandomRangeOperator, BaseIntOperator, std::int32_t, std::int32_t, std::int32_t,
                     "Random Logic/Range", "LogicRandom.Range({0}, {1})", LogicRandom::Range(a, b))
/// (b - a) * d + a in single precision, d the generator's next double converted to float.
FRAY_BINARY_OPERATOR(LogicRandomRangeFloatOperator, BaseFloatOperator, float, float, float,
                     "Random Logic/Range Float", "LogicRandom.RangeFloat({0}, {1})", LogicRandom::Range(a, b))
