// The value source that asks a key state of an actor whether it is triggered in a given way
// within a valid time (the key-state test of authored graphs).
#pragma once

#include <string>

#include "units/key_states.h"
#include "variables/operator_base.h"

class OperatorKeyState : public TypedOperator<bool> {
public:
    static constexpr const char* kMenu = "Key State";
    /// The key state (a reference to a player actor's Cmd_… variable).
    ValuePtr<KeyStates*> key;
    KeyTriggerType type = KeyTriggerType::Pressed;
    /// Seconds; 0 asks for the current logic frame, a negative value for the default window.
    float validTime = -1.0f;

    /// Fails with NullReferenceException without a key source or when it names no key state.
    bool GetValue(IVariableTable* vh) const override;
    /// "{key} is {type} in {validTime}s".
    std::string ToString() const override;
    void VisitFields(engine::FieldVisitor& v) override;
};
