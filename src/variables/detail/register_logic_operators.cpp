/*
 * Registers the operators that yield a bool: the logic operators, the comparisons and ranges of
 * floats and ints, and the object tests. The comparison classes come from macros in
 * compare_operators.h, while their registration is written out here by hand.
 */
#include "variables/bool_operators.h"
#include "variables/compare_operators.h"
#include "variables/detail/type_registration.h"
#include "variables/value_source_types.h"

namespace expressions::detail {

void RegisterLogicOperators() {
    FRAY_REGISTER_OPERATOR(OperatorBoolAnd);
    FRAY_REGISTER_OPERATOR(OperatorBoolOr);
    FRAY_REGISTER_OPERATOR(OperatorBoolEqual);
    FRAY_REGISTER_OPERATOR(OperatorBoolNEqual);
    FRAY_REGISTER_OPERATOR(OperatorBoolNot);
    FRAY_REGISTER_OPERATOR(OperatorBoolAndList);
    FRAY_REGISTER_OPERATOR(OperatorBoolOrList);

    // These ten names and the ten int ones below come from FRAY_COMPARE_FAMILY. A comparison added
    // to that macro creates a float and an int class, and so needs two new lines here.
    FRAY_REGISTER_OPERATOR(OperatorFloatEqual);
    FRAY_REGISTER_OPERATOR(OperatorFloatNEqual);
    FRAY_REGISTER_OPERATOR(OperatorFloatGreater);
    FRAY_REGISTER_OPERATOR(OperatorFloatGEqual);
    FRAY_REGISTER_OPERATOR(OperatorFloatLess);
    FRAY_REGISTER_OPERATOR(OperatorFloatLEqual);
    FRAY_REGISTER_OPERATOR(OperatorFloatIn);
    FRAY_REGISTER_OPERATOR(OperatorFloatInL);
    FRAY_REGISTER_OPERATOR(OperatorFloatInR);
    FRAY_REGISTER_OPERATOR(OperatorFloatInLR);
    FRAY_REGISTER_OPERATOR(OperatorIntEqual);
    FRAY_REGISTER_OPERATOR(OperatorIntNEqual);
    FRAY_REGISTER_OPERATOR(OperatorIntGreater);
    FRAY_REGISTER_OPERATOR(OperatorIntGEqual);
    FRAY_REGISTER_OPERATOR(OperatorIntLess);
    FRAY_REGISTER_OPERATOR(OperatorIntLEqual);
    FRAY_REGISTER_OPERATOR(OperatorIntIn);
    FRAY_REGISTER_OPERATOR(OperatorIntInL);
    FRAY_REGISTER_OPERATOR(OperatorIntInR);
    FRAY_REGISTER_OPERATOR(OperatorIntInLR);
    // The object tests are defined one by one outside the family macro; objects have identity and
    // null tests but no ordering or ranges.
    FRAY_REGISTER_OPERATOR(OperatorObjectEqual);
    FRAY_REGISTER_OPERATOR(OperatorObjectNotEqual);
    FRAY_REGISTER_OPERATOR(OperatorObjectIsNull);
    FRAY_REGISTER_OPERATOR(OperatorObjectNotNull);
}

}  // namespace expressions::detail
