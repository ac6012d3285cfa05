/*
 * Keeps a place in the purchase list together with the offer index and cost found for it. Update
 * finds the entry if none is cached, holds back until ValidatePP accepts the cost, sends the Equip
 * command, moves on and looks up the following entry at once. An index of -1 means nothing is
 * cached.
 */
#include "bots/equip_buyer.h"

#include "engine/format.h"
#include "engine/log.h"

namespace bots {

void EquipBuyer::Reset(std::vector<std::int32_t> list) {
    m_equipList = std::move(list);
    m_equipOrder = 0;
    m_equipNextCost = 0;
    m_equipNextIndex = -1;
}

void EquipBuyer::LookUpNext(const BotWorld& world, std::int32_t playerId) {
    m_equipNextIndex = -1;
    m_equipNextCost = 0;
    while (m_equipOrder < static_cast<std::int32_t>(m_equipList.size())) {
        const std::int32_t equipId = m_equipList[static_cast<std::size_t>(m_equipOrder)];
        if (const auto index = world.OfferIndex(playerId, equipId)) {
            m_equipNextIndex = *index;
            m_equipNextCost = world.OfferCost(playerId, *index);
            return;
        }
        // Buying offer 0 instead would spend PP on equipment nobody chose.
        engine::Debug::LogWarning(
            engine::Format("Bot of player {0}: equipment {1} is not offered, skipped", playerId, equipId));
        ++m_equipOrder;
    }
}

bool EquipBuyer::Update(BotWorld& world) {
    const std::int32_t size = static_cast<std::int32_t>(m_equipList.size());
    if (m_equipOrder >= size) return false;
    const std::int32_t playerId = world.PlayerId();
    if (m_equipNextIndex < 0) {
        LookUpNext(world, playerId);
        // Still -1 means every remaining entry was skipped: m_equipOrder now equals the size, and
        // later steps stop at the first test.
        if (m_equipNextIndex < 0) return false;
    }
    // The cached index and cost stay, so the next step repeats only this test.
    if (!world.ValidatePP(playerId, m_equipNextCost)) return false;
    world.AddCommand(playerId, InputCommand::Equip(m_equipNextIndex, -1));
    ++m_equipOrder;
    m_equipNextIndex = -1;
    m_equipNextCost = 0;
    if (m_equipOrder < size) LookUpNext(world, playerId);
    return true;
}

}  // namespace bots
