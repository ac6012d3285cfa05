/*
 * Passes the int operators to the registration macro, one line per class, covering arithmetic,
 * limits and the list forms.
 */
#include "variables/detail/type_registration.h"
#include "variables/number_operators.h"
#include "variables/value_source_types.h"

namespace expressions::detail {

void RegisterIntOperators() {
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
    // The list forms are classes of their own beside the operators without the suffix, so each
    // needs its own line.
    FRAY_REGISTER_OPERATOR(OperatorIntAddList);
    FRAY_REGISTER_OPERATOR(OperatorIntMulList);
    FRAY_REGISTER_OPERATOR(OperatorIntMaxList);
    FRAY_REGISTER_OPERATOR(OperatorIntMinList);
}

}  // namespace expressions::detail
