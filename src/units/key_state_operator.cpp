/*
 * Evaluates the key source to a key state, asks it for the chosen trigger, and can print the
 * question as text.
 */
#include "units/key_state_operator.h"

#include "engine/exception.h"
#include "engine/format.h"

bool OperatorKeyState::GetValue(IVariableTable* vh) const {
    const KeyStates* keyStates = expressions::Need(key).GetValue(vh);
    if (keyStates == nullptr)
        throw engine::NullReferenceException("OperatorKeyState: the key names no key state");
    // Asking consumes nothing, so the same press can satisfy several tests.
    return keyStates->GetKeyState(type, validTime);
}

std::string OperatorKeyState::ToString() const {
    // The number stays as the text for a value the enum table does not list; 2 prints as Down.
    std::string typeName = std::to_string(static_cast<int>(type));
    for (const engine::EnumName& entry : EnumTable(type)) {
        if (entry.value == static_cast<std::int64_t>(type)) typeName = entry.name;
    }
    return engine::Format("{0} is {1} in {2}s", expressions::TextOf(key), typeName, validTime);
}

void OperatorKeyState::VisitFields(engine::FieldVisitor& v) {
    v.Field("key", key);
    v.Field("type", type);
    v.Field("validTime", validTime);
}
