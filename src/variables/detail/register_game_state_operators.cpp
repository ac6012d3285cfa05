/*
 * Registers a mixed set of operators in one function: number conversions, element counts, text
 * formatting, curve evaluation and random numbers.
 */
#include "variables/detail/type_registration.h"
#include "variables/game_state_operators.h"
#include "variables/logic_random_operators.h"
#include "variables/presentation_random.h"
#include "variables/value_source_types.h"

namespace expressions::detail {

void RegisterGameStateOperators() {
    FRAY_REGISTER_OPERATOR(ConvertFloat);
    FRAY_REGISTER_OPERATOR(ConvertInt);
    FRAY_REGISTER_OPERATOR(ListCount);
    FRAY_REGISTER_OPERATOR(ArrayCount);
    FRAY_REGISTER_OPERATOR(StringFormatOperator);
    FRAY_REGISTER_OPERATOR(EvaluateCurve);
    // These four have counterparts without the Logic prefix just below. They are separate classes,
    // so a line for one does not register the other.
    FRAY_REGISTER_OPERATOR(LogicRandomNextOperator);
    FRAY_REGISTER_OPERATOR(LogicRandomNextFloatOperator);
    FRAY_REGISTER_OPERATOR(LogicRandomRangeOperator);
    FRAY_REGISTER_OPERATOR(LogicRandomRangeFloatOperator);
    FRAY_REGISTER_OPERATOR(RandomNextOperator);
    FRAY_REGISTER_OPERATOR(RandomNextFloatOperator);
    FRAY_REGISTER_OPERATOR(RandomRangeOperator);
    FRAY_REGISTER_OPERATOR(RandomRangeFloatOperator);
}

}  // namespace expressions::detail
