/*
 * Boxes and reads handles in a separate translation unit, for comparison with the test's own.
 */
#include "variables/support/other_unit.h"

namespace handletest {

variables::ObjectHandle BoxInOtherUnit(OtherUnitTable* table) {
    return variables::ObjectHandle::Of(table);
}

OtherUnitTable* ReadInOtherUnit(const variables::ObjectHandle& handle) {
    return handle.As<OtherUnitTable>();
}

}  // namespace handletest
