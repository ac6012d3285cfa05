/*
 * Builds the two float sources as shared objects; a division takes its operands over by move,
 * keeping the first as numerator and the second as denominator.
 */
#include "actionplayer/value_sources.h"

#include "variables/number_operators.h"
#include "variables/value_sources.h"

namespace ActionPlayer {

FloatSourcePtr MakeFloatConst(float value) {
    return std::make_shared<Struct<float>::Const>(value);
}

FloatSourcePtr MakeFloatDiv(FloatSourcePtr oprandA, FloatSourcePtr oprandB) {
    auto division = std::make_shared<OperatorFloatDiv>();
    division->oprandA = std::move(oprandA);
    division->oprandB = std::move(oprandB);
    return division;
}

}  // namespace ActionPlayer
