#include "match/command_executor.h"

#include "engine/format.h"
#include "engine/log.h"
#include "engine/type_registry.h"
#include "match/game_manager.h"
#include "units/actor.h"
#include "units/actor_equip_manager.h"
#include "units/actor_item_manager.h"

FRAY_REGISTER_TYPE(CommandExecutor, "CommandExecutor", "Match/CommandExecutor");
FRAY_REGISTER_TYPE(KeyboardInput, "KeyboardInput", "Match/KeyboardInput");

void CommandExecutor::Execute(std::int32_t playerId, const InputCommand& command) {
    if (playerId < 0 || playerId >= GameManager::playerCount()) {
        engine::Debug::LogError(engine::Format("InputCommand for unknown player {0} dropped ({1} players)",
                                               playerId, GameManager::playerCount()));
        return;
    }
    Actor* actor = GameManager::GetActor(playerId);
    switch (command.btn) {
        case InputCommand::ButtonType::Equip:
            if (command.cmd == InputCommand::CommandType::Release) {
                ActorEquipManager::DisarmCommand(playerId, command.index);
            } else if (command.cmd == InputCommand::CommandType::Press) {
                ActorEquipManager::EquipCommand(playerId, command.index, command.slotIndex);
            }
            return;
        case InputCommand::ButtonType::Item:
            if (actor == nullptr) {
                engine::Debug::LogWarning(
                    engine::Format("Item {0} for player {1} refused: the player has no registered actor",
                                   command.index, playerId));
                return;
            }
            ActorItemManager::Buy(playerId, command.index);
            // The purchase may have ended the actor's registration.
            actor = GameManager::GetActor(playerId);
            break;
        default:
            break;
    }
    if (actor != nullptr) actor->ApplyCommand(command);
}
