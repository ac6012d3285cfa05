// The parts of RegisterVariableTypes(), each in units of their own, so that no unit takes long to
// compile and a change to one family of operators rebuilds only its own registration.
#pragma once

namespace expressions::detail {

/// The kinds of every value type (generated: one unit per value type).
void RegisterValueSourceKinds();
void RegisterBoolOperators();
void RegisterCompareOperators();
void RegisterFloatOperators();
void RegisterIntOperators();
void RegisterVectorOperators();
void RegisterGameStateOperators();
void RegisterValueAssets();

}  // namespace expressions::detail
