#include "actionplayer/state_time_operators.h"

#include "actionplayer/base_action.h"
#include "actionplayer/state.h"
#include "engine/exception.h"
#include "engine/type_registry.h"

namespace ActionPlayer {

namespace {

// Outside a state or an action hook there is nothing to read: the caller's guard handles it.
const State& RunningState() {
    if (!State::context) throw engine::NullReferenceException();
    return *State::context;
}

const BaseAction& RunningAction() {
    if (!BaseAction::context) throw engine::NullReferenceException();
    return *BaseAction::context;
}

}  // namespace

void RegisterStateTimeOperators() {
    static const bool registered = [] {
        using engine::TypeRegistry;
        TypeRegistry::Register<StateTimeOperator>("ActionPlayer.StateTimeOperator", StateTimeOperator::kMenu);
        TypeRegistry::Register<StateUnscaledTimeOperator>("ActionPlayer.StateUnscaledTimeOperator",
                                                          StateUnscaledTimeOperator::kMenu);
        TypeRegistry::Register<StateNormalizedTimeOperator>("ActionPlayer.StateNormalizedTimeOperator",
                                                            StateNormalizedTimeOperator::kMenu);
        TypeRegistry::Register<ActionTimeOperator>("ActionPlayer.ActionTimeOperator",
                                                   ActionTimeOperator::kMenu);
        TypeRegistry::Register<ActionNormalizedTimeOperator>("ActionPlayer.ActionNormalizedTimeOperator",
                                                             ActionNormalizedTimeOperator::kMenu);
        return true;
    }();
    (void)registered;
}

float StateTimeOperator::GetValue(IVariableTable*) const {
    return RunningState().stateTime();
}

float StateUnscaledTimeOperator::GetValue(IVariableTable*) const {
    return RunningState().stateUnscaledTime();
}

float StateNormalizedTimeOperator::GetValue(IVariableTable*) const {
    return RunningState().stateNormalizedTime();
}

float ActionTimeOperator::GetValue(IVariableTable*) const {
    return RunningAction().time();
}

float ActionNormalizedTimeOperator::GetValue(IVariableTable*) const {
    return RunningAction().normalizedTime();
}

}  // namespace ActionPlayer
