// The instant task with which authored data asks a state machine for a deferred transit.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "actionplayer/value_sources.h"

namespace ActionPlayer {

class Player;

class TransitTask {
public:
    static constexpr const char* kMenu = "StateMachine/Transit";

    /// The player whose machine transits; none means the machine of the running state.
    ValuePtr<Player*> player;
    /// Target state name; empty means the default state.
    ValuePtr<std::string> toState;
    bool transitToSelf = false;
    bool overrideTransit = false;
    BoolSourcePtr condition;
    /// Run after a successful request.
    std::function<void(IVariableTable*)> onTransitTask;

    void Do(IVariableTable* variableTable) const;
};

}  // namespace ActionPlayer
