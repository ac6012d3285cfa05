// "StateMachine/Transit": the shared instant task with which authored data asks a state machine
// for a deferred transit.
#pragma once

#include <string>

#include "actionplayer/tasks/task.h"
#include "actionplayer/value_sources.h"

namespace ActionPlayer {

class Player;
class StateMachine;

class TransitTask : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "StateMachine/Transit";

    TransitTask();

    /// The player whose machine transits; none means the machine of the running state.
    ValuePtr<Player*> player;
    /// Target state name; empty means the default state.
    ValuePtr<std::string> toState;
    bool transitToSelf = false;
    bool overrideTransit = false;
    BoolSourcePtr condition;
    /// Run after a successful request.
    InstantTaskPtr onTransitTask;

    void Do(IVariableTable* variableTable) override;
    void OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                      bool selected) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    /// The request once the checks of Do passed.
    [[gnu::noinline]] void Request(StateMachine& machine, Player* owner, IVariableTable* variableTable);
};

}  // namespace ActionPlayer
