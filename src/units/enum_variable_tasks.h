// Set and keep tasks over the combat enumerations, so a graph can write an injury type, a push kind
// or a key trigger into a variable like any other value.
#pragma once

#include "actionplayer/tasks/variable_tasks.h"
#include "units/injury_type.h"
#include "units/key_states.h"

class SetInjuryPushType final : public ActionPlayer::SetStructTask<InjuryPushType> {};
class KeepInjuryPushType final : public ActionPlayer::KeepStructTask<InjuryPushType> {};
class SetInjuryType final : public ActionPlayer::SetStructTask<InjuryType> {};
class KeepInjuryType final : public ActionPlayer::KeepStructTask<InjuryType> {};
class SetKeyTriggerType final : public ActionPlayer::SetStructTask<KeyTriggerType> {};
class KeepKeyTriggerType final : public ActionPlayer::KeepStructTask<KeyTriggerType> {};

/// Registers the six tasks under "Variable/Set/Enum/<type>" and "Variable/Keep/Enum/<type>", and
/// the push kind's value sources.
void RegisterEnumVariableTasks();
