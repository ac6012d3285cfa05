// Least forms of the talent catalogue and of the match-wide battle-item manager that the match
// runtime calls, to be replaced by the units layer's buffs, talents and items (cooldowns, PP).
#pragma once

#include <cstdint>

#include "core/singleton_logic_behaviour.h"

class TalentIndex {
public:
    /// Makes sure the catalogue is built (the match manager calls it while loading).
    static void Load() {}
};

class ActorItemManager : public SingletonLogicBehaviour<ActorItemManager> {
public:
    /// Buys and uses item `itemIndex` for the player's registered hero. Nothing without a manager,
    /// for a player id outside the match or for a player without a registered hero.
    static void Buy(std::int32_t playerId, std::int32_t itemIndex);

protected:
    /// The manager's work for a known player with a hero; nothing is bought here.
    virtual void BuyItem(std::int32_t playerId, std::int32_t itemIndex);
};
