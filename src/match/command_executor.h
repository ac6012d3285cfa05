// The executor of battle commands: equipment commands go to the equipment manager only; an item
// command buys through the item manager and then, like every other command, reaches the player's
// registered actor.
#pragma once

#include <cstdint>

#include "engine/component.h"
#include "match/command_executor_base.h"
#include "match/input_command.h"

class CommandExecutor : public MTLS::CommandExecutor<InputCommand> {
public:
    /// Routes one command of the logic frame about to run. A player id outside the match is
    /// refused with an error; a purchase for a player without a registered actor is refused.
    void Execute(std::int32_t playerId, const InputCommand& command) override;
};

/// A switch for keyboard and mouse control; nothing reads it.
class KeyboardInput : public engine::Component {
public:
    static inline bool keyboardMouseEnabled = false;
};
