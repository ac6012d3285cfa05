/*
 * Each operator returns one clock value of the current state or action, found through the static
 * State::context or BaseAction::context, and ignores the variable table it is given. Nothing is
 * cached, so the same operator object follows whichever context is set when it is called.
 */
#include "actionplayer/state_time_operators.h"

#include "actionplayer/base_action.h"
#include "actionplayer/state.h"
#include "engine/exception.h"

namespace ActionPlayer {

namespace {

// Outside a state or an action hook there is nothing to read: the caller's guard handles it.
const State& RunningState() {
    // Tested at every read, because the function returns a reference and has no way to report
    // "none".
    if (!State::context) throw engine::NullReferenceException();
    return *State::context;
}

const BaseAction& RunningAction() {
    if (!BaseAction::context) throw engine::NullReferenceException();
    return *BaseAction::context;
}

}  // namespace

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
