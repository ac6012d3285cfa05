/*
 * Sells items to players for PP and runs a cooldown for each player and item. LogicStart builds
 * the state, indexed by player id and then by position in items; Buy checks the player and hands
 * over to BuyItem, which applies the effect, takes the PP and restarts the cooldown that
 * LogicUpdate refills. The static queries answer false or 0 until LogicStart has run.
 */
#include "units/actor_item_manager.h"

#include <algorithm>
#include <cmath>

#include "core/logic_time.h"
#include "engine/field_visitor.h"
#include "engine/format.h"
#include "engine/guard.h"
#include "engine/log.h"
#include "engine/type_registry.h"
#include "match/game_manager.h"
#include "units/actor.h"
#include "units/loadout_hooks.h"

FRAY_REGISTER_TYPE(ActorItemManager, "ActorItemManager", "Units/ActorItemManager");

ActorItemManager* ActorItemManager::Started() {
    ActorItemManager* manager = instance();
    return manager != nullptr && manager->m_started ? manager : nullptr;
}

// A non-null result also vouches for itemIndex as an index into items, since LogicStart sizes
// itemDatas from that list; callers rely on this and do not check again. The pointer goes into a
// vector and is invalid once LogicStart reassigns it.
ActorItemManager::ActorItemData* ActorItemManager::Data(std::int32_t playerId, std::int32_t itemIndex) {
    if (playerId < 0 || static_cast<std::size_t>(playerId) >= actorItemDatas.size()) return nullptr;
    auto& datas = actorItemDatas[static_cast<std::size_t>(playerId)].itemDatas;
    if (itemIndex < 0 || static_cast<std::size_t>(itemIndex) >= datas.size()) return nullptr;
    return &datas[static_cast<std::size_t>(itemIndex)];
}

// Looks at PP alone, so an item still on cooldown can be affordable.
bool ActorItemManager::Afford(std::int32_t playerId, std::int32_t itemIndex) {
    ActorItemManager* manager = Started();
    if (manager == nullptr || manager->Data(playerId, itemIndex) == nullptr) return false;
    const BaseActorItem* item = manager->items[static_cast<std::size_t>(itemIndex)].get();
    return item != nullptr && LoadoutHooks::ValidatePP(playerId, item->cost());
}

std::int32_t ActorItemManager::GetCost(std::int32_t playerId, std::int32_t itemIndex) {
    ActorItemManager* manager = Started();
    if (manager == nullptr || manager->Data(playerId, itemIndex) == nullptr) return 0;
    const BaseActorItem* item = manager->items[static_cast<std::size_t>(itemIndex)].get();
    return item != nullptr ? item->cost() : 0;
}

// Runs from 0 just after a purchase to 1 when ready; an unknown player or item also gives 0.
float ActorItemManager::GetCDValue(std::int32_t playerId, std::int32_t itemIndex) {
    ActorItemManager* manager = Started();
    const ActorItemData* data = manager != nullptr ? manager->Data(playerId, itemIndex) : nullptr;
    return data != nullptr ? data->cdValue : 0.0f;
}

float ActorItemManager::GetCDDuration(std::int32_t playerId, std::int32_t itemIndex) {
    ActorItemManager* manager = Started();
    const ActorItemData* data = manager != nullptr ? manager->Data(playerId, itemIndex) : nullptr;
    return data != nullptr ? data->cdDuration : 0.0f;
}

void ActorItemManager::Buy(std::int32_t playerId, std::int32_t itemIndex) {
    // Not Started(), so that a command before LogicStart reaches BuyItem and is logged there as
    // refused.
    ActorItemManager* manager = instance();
    if (manager == nullptr) return;
    if (playerId < 0 || playerId >= GameManager::playerCount()) {
        engine::Debug::LogWarning(engine::Format("Item command refused: no player {0}", playerId));
        return;
    }
    if (GameManager::GetPlayerActor(playerId) == nullptr) {
        engine::Debug::LogWarning(
            engine::Format("Item command of player {0} refused: the player has no actor", playerId));
        return;
    }
    manager->BuyItem(playerId, itemIndex);
}

void ActorItemManager::BuyItem(std::int32_t playerId, std::int32_t itemIndex) {
    ActorItemData* state = m_started ? Data(playerId, itemIndex) : nullptr;
    const engine::Ref<BaseActorItem> item(state != nullptr ? items[static_cast<std::size_t>(itemIndex)].get()
                                                           : nullptr);
    if (!item) {
        engine::Debug::LogWarning(
            engine::Format("Item command of player {0} refused: no item {1}", playerId, itemIndex));
        return;
    }
    Actor* hero = GameManager::GetPlayerActor(playerId);
    // A purchase during the cooldown is dropped without a warning. Comparing with exactly 1 works
    // because LogicUpdate clamps the value to 1.
    if (hero == nullptr || state->cdValue < 1.0f) return;
    if (!LoadoutHooks::ValidatePP(playerId, item->cost())) return;
    if (!item->Validate(hero)) return;
    // Apply runs item code that may remove the manager or the hero, so both are held in refs that
    // can be tested afterwards.
    const engine::Ref<ActorItemManager> self(this);
    const engine::Ref<Actor> heroRef(hero);
    // The effect runs before the PP is taken, so an item whose effect fails costs nothing.
    bool applied = true;
    engine::GuardedCall(
        "ActorItem Apply", [&] { item->Apply(hero); },
        [&](const std::exception& e) {
            // Stops the purchase below, before PP or cooldown is touched.
            applied = false;
            engine::Debug::LogError(engine::Format("{0} Apply Item {1} Error: {2}",
                                                   heroRef ? heroRef->name() : std::string("null"), itemIndex,
                                                   engine::ExceptionText(e)));
        });
    if (!applied || !self || !item) return;
    // Looked up afresh, because the effect may have caused the state vector to be rebuilt, which
    // would leave the earlier pointer dangling.
    ActorItemData* data = Data(playerId, itemIndex);
    if (data == nullptr) return;
    LoadoutHooks::ConsumePP(playerId, item->cost());
    data->cdValue = 0.0f;
    data->cdDuration = item->cd();
}

void ActorItemManager::LogicStart() {
    const std::int32_t players = std::max(GameManager::playerCount(), 0);
    // Replaces all earlier state, so a second start drops running cooldowns. The clamp above keeps
    // a negative player count from turning into a huge size here.
    actorItemDatas.assign(static_cast<std::size_t>(players), {});
    for (std::int32_t id = 0; id < players; ++id) {
        auto& collection = actorItemDatas[static_cast<std::size_t>(id)];
        collection.playerId = id;
        collection.itemDatas.assign(items.size(), ActorItemData{});
    }
    m_started = true;
}

void ActorItemManager::LogicUpdate() {
    const float delta = LogicTime::logicDeltaTime();
    for (auto& collection : actorItemDatas) {
        for (ActorItemData& data : collection.itemDatas) {
            if (data.cdValue >= 1.0f) continue;
            // A cooldown of no length (or not a number) is over at once.
            if (!(data.cdDuration > 0.0f)) {
                data.cdValue = 1.0f;
                continue;
            }
            // cdValue is the elapsed fraction, not seconds: with a duration of 8 and a tick of
            // 0.5, each tick adds 0.0625 and the item is ready after 16 ticks.
            data.cdValue = std::min(1.0f, data.cdValue + delta / data.cdDuration);
        }
    }
}

void ActorItemManager::VisitPlayerState(std::int32_t playerId, engine::FieldVisitor& v) {
    // Enter is tested last, so a player id out of range returns without leaving a group open.
    // Leave is called only for an Enter that answered true.
    if (playerId < 0 || static_cast<std::size_t>(playerId) >= actorItemDatas.size() || !v.Enter("items"))
        return;
    auto& datas = actorItemDatas[static_cast<std::size_t>(playerId)].itemDatas;
    for (std::size_t i = 0; i < datas.size(); ++i) {
        if (!v.Enter("item" + std::to_string(i))) continue;
        v.Field("cdValue", datas[i].cdValue);
        v.Field("cdDuration", datas[i].cdDuration);
        v.Leave();
    }
    v.Leave();
}

// Covers the item list but not the cooldowns, which VisitPlayerState lists per player.
void ActorItemManager::VisitFields(engine::FieldVisitor& v) {
    LogicBehaviour::VisitFields(v);
    v.Field("items", items);
}
