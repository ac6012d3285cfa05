#include "units/actor_item_manager.h"

#include "engine/type_registry.h"
#include "match/game_manager.h"

FRAY_REGISTER_TYPE(ActorItemManager, "ActorItemManager", "Units/ActorItemManager");

void ActorItemManager::Buy(std::int32_t playerId, std::int32_t itemIndex) {
    ActorItemManager* manager = instance();
    if (manager == nullptr || playerId < 0 || playerId >= GameManager::playerCount()) return;
    if (GameManager::GetPlayerActor(playerId) == nullptr) return;
    manager->BuyItem(playerId, itemIndex);
}

void ActorItemManager::BuyItem(std::int32_t, std::int32_t) {}
