// Registers the player-actor value types and the key-state operator for authored data.
#include "units/button_events.h"
#include "units/key_state_operator.h"
#include "units/key_states.h"
#include "variables/value_source_types.h"

namespace {

struct Registrar {
    Registrar() {
        expressions::RegisterKinds<Class<KeyStates*>>("KeyStates");
        expressions::RegisterKinds<Struct<KeyTriggerType>>("KeyTriggerType");
        FRAY_REGISTER_OPERATOR(OperatorKeyState);
    }
} registrar;

}  // namespace
