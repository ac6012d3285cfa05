#include "actionplayer/transit_task.h"

#include "actionplayer/player.h"
#include "actionplayer/state.h"
#include "actionplayer/state_machine.h"

namespace ActionPlayer {

void TransitTask::Do(IVariableTable* variableTable) const {
    Player* owner = player ? player->GetValue(variableTable) : nullptr;
    StateMachine* machine = owner ? owner->stateMachine() : nullptr;
    if (!machine && State::context) machine = State::context->stateMachine;
    if (!machine) return;
    if (machine->nextState && !overrideTransit) return;
    if (condition && !condition->GetValue(variableTable)) return;
    if (owner) owner->play = true;
    const std::string name = toState ? toState->GetValue(variableTable) : std::string();
    State* target = name.empty() ? machine->GetDefaultState() : machine->GetState(name);
    if (!target || (target == machine->currentState && !transitToSelf)) return;
    machine->Transit(target);
    if (onTransitTask) onTransitTask(variableTable);
}

}  // namespace ActionPlayer
