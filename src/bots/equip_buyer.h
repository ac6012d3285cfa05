// A bot's equipment purchases: walks its list in order, at most one purchase request per decision
// step, each once the player can pay for it. An entry the player's offer lacks is skipped.
#pragma once

#include <cstdint>
#include <vector>

#include "bots/bot_world.h"

namespace bots {

class EquipBuyer {
public:
    /// Starts the list from its first entry.
    void Reset(std::vector<std::int32_t> list);

    /// One step: requests the next purchase when it is affordable. True when a request was sent.
    bool Update(BotWorld& world);

    const std::vector<std::int32_t>& equipList() const { return m_equipList; }
    /// Index into the list of the next purchase.
    std::int32_t equipOrder() const { return m_equipOrder; }
    std::int32_t equipNextCost() const { return m_equipNextCost; }
    /// Offer index of the next purchase; -1 before the lookup.
    std::int32_t equipNextIndex() const { return m_equipNextIndex; }

private:
    /// Finds the offer entry of the list entry at equipOrder, skipping entries that are not offered.
    void LookUpNext(const BotWorld& world, std::int32_t playerId);

    std::vector<std::int32_t> m_equipList;
    std::int32_t m_equipOrder = 0;
    std::int32_t m_equipNextCost = 0;
    std::int32_t m_equipNextIndex = -1;
};

}  // namespace bots
