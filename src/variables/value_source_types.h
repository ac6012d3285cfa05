// Registration of value-source kinds and operators with the engine's type registry, under the names
// authored data uses: "<Prefix>.<Kind>" for the kinds of one value type ("Float.Const", "Table.Ref")
// and the class name for operators ("OperatorFloatAdd"), each with its menu path.
#pragma once

#include <string>

#include "engine/type_registry.h"
#include "variables/value_sources.h"

namespace expressions {

/// Registers the six kinds of the family F (Struct<T> or Class<T>) under "<prefix>.<Kind>".
template <class F>
void RegisterKinds(const std::string& prefix) {
    engine::TypeRegistry::Register<typename F::Ref>(prefix + ".Ref", "Ref");
    engine::TypeRegistry::Register<typename F::Const>(prefix + ".Const", "Const");
    engine::TypeRegistry::Register<typename F::Extern>(prefix + ".Extern", "Extern");
    engine::TypeRegistry::Register<typename F::ArrayValue>(prefix + ".ArrayValue", "ArrayValue");
    engine::TypeRegistry::Register<typename F::ListValue>(prefix + ".ListValue", "ListValue");
    engine::TypeRegistry::Register<typename F::BranchOperator>(prefix + ".BranchOperator", "BranchOperator");
}

/// Registers an operator class under its own name with its menu path (Op::kMenu).
template <class Op>
void RegisterOperator(const std::string& name) {
    engine::TypeRegistry::Register<Op>(name, Op::kMenu);
}

}  // namespace expressions

/// Registers an operator under its class name.
#define FRAY_REGISTER_OPERATOR(Class) ::expressions::RegisterOperator<Class>(#Class)

/// Registers every value-source kind, operator and value asset of this library, once. Runs from a
/// registrar of its own object file and from the accessor catalog's first use.
void RegisterVariableTypes();
