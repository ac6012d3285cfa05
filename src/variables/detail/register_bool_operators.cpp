/*
 * Passes the seven bool operator classes, two of them list forms, to the registration macro, one
 * line per class; the function keeps no state of its own.
 */
#include "variables/bool_operators.h"
#include "variables/detail/type_registration.h"
#include "variables/value_source_types.h"

namespace expressions::detail {

void RegisterBoolOperators() {
    FRAY_REGISTER_OPERATOR(OperatorBoolAnd);
    FRAY_REGISTER_OPERATOR(OperatorBoolOr);
    FRAY_REGISTER_OPERATOR(OperatorBoolEqual);
    FRAY_REGISTER_OPERATOR(OperatorBoolNEqual);
    FRAY_REGISTER_OPERATOR(OperatorBoolNot);
    FRAY_REGISTER_OPERATOR(OperatorBoolAndList);
    FRAY_REGISTER_OPERATOR(OperatorBoolOrList);
}

}  // namespace expressions::detail
