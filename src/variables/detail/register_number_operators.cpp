/*
 * Registers the arithmetic operators in two blocks, floats with the Math functions first and ints
 * second. Nothing is computed here: each line only names a class from number_operators.h for the
 * macro.
 */
#include "variables/detail/type_registration.h"
#include "variables/number_operators.h"
#include "variables/value_source_types.h"

namespace expressions::detail {

void RegisterNumberOperators() {
    FRAY_REGISTER_OPERATOR(OperatorFloatAdd);
    FRAY_REGISTER_OPERATOR(OperatorFloatSub);
    FRAY_REGISTER_OPERATOR(OperatorFloatMul);
    FRAY_REGISTER_OPERATOR(OperatorFloatDiv);
    FRAY_REGISTER_OPERATOR(OperatorFloatMin);
    FRAY_REGISTER_OPERATOR(OperatorFloatMax);
    FRAY_REGISTER_OPERATOR(OperatorFloatAbs);
    FRAY_REGISTER_OPERATOR(OperatorFloatMinus);
    FRAY_REGISTER_OPERATOR(OperatorFloatClamp);
    // List forms are separate classes from the operators without the suffix, so registering
    // OperatorFloatAdd does not cover OperatorFloatAddList.
    FRAY_REGISTER_OPERATOR(OperatorFloatAddList);
    FRAY_REGISTER_OPERATOR(OperatorFloatMulList);
    FRAY_REGISTER_OPERATOR(OperatorFloatMaxList);
    FRAY_REGISTER_OPERATOR(OperatorFloatMinList);
    // The Math operators carry no number type in their names and are listed once, with no second
    // set in the int block.
    FRAY_REGISTER_OPERATOR(MathCeilOperator);
    FRAY_REGISTER_OPERATOR(MathFloorOperator);
    FRAY_REGISTER_OPERATOR(MathRoundOperator);
    FRAY_REGISTER_OPERATOR(MathSqrtOperator);
    FRAY_REGISTER_OPERATOR(MathPowOperator);
    FRAY_REGISTER_OPERATOR(MathLerpOperator);
    FRAY_REGISTER_OPERATOR(MathInverseLerpOperator);

    // The int block repeats the float names with another prefix and adds OperatorIntMod, which has
    // no float counterpart in this list.
    FRAY_REGISTER_OPERATOR(OperatorIntAdd);
    FRAY_REGISTER_OPERATOR(OperatorIntSub);
    FRAY_REGISTER_OPERATOR(OperatorIntMul);
    FRAY_REGISTER_OPERATOR(OperatorIntDiv);
    FRAY_REGISTER_OPERATOR(OperatorIntMod);
    FRAY_REGISTER_OPERATOR(OperatorIntMin);
    FRAY_REGISTER_OPERATOR(OperatorIntMax);
    FRAY_REGISTER_OPERATOR(OperatorIntAbs);
    FRAY_REGISTER_OPERATOR(OperatorIntMinus);
    FRAY_REGISTER_OPERATOR(OperatorIntClamp);
    FRAY_REGISTER_OPERATOR(OperatorIntAddList);
    FRAY_REGISTER_OPERATOR(OperatorIntMulList);
    FRAY_REGISTER_OPERATOR(OperatorIntMaxList);
    FRAY_REGISTER_OPERATOR(OperatorIntMinList);
}

}  // namespace expressions::detail
