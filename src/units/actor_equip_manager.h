// Least forms of the equipment catalogue and of the match-wide equipment manager that the match
// runtime calls, to be replaced by the units layer's equipment (offers, slots, upgrade chains, PP).
#pragma once

#include <cstdint>

#include "core/singleton_logic_behaviour.h"

class ActorEquipIndex {
public:
    /// Makes sure the catalogue is built (the match manager calls it while loading).
    static void Load() {}
};

class ActorEquipManager : public SingletonLogicBehaviour<ActorEquipManager> {
public:
    /// Equips the offer's equipment `index` into `slotIndex` for the player. False without a manager
    /// or for a player id outside the match; the manager validates the index and the slot.
    static bool EquipCommand(std::int32_t playerId, std::int32_t index, std::int32_t slotIndex);
    /// Removes the offer's equipment `index` from the player; false as EquipCommand.
    static bool DisarmCommand(std::int32_t playerId, std::int32_t index);

protected:
    /// The manager's work for a known player; nothing is equipped here.
    virtual bool Equip(std::int32_t playerId, std::int32_t index, std::int32_t slotIndex);
    virtual bool Disarm(std::int32_t playerId, std::int32_t index);
};
