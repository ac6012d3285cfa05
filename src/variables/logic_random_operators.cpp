/*
 * Evaluates the random operators on the shared LogicRandom generator. The range forms evaluate
 * oprandA, then oprandB, then draw, so operands that draw themselves take their values first, and
 * in that order.
 */
#include "variables/logic_random_operators.h"

#include "core/logic_random.h"

std::int32_t LogicRandomNextOperator::GetValue(IVariableTable*) const {
    return LogicRandom::Next();
}

float LogicRandomNextFloatOperator::GetValue(IVariableTable*) const {
    return LogicRandom::Range(0.0f, 1.0f);
}

std::int32_t LogicRandomRangeOperator::GetValue(IVariableTable* vh) const {
    const std::int32_t a = operators::Need(oprandA).GetValue(vh);
    const std::int32_t b = operators::Need(oprandB).GetValue(vh);
    return LogicRandom::Range(a, b);
}

float LogicRandomRangeFloatOperator::GetValue(IVariableTable* vh) const {
    const float a = operators::Need(oprandA).GetValue(vh);
    const float b = operators::Need(oprandB).GetValue(vh);
    return LogicRandom::Range(a, b);
}
