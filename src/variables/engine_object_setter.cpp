/*
 * On Awake, evaluates the authored object and writes it through varRef into the table found above
 * the node.
 */
#include "variables/engine_object_setter.h"

#include "core/component_extension.h"
#include "engine/node.h"

std::string EngineObjectSetter::name() const {
    return node().name();
}

IVariableTable* EngineObjectSetter::variableTable() {
    return ComponentExtension::GetInterfaceAbove<IVariableTable>(this);
}

void EngineObjectSetter::Awake() {
    // An unset reference skips the table lookup and the value's evaluation.
    if (VariableRefExtension::IsNullOrEmpty(&varRef)) return;
    varRef.SetValue(variableTable(), objectValue.GetValue());
}
