/*
 * Registers the operators on two- and three-component vectors: arithmetic, equality, reading a
 * component and composing a vector.
 */
#include "variables/detail/type_registration.h"
#include "variables/value_source_types.h"
#include "variables/vector_operators.h"

namespace expressions::detail {

void RegisterVectorOperators() {
    FRAY_REGISTER_OPERATOR(OperatorVector2Add);
    FRAY_REGISTER_OPERATOR(OperatorVector2Sub);
    FRAY_REGISTER_OPERATOR(OperatorVector2Mul);
    FRAY_REGISTER_OPERATOR(OperatorVector2Div);
    FRAY_REGISTER_OPERATOR(OperatorVector2Equal);
    FRAY_REGISTER_OPERATOR(OperatorVector2NEqual);
    // The Vector3 lines repeat the six Vector2 ones, since each vector size has its own classes.
    FRAY_REGISTER_OPERATOR(OperatorVector3Add);
    FRAY_REGISTER_OPERATOR(OperatorVector3Sub);
    FRAY_REGISTER_OPERATOR(OperatorVector3Mul);
    FRAY_REGISTER_OPERATOR(OperatorVector3Div);
    FRAY_REGISTER_OPERATOR(OperatorVector3Equal);
    FRAY_REGISTER_OPERATOR(OperatorVector3NEqual);
    // There is one reader class per component, hence two for Vector2 and three for Vector3;
    // composing takes one class per size.
    FRAY_REGISTER_OPERATOR(GetVector2XOperator);
    FRAY_REGISTER_OPERATOR(GetVector2YOperator);
    FRAY_REGISTER_OPERATOR(GetVector3XOperator);
    FRAY_REGISTER_OPERATOR(GetVector3YOperator);
    FRAY_REGISTER_OPERATOR(GetVector3ZOperator);
    FRAY_REGISTER_OPERATOR(ComposeVector2Operator);
    FRAY_REGISTER_OPERATOR(ComposeVector3Operator);
}

}  // namespace expressions::detail
