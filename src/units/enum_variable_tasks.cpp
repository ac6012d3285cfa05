/*
 * Enters set and keep tasks for three enumerations in the type registry, each under a type name
 * and a path; none of them exists there until RegisterEnumVariableTasks has run.
 */
#include "units/enum_variable_tasks.h"

#include "engine/type_registry.h"
#include "variables/value_source_types.h"

void RegisterEnumVariableTasks() {
    using engine::TypeRegistry;
    // Only the push kind gets value sources here; the other two enumerations get just their tasks.
    expressions::RegisterKinds<Struct<InjuryPushType>>("InjuryPushType");
    TypeRegistry::Register<SetInjuryPushType>("SetInjuryPushType", "Variable/Set/Enum/InjuryPushType");
    TypeRegistry::Register<KeepInjuryPushType>("KeepInjuryPushType", "Variable/Keep/Enum/InjuryPushType");
    TypeRegistry::Register<SetInjuryType>("SetInjuryType", "Variable/Set/Enum/InjuryType");
    TypeRegistry::Register<KeepInjuryType>("KeepInjuryType", "Variable/Keep/Enum/InjuryType");
    TypeRegistry::Register<SetKeyTriggerType>("SetKeyTriggerType", "Variable/Set/Enum/KeyTriggerType");
    TypeRegistry::Register<KeepKeyTriggerType>("KeepKeyTriggerType", "Variable/Keep/Enum/KeyTriggerType");
}
