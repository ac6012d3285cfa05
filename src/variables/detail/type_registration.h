// The parts of RegisterVariableTypes(), one unit each, so that a change to one family of operators
// rebuilds only its own registration.
#pragma once

namespace expressions::detail {

void RegisterValueTypeKinds();
void RegisterReferenceTypeKinds();
void RegisterListKinds();
void RegisterLogicOperators();
void RegisterNumberOperators();
void RegisterVectorOperators();
void RegisterGameStateOperators();
void RegisterValueAssets();

}  // namespace expressions::detail
