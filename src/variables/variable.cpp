/*
 * Supplies the untyped accessor's text and its throwing defaults for the member name and table
 * type, which ToString joins.
 */
#include "variables/variable.h"
#include "engine/exception.h"

std::string Variable<void>::ToString() const {
    return variables::FullName(variableTableType()) + "." + variableName();
}

std::string Variable<void>::variableName() const {
    // className() uses the dynamic type, so the message names the concrete accessor.
    throw engine::NotImplementedException(className() + " Variable Name Not Implemented");
}

std::type_index Variable<void>::variableTableType() const {
    throw engine::NotImplementedException(className() + " Table Type Not Implemented");
}

namespace variables::detail {

void ThrowNoTable() {
    throw engine::NullReferenceException();
}

}  // namespace variables::detail
