// A table class whose handles another translation unit (other_unit.cpp) boxes and reads, so that a
// test can check that a handle means the same in every unit.
#pragma once

#include <string>

#include "variables/object_handle.h"

namespace handletest {

struct OtherUnitTable : public IVariableTable {
    std::string name() const override { return "other unit"; }
    NumericModTable* modTable() override { return nullptr; }
};
struct OtherUnitDerived : public OtherUnitTable {};

/// The handle of table, made in the other unit.
variables::ObjectHandle BoxInOtherUnit(OtherUnitTable* table);
/// The handle read as an OtherUnitTable in the other unit.
OtherUnitTable* ReadInOtherUnit(const variables::ObjectHandle& handle);

}  // namespace handletest
