// Battle items: consumables bought with PP by item commands, each with a cooldown per player; and
// the match-wide manager that holds the items and every player's cooldowns.
#pragma once

#include <cstdint>
#include <vector>

#include "core/logic_behaviour.h"
#include "core/singleton_logic_behaviour.h"
#include "engine/ref.h"
#include "units/talent.h"

class Actor;
namespace engine {
class FieldVisitor;
}

/// One kind of battle item (authored component); the item's kind decides its price, cooldown,
/// condition and effect.
class BaseActorItem : public LogicBehaviour {
public:
    virtual std::int32_t cost() const { return 0; }
    /// Seconds of logic time until the item can be bought again.
    virtual float cd() const { return 1.0f; }
    virtual bool Validate(Actor* actor) {
        (void)actor;
        return false;
    }
    virtual void Apply(Actor* actor) { (void)actor; }
};

class ActorItemManager : public SingletonLogicBehaviour<ActorItemManager> {
public:
    struct ActorItemData {
        /// 0 after a purchase, rising to 1 (ready).
        float cdValue = 1.0f;
        float cdDuration = 1.0f;
    };
    struct ActorItemDataCollection {
        std::int32_t playerId = 0;
        std::vector<ActorItemData> itemDatas;
    };

    /// The items (authored); the item index of commands indexes this array.
    std::vector<engine::Ref<BaseActorItem>> items;
    /// One collection per player id, made at the manager's logic start.
    std::vector<ActorItemDataCollection> actorItemDatas;

    // Each answers false or 0 without a started manager, and for a player or item outside it.
    static bool Afford(std::int32_t playerId, std::int32_t itemIndex);
    static std::int32_t GetCost(std::int32_t playerId, std::int32_t itemIndex);
    static float GetCDValue(std::int32_t playerId, std::int32_t itemIndex);
    static float GetCDDuration(std::int32_t playerId, std::int32_t itemIndex);
    /// Buys and uses the item for the player's registered hero when it is ready, affordable and
    /// valid for the hero; a command naming no player, no item or a player without a hero is
    /// refused and logged. An item whose effect fails costs nothing and does not cool down.
    static void Buy(std::int32_t playerId, std::int32_t itemIndex);

    bool started() const { return m_started; }
    /// Lists one player's cooldowns for the state hash.
    void VisitPlayerState(std::int32_t playerId, engine::FieldVisitor& v);

    void LogicStart() override;
    /// Moves every cooldown towards ready.
    void LogicUpdate() override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    /// The purchase for a player of the match who has a hero.
    virtual void BuyItem(std::int32_t playerId, std::int32_t itemIndex);

private:
    ActorItemData* Data(std::int32_t playerId, std::int32_t itemIndex);
    static ActorItemManager* Started();

    bool m_started = false;
};
