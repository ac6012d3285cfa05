#include "units/actor_equip_manager.h"

#include "engine/type_registry.h"
#include "match/game_manager.h"

FRAY_REGISTER_TYPE(ActorEquipManager, "ActorEquipManager", "Units/ActorEquipManager");

namespace {

bool KnownPlayer(std::int32_t playerId) {
    return playerId >= 0 && playerId < GameManager::playerCount();
}

}  // namespace

bool ActorEquipManager::EquipCommand(std::int32_t playerId, std::int32_t index, std::int32_t slotIndex) {
    ActorEquipManager* manager = instance();
    if (manager == nullptr || !KnownPlayer(playerId)) return false;
    return manager->Equip(playerId, index, slotIndex);
}

bool ActorEquipManager::DisarmCommand(std::int32_t playerId, std::int32_t index) {
    ActorEquipManager* manager = instance();
    if (manager == nullptr || !KnownPlayer(playerId)) return false;
    return manager->Disarm(playerId, index);
}

bool ActorEquipManager::Equip(std::int32_t, std::int32_t, std::int32_t) {
    return false;
}

bool ActorEquipManager::Disarm(std::int32_t, std::int32_t) {
    return false;
}
