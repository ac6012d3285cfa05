/*
 * Checks the player id, then routes a command by its button. Equipment commands end at the
 * equipment manager, item commands go through the purchase and on to the actor, and the rest go
 * straight to the actor.
 */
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
    // One manager lookup for the count and the actor: this runs for every command of every frame.
    const GameManager* manager = GameManager::gm();
    // Without a manager the count is 0, so every id is refused and the manager is not dereferenced
    // below.
    const std::int32_t players =
        manager != nullptr ? static_cast<std::int32_t>(manager->playerInfos.size()) : 0;
    if (playerId < 0 || playerId >= players) {
        engine::Debug::LogError(
            engine::Format("InputCommand for unknown player {0} dropped ({1} players)", playerId, players));
        return;
    }
    Actor* actor = manager->PlayerActor(playerId);
    switch (command.btn) {
        case InputCommand::ButtonType::Equip:
            // Release takes equipment off and Press puts it on; other command types on this button
            // do nothing.
            if (command.cmd == InputCommand::CommandType::Release) {
                ActorEquipManager::DisarmCommand(playerId, command.index);
            } else if (command.cmd == InputCommand::CommandType::Press) {
                ActorEquipManager::EquipCommand(playerId, command.index, command.slotIndex);
            }
            return;
        case InputCommand::ButtonType::Item:
            // Checked before Buy, so a player without an actor is not charged.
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
    // Also covers an actor that is gone after the purchase. Commands other than items are dropped
    // silently when there is no actor.
    if (actor != nullptr) actor->ApplyCommand(command);
}
