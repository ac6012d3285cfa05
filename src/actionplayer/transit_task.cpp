/*
 * Do picks the state machine and applies the checks that can refuse a transit; Request then
 * resolves the target state, asks the machine for it and runs the follow-up task.
 */
#include "actionplayer/transit_task.h"

#include "actionplayer/player.h"
#include "actionplayer/state.h"
#include "actionplayer/state_machine.h"
#include "engine/field_visitor.h"
#include "variables/value_sources.h"

namespace ActionPlayer {

TransitTask::TransitTask() : toState(std::make_shared<Class<std::string>::Const>(std::string())) {}

void TransitTask::Do(IVariableTable* variableTable) {
    Player* owner = player ? player->GetValue(variableTable) : nullptr;
    StateMachine* machine = owner ? owner->stateMachine() : nullptr;
    // The running state's machine also steps in when a player was found but has no machine.
    if (!machine && State::context) machine = State::context->stateMachine;
    if (!machine) return;
    // Tested before the condition, so a blocked request does not evaluate it.
    if (machine->nextState && !overrideTransit) return;
    // A missing condition counts as true.
    if (condition && !condition->GetValue(variableTable)) return;
    Request(*machine, owner, variableTable);
}

// Out of line: most runs stop at the checks above (a transit already pending, a condition that does
// not hold), and then keep no registers or text for the request.
void TransitTask::Request(StateMachine& machine, Player* owner, IVariableTable* variableTable) {
    // Set before the target is looked up, so the player is switched to play even if the request
    // ends below.
    if (owner) owner->play = true;
    const std::string name = toState ? toState->GetValue(variableTable) : std::string();
    State* target = name.empty() ? machine.GetDefaultState() : machine.GetState(name);
    // With state A current and A requested, nothing happens unless transitToSelf is set, and the
    // follow-up is not run either.
    if (!target || (target == machine.currentState && !transitToSelf)) return;
    machine.Transit(target);
    if (onTransitTask) {
        // The local copy keeps the call on this task even if running it changes onTransitTask.
        const InstantTaskPtr followUp = onTransitTask;
        followUp->Do(variableTable);
    }
}

void TransitTask::OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                               bool selected) {
    if (onTransitTask) onTransitTask->OnDrawGizmos(transform, variableTable, selected);
}

void TransitTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("player", player);
    v.Field("toState", toState);
    v.Field("transitToSelf", transitToSelf);
    v.Field("overrideTransit", overrideTransit);
    v.Field("condition", condition);
    v.Field("onTransitTask", onTransitTask);
}

}  // namespace ActionPlayer
