// Float sources that read the time of the running state or action (the state and action contexts).
#pragma once

#include <string>

#include "variables/operator_base.h"

namespace ActionPlayer {

/// stateTime of the running state.
class StateTimeOperator : public BaseFloatOperator {
public:
    static constexpr const char* kMenu = "StateMachine/State/Time";
    float GetValue(IVariableTable* vh) const override;
    std::string ToString() const override { return "StateTime"; }
};

/// stateUnscaledTime of the running state.
class StateUnscaledTimeOperator : public BaseFloatOperator {
public:
    static constexpr const char* kMenu = "StateMachine/State/Unscaled Time";
    float GetValue(IVariableTable* vh) const override;
    std::string ToString() const override { return "StateUnscaledTime"; }
};

/// stateTime over the authored stateDuration of the running state (0 for a state of no length).
class StateNormalizedTimeOperator : public BaseFloatOperator {
public:
    static constexpr const char* kMenu = "StateMachine/State/Normalized Time";
    float GetValue(IVariableTable* vh) const override;
    std::string ToString() const override { return "StateNormalizedTime"; }
};

/// time of the action whose hook is running.
class ActionTimeOperator : public BaseFloatOperator {
public:
    static constexpr const char* kMenu = "Action/Time";
    float GetValue(IVariableTable* vh) const override;
    std::string ToString() const override { return "ActionTime"; }
};

/// normalizedTime of the action whose hook is running (0 for an action of no duration).
class ActionNormalizedTimeOperator : public BaseFloatOperator {
public:
    static constexpr const char* kMenu = "Action/Normalized Time";
    float GetValue(IVariableTable* vh) const override;
    std::string ToString() const override { return "ActionNormalizedTime"; }
};

}  // namespace ActionPlayer
