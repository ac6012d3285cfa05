/*
 * Handles each player's equipment during a match. LogicStart builds the level chains and the offer
 * lists, and from then on an offer index names an item in commands, queries and slots. The static
 * commands check the manager and the player, then forward to Equip or Disarm, which make their
 * decisions before FillSlot and DisarmSlot change anything. Those two take the hero's stat bonus
 * off, change the level sums and put the bonus back on, through one modify task shared by the
 * players. Asset effects and event listeners may destroy the manager or the hero, so both are held
 * as references and tested again after such calls.
 */
#include "units/actor_equip_manager.h"

#include <algorithm>
#include <any>

#include "actionplayer/tasks/modify_task.h"
#include "actionplayer/tasks/task_references.h"
#include "core/global_game_event.h"
#include "engine/field_visitor.h"
#include "engine/format.h"
#include "engine/guard.h"
#include "engine/log.h"
#include "engine/type_registry.h"
#include "match/game_manager.h"
#include "match/match_driver.h"
#include "units/actor.h"
#include "units/equipment.h"
#include "units/equipment_catalogue.h"
#include "units/loadout_hooks.h"

FRAY_REGISTER_TYPE(ActorEquipManager, "ActorEquipManager", "Units/ActorEquipManager");

namespace {

// With 4 players the ids 0 to 3 pass. The count comes from the match, not from the tables built
// here, so Data() still checks its own range.
bool KnownPlayer(std::int32_t playerId) {
    return playerId >= 0 && playerId < GameManager::playerCount();
}

// An authored bonus table indexed by a level sum; a sum beyond the table is a data error, reported
// and read as 0 instead of reading past the table.
template <class T>
T LevelEntry(const std::vector<T>& table, std::int32_t sum, const char* what) {
    // A table of three entries serves the sums 0 to 2. Sum 0 is read as well, when nothing
    // equipped adds a level, so an empty table reports an error even then.
    if (sum >= 0 && static_cast<std::size_t>(sum) < table.size()) return table[static_cast<std::size_t>(sum)];
    engine::Debug::LogError(
        engine::Format("ActorEquipManager: {0} has no entry for level sum {1}", what, sum));
    return T{};
}

}  // namespace

ActorEquipManager::ActorEquipManager() = default;
ActorEquipManager::~ActorEquipManager() = default;

void ActorEquipManager::Awake() {
    SingletonLogicBehaviour<ActorEquipManager>::Awake();
    // An existing dispatcher is kept, together with its subscribers. The owner goes into the
    // std::any as engine::Object*, and any_cast matches exact types, so a reader has to ask for
    // that pointer type.
    if (m_dispatcher == nullptr)
        m_dispatcher = std::make_unique<GameEventDispatcher>(std::any(static_cast<engine::Object*>(this)),
                                                             "ActorEquipManager");
}

// ---- static entries ----

bool ActorEquipManager::EquipCommand(std::int32_t playerId, std::int32_t index, std::int32_t slotIndex) {
    // A missing manager refuses silently, while an unknown player is also logged. False covers
    // every refusal, including the ones Equip decides later.
    ActorEquipManager* manager = instance();
    if (manager == nullptr) return false;
    if (!KnownPlayer(playerId)) {
        engine::Debug::LogWarning(engine::Format("Equip command refused: no player {0}", playerId));
        return false;
    }
    return manager->Equip(playerId, index, slotIndex);
}

bool ActorEquipManager::DisarmCommand(std::int32_t playerId, std::int32_t index) {
    ActorEquipManager* manager = instance();
    if (manager == nullptr) return false;
    if (!KnownPlayer(playerId)) {
        engine::Debug::LogWarning(engine::Format("Disarm command refused: no player {0}", playerId));
        return false;
    }
    return manager->Disarm(playerId, index);
}

bool ActorEquipManager::ShouldDisplay(std::int32_t playerId, std::int32_t index) {
    ActorEquipManager* manager = instance();
    if (manager == nullptr || !KnownPlayer(playerId)) return false;
    const ActorEquipData* data = manager->Data(playerId);
    const BaseActorEquipSO* equip = data != nullptr ? manager->Offered(*data, index) : nullptr;
    if (equip == nullptr) return false;
    // Negative type ids have no levels, so such an item is shown whether it is owned or not.
    if (equip->equipTypeId < 0) return true;
    const std::int32_t owned = OwnedLevel(*data, equip->equipTypeId);
    const std::int32_t level = equip->equipTypeLevel;
    // Shows the next level to buy, or the top level once it is owned. In a chain of three, owning
    // 0 shows level 1, owning 1 shows only level 2, and owning 3 keeps level 3 visible.
    return (level == owned && owned == GetMaxLevel(equip)) || level == owned + 1;
}

// The answer is the level owned of the item's type, not the level of the item itself: asking about
// a level 3 offer while owning level 1 gives 1.
std::int32_t ActorEquipManager::GetCurrentLevel(std::int32_t playerId, std::int32_t index) {
    ActorEquipManager* manager = instance();
    if (manager == nullptr || !KnownPlayer(playerId)) return 0;
    const ActorEquipData* data = manager->Data(playerId);
    const BaseActorEquipSO* equip = data != nullptr ? manager->Offered(*data, index) : nullptr;
    return equip != nullptr ? OwnedLevel(*data, equip->equipTypeId) : 0;
}

std::int32_t ActorEquipManager::GetMaxLevel(std::int32_t playerId, std::int32_t index) {
    ActorEquipManager* manager = instance();
    if (manager == nullptr || !KnownPlayer(playerId)) return 0;
    const ActorEquipData* data = manager->Data(playerId);
    return data != nullptr ? GetMaxLevel(manager->Offered(*data, index)) : 0;
}

std::int32_t ActorEquipManager::GetMaxLevel(const BaseActorEquipSO* equip) {
    ActorEquipManager* manager = instance();
    // Type id 0 stays out of the chains built in LogicStart, so its maximum reads as 0, like that
    // of an unknown item.
    if (manager == nullptr || equip == nullptr || equip->equipTypeId == 0) return 0;
    const auto chain = manager->equipTypeMaxLevel.find(equip->equipTypeId);
    if (chain == manager->equipTypeMaxLevel.end() || chain->second.empty()) return 0;
    // LogicStart sorts each chain by rising level, so the last entry holds the highest one.
    return chain->second.back()->equipTypeLevel;
}

// Steps up from the level of the offered item, not from the level the player owns. The result
// comes from the whole catalogue, so it need not be part of this player's offer.
BaseActorEquipSO* ActorEquipManager::GetNextLevelEquip(std::int32_t playerId, std::int32_t index) {
    ActorEquipManager* manager = instance();
    if (manager == nullptr || !KnownPlayer(playerId)) return nullptr;
    const ActorEquipData* data = manager->Data(playerId);
    const BaseActorEquipSO* equip = data != nullptr ? manager->Offered(*data, index) : nullptr;
    if (equip == nullptr || equip->equipTypeId == 0) return nullptr;
    const auto chain = manager->equipTypeMaxLevel.find(equip->equipTypeId);
    if (chain == manager->equipTypeMaxLevel.end()) return nullptr;
    // Levels run 1..n, so the entry one level up sits at the position of this level.
    const std::int32_t level = equip->equipTypeLevel;
    // In a chain of levels 1, 2, 3, level 2 reads position 2 and finds level 3, while level 3 asks
    // for position 3, which is past the end, and gives null.
    if (level < 0 || static_cast<std::size_t>(level) >= chain->second.size()) return nullptr;
    return chain->second[static_cast<std::size_t>(level)];
}

bool ActorEquipManager::Conflict(std::int32_t, std::int32_t) {
    return false;
}

std::int32_t ActorEquipManager::maxEquipCount() {
    ActorEquipManager* manager = instance();
    // Until LogicStart has run this is the authored value; afterwards it equals kMaxEquipCount.
    return manager != nullptr ? manager->m_maxEquipCount : 0;
}

// ---- queries ----

ActorEquipManager::ActorEquipData* ActorEquipManager::myEquipData() {
    return MTLS::GameManager::instance() != nullptr ? Data(MTLS::GameManager::playerId()) : nullptr;
}

std::int32_t ActorEquipManager::GetActorEquipIndexByID(std::int32_t playerId, std::int32_t equipId) const {
    // An unknown player or an id outside the offer gives 0, which is also the index of the first
    // offer.
    if (playerId < 0 || static_cast<std::size_t>(playerId) >= actorEquipIndexByID.size()) return 0;
    const auto& byId = actorEquipIndexByID[static_cast<std::size_t>(playerId)];
    const auto found = byId.find(equipId);
    return found != byId.end() ? found->second : 0;
}

void ActorEquipManager::PrintContent() const {
    for (const ActorEquipData& data : actorEquipDatas) {
        engine::Debug::Log(engine::Format("Actor Equip Data {0} ", data.playerId));
        for (const auto& [typeId, level] : data.equipTypeLevel)
            engine::Debug::Log(engine::Format("TypeId {0}, {1}", typeId, level));
    }
}

// The pointer leads into actorEquipDatas and is valid until LogicStart assigns that table anew.
// Methods that run an asset's effect fetch it again afterwards instead of keeping the old one.
ActorEquipManager::ActorEquipData* ActorEquipManager::Data(std::int32_t playerId) {
    if (playerId < 0 || static_cast<std::size_t>(playerId) >= actorEquipDatas.size()) return nullptr;
    return &actorEquipDatas[static_cast<std::size_t>(playerId)];
}

// Null means an index out of range or a hole that LogicStart left for a missing or repeated item,
// so callers with an unchecked index must test the result.
BaseActorEquipSO* ActorEquipManager::Offered(const ActorEquipData& data, std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= data.equipments.size()) return nullptr;
    return data.equipments[static_cast<std::size_t>(index)].get();
}

// A type never bought and a type disarmed back to 0 both read as 0, which makes level 1 the next
// one to buy in either case.
std::int32_t ActorEquipManager::OwnedLevel(const ActorEquipData& data, std::int32_t typeId) {
    const auto found = data.equipTypeLevel.find(typeId);
    return found != data.equipTypeLevel.end() ? found->second : 0;
}

// The first match is enough, because ValidateEquip refuses an index that already sits in a slot.
std::optional<std::size_t> ActorEquipManager::SlotOf(const ActorEquipData& data, std::int32_t index) {
    for (std::size_t s = 0; s < data.equipped.size(); ++s)
        if (data.equipped[s] && data.equipped[s]->index == index) return s;
    return std::nullopt;
}

// ---- match start ----

void ActorEquipManager::LogicStart() {
    // Equip limits the slot index by the constant and the number of filled slots by this field, so
    // the two have to agree before the first purchase.
    if (m_maxEquipCount != kMaxEquipCount) {
        engine::Debug::LogWarning(engine::Format("ActorEquipManager: {0} slots are fixed, not {1}",
                                                 kMaxEquipCount, m_maxEquipCount));
        m_maxEquipCount = kMaxEquipCount;
    }
    // If the reference is empty or holds another kind of task, m_modifyTask stays null. Purchases
    // still work and the level sums are still kept, but no stat bonus is applied.
    m_modifyTask.reset();
    if (const ActionPlayer::DurationalTaskBehaviour* holder = refModifyTask.get())
        m_modifyTask = std::dynamic_pointer_cast<ActionPlayer::ModifyTask>(holder->task);

    // Cleared first, so that a repeated start does not list each item twice in its chain.
    equipTypeMaxLevel.clear();
    for (BaseActorEquipSO* equip : ActorEquipIndex::equipList())
        if (equip->equipTypeId != 0) equipTypeMaxLevel[equip->equipTypeId].push_back(equip);
    for (auto& [typeId, chain] : equipTypeMaxLevel) {
        // Items of equal level keep their catalogue order, so the result does not depend on the
        // sort's implementation. The check below wants level i + 1 at position i: levels 1, 2, 4
        // report the third item, which stays in the chain.
        std::stable_sort(chain.begin(), chain.end(),
                         [](const BaseActorEquipSO* a, const BaseActorEquipSO* b) {
                             return a->equipTypeLevel < b->equipTypeLevel;
                         });
        // Type ids below 0 have no levels to check.
        for (std::size_t i = 0; i < chain.size() && typeId > 0; ++i)
            if (chain[i]->equipTypeLevel != static_cast<std::int32_t>(i) + 1)
                engine::Debug::LogError(
                    engine::Format("Equip Type Id {0} level error on equip {1}", typeId, chain[i]->equipId));
    }

    // A negative count becomes 0, as the cast to size_t would otherwise ask for an enormous table.
    const std::int32_t players = std::max(GameManager::playerCount(), 0);
    actorEquipDatas.assign(static_cast<std::size_t>(players), ActorEquipData{});
    actorEquipIndexByID.assign(static_cast<std::size_t>(players), {});
    for (std::int32_t id = 0; id < players; ++id) {
        ActorEquipData& data = actorEquipDatas[static_cast<std::size_t>(id)];
        auto& byId = actorEquipIndexByID[static_cast<std::size_t>(id)];
        data.playerId = id;
        const PlayerInfo* player = GameManager::GetPlayerInfo(id);
        // Without player info the actor id keeps its default, and the offer is built from the
        // catalogue lists below.
        if (player != nullptr) data.actorId = player->playerData.actorId;
        // Adds exactly one entry per call, even for an item it rejects, so that an index keeps
        // meaning the same position in the source list. The ids 7, 9, 7 give items at 0 and 1 and
        // a hole at 2, and id 7 maps to index 0.
        const auto offer = [&](BaseActorEquipSO* equip, std::int32_t equipId) {
            const auto index = static_cast<std::int32_t>(data.equipments.size());
            if (equip == nullptr) {
                engine::Debug::LogError(engine::Format(
                    "Equip offer of player {0}: no equipment {1} at index {2}", id, equipId, index));
            } else if (byId.count(equip->equipId) != 0) {
                engine::Debug::LogError(engine::Format(
                    "Equip offer of player {0}: equipment {1} repeated at index {2}", id, equipId, index));
                equip = nullptr;
            } else {
                byId.emplace(equip->equipId, index);
            }
            data.equipments.emplace_back(equip);
        };
        // A filled list in the player data replaces the catalogue lists altogether; if it is
        // empty, the player is offered nothing.
        if (player != nullptr && player->playerData.equipmentsFilled &&
            player->playerData.equipmentsAvailable) {
            for (std::int32_t equipId : *player->playerData.equipmentsAvailable)
                offer(ActorEquipIndex::GetEquip(equipId), equipId);
        } else {
            for (BaseActorEquipSO* equip : ActorEquipIndex::GetActorIndexEquipList(0))
                offer(equip, equip->equipId);
            // For actor id 0 this would fetch list 0 a second time and report each of its items as
            // repeated.
            if (data.actorId != 0)
                for (BaseActorEquipSO* equip : ActorEquipIndex::GetActorIndexEquipList(data.actorId))
                    offer(equip, equip->equipId);
        }
    }
}

// ---- purchase and disarm ----

bool ActorEquipManager::ValidateEquip(const ActorEquipData& data, const BaseActorEquipSO& equip,
                                      std::int32_t index) const {
    // Refusals here are not logged, unlike the malformed requests that Equip warns about.
    if (SlotOf(data, index)) return false;
    // The whole cost of the new level has to be affordable; what was paid for the level below is
    // not set against it.
    if (!LoadoutHooks::ValidatePP(data.playerId, equip.cost)) return false;
    if (equip.equipTypeId < 0) return true;
    // Levels are bought one at a time: owning level 2 admits level 3 only, neither level 2 again
    // nor level 4. Negative type ids have already passed above.
    return equip.equipTypeLevel == OwnedLevel(data, equip.equipTypeId) + 1;
}

bool ActorEquipManager::Equip(std::int32_t playerId, std::int32_t index, std::int32_t slotIndex) {
    ActorEquipData* data = Data(playerId);
    BaseActorEquipSO* asset = data != nullptr ? Offered(*data, index) : nullptr;
    if (asset == nullptr) {
        engine::Debug::LogWarning(engine::Format(
            "Equip command of player {0} refused: no equipment at offer index {1}", playerId, index));
        return false;
    }
    Actor* hero = GameManager::GetPlayerActor(playerId);
    if (hero == nullptr) {
        engine::Debug::LogWarning(
            engine::Format("Equip command of player {0} refused: the player has no actor", playerId));
        return false;
    }
    // Only the upper end is checked, because a negative slot index asks for a slot to be chosen
    // below.
    if (slotIndex >= kMaxEquipCount) {
        engine::Debug::LogWarning(
            engine::Format("Equip command of player {0} refused: no slot {1}", playerId, slotIndex));
        return false;
    }
    if (!ValidateEquip(*data, *asset, index)) return false;

    // Everything is decided before anything changes: the slot of the chain being upgraded (the
    // last one holding the asset's type id), and the slot the new level goes to.
    std::optional<std::size_t> upgradeSlot;
    // The loop tests s before lowering it, so the unsigned counter ends after slot 0. Type ids
    // alone are compared, so a held item with the same negative id is replaced too, although such
    // ids have no levels.
    for (std::size_t s = data->equipped.size(); s-- > 0;) {
        const auto& held = data->equipped[s];
        const BaseActorEquipSO* heldEquip = held ? Offered(*data, held->index) : nullptr;
        if (heldEquip != nullptr && heldEquip->equipTypeId == asset->equipTypeId) {
            upgradeSlot = s;
            break;
        }
    }
    std::optional<std::size_t> slot;
    if (slotIndex >= 0) {
        const auto wanted = static_cast<std::size_t>(slotIndex);
        // An empty optional is unequal to every slot number, so without an upgrade any taken slot
        // is refused. With one, the slot about to be freed counts as available.
        if (data->equipped[wanted] && wanted != upgradeSlot) {
            engine::Debug::LogWarning(engine::Format("Equip command of player {0} refused: slot {1} is taken",
                                                     playerId, slotIndex));
            return false;
        }
        slot = wanted;
    } else {
        // Takes the first slot that is empty or about to be freed. With slot 0 empty and the
        // upgraded item in slot 2, the new level moves to slot 0.
        for (std::size_t s = 0; s < data->equipped.size() && !slot; ++s)
            if (!data->equipped[s] || s == upgradeSlot) slot = s;
    }
    // An upgrade gives its own place back before the limit is tested: with a limit of 6 and 6
    // filled slots, an upgrade counts 5 and passes, while a new item is refused.
    const std::int32_t countAfterUpgrade = data->equippedCount - (upgradeSlot ? 1 : 0);
    if (!slot || countAfterUpgrade >= m_maxEquipCount) return false;

    const engine::Ref<ActorEquipManager> self(this);
    const engine::Ref<Actor> heroRef(hero);
    std::optional<EquippedInfo> replaced;
    if (upgradeSlot) {
        // Copied before DisarmSlot empties the slot, since both the carried cost and a rollback
        // need it.
        replaced = data->equipped[*upgradeSlot];
        // False means here that the manager was destroyed on the way, so no member may be touched
        // any more.
        if (!DisarmSlot(playerId, *upgradeSlot, hero)) return false;
        data = Data(playerId);
        hero = heroRef.get();
    }
    // The slot remembers all that was spent on the chain. If level 1 costs 300 and level 2 costs
    // 500, the upgraded slot holds 800 while only 500 is charged now.
    const std::int32_t carried = replaced ? replaced->cost : 0;
    if (!FillSlot(playerId, *slot, index, carried + asset->cost, hero, asset->cost)) {
        // The effect failed: the purchase is rolled back, the upgraded level comes back (with the
        // bounty of its slot) and no PP is spent.
        if (self && replaced)
            FillSlot(playerId, *upgradeSlot, replaced->index, replaced->cost, heroRef.get(), std::nullopt);
        return false;
    }
    return true;
}

// Puts an offered item into an empty slot, for a purchase as well as for a rollback. Without a
// price no PP is consumed, but the level, the bounty and the equip event follow as usual, so
// listeners see a rolled-back upgrade as a disarm followed by an equip. The caller must already
// have checked the player, the index and the slot.
bool ActorEquipManager::FillSlot(std::int32_t playerId, std::size_t slot, std::int32_t index,
                                 std::int32_t slotCost, Actor* hero, std::optional<std::int32_t> price) {
    const engine::Ref<ActorEquipManager> self(this);
    const engine::Ref<Actor> heroRef(hero);
    ActorEquipData* data = Data(playerId);
    const engine::Ref<BaseActorEquipSO> asset(Offered(*data, index));
    // Remembered because RevertBonus clears the flag. After a failed effect the bonus is entered
    // again only if it was active before this call.
    const bool bonusWasEntered = data->bonusEntered;
    // The bonus has to come off before the sums change, because Exit reads the table through the
    // current sums and must see what Enter saw. Going from addHp 1 to 3 exits with entry 1 and
    // enters with entry 3.
    RevertBonus(*data, hero);
    data->addHp += asset->equipAddHp;
    data->addAtk += asset->equipAddAtk;
    ApplyBonus(*data, hero);

    bool applied = true;
    // An exception from the asset only clears the flag, so the code below can take the sums back
    // before reporting failure.
    engine::GuardedCall(
        "ApplyActor", [&] { asset->ApplyActor(hero); },
        [&](const std::exception& e) {
            applied = false;
            engine::Debug::LogError(engine::Format(
                "{0} Apply Equip {1} Error: {2}", heroRef ? heroRef->name() : std::string("null"),
                asset ? asset->equipName : std::string(), engine::ExceptionText(e)));
        });
    // With the manager or the asset gone nothing can be recorded, and the result tells only
    // whether the effect ran without an exception.
    if (!self || !asset) return applied;
    data = Data(playerId);
    hero = heroRef.get();
    if (!applied) {
        // Same order as above: the bonus comes off with the raised sums, and only then are the
        // sums lowered.
        RevertBonus(*data, hero);
        data->addHp -= asset->equipAddHp;
        data->addAtk -= asset->equipAddAtk;
        if (bonusWasEntered) ApplyBonus(*data, hero);
        return false;
    }
    // The slot, level and count change only after the effect succeeded. While ApplyActor runs, the
    // item is not yet in its slot, though its stat bonus is already on.
    data->equipped[slot] = EquippedInfo{index, slotCost};
    if (asset->equipTypeId >= 0) data->equipTypeLevel[asset->equipTypeId] = asset->equipTypeLevel;
    ++data->equippedCount;
    // The bounty follows the PP held in slots: an upgrade takes the lower level's slot cost off
    // and puts the new slot's cost (which carries it) back on.
    if (price) LoadoutHooks::ConsumePP(playerId, *price);
    // With slot costs of 300 before and 800 after an upgrade, DisarmSlot has taken 300 off and
    // this adds 800, so the bounty rises by the 500 just spent.
    LoadoutHooks::AddBaseBounty(playerId, slotCost);
    // Sent last, so that listeners find the slot, the PP and the bounty already settled.
    SendEquipEvent(true, playerId, hero, index, asset.get());
    return true;
}

bool ActorEquipManager::Disarm(std::int32_t playerId, std::int32_t index) {
    ActorEquipData* data = Data(playerId);
    if (data == nullptr || Offered(*data, index) == nullptr) {
        engine::Debug::LogWarning(engine::Format(
            "Disarm command of player {0} refused: no equipment at offer index {1}", playerId, index));
        return false;
    }
    const std::optional<std::size_t> slot = SlotOf(*data, index);
    // An item that is offered but not equipped is refused without a log entry.
    if (!slot) return false;
    DisarmSlot(playerId, *slot, GameManager::GetPlayerActor(playerId));
    return true;
}

// Empties one slot, both for a disarm command and as the first half of an upgrade. It calls no PP
// hook: the bounty falls by the slot's cost, but no PP is paid back here. The result is false only
// if the manager was destroyed during the call.
bool ActorEquipManager::DisarmSlot(std::int32_t playerId, std::size_t slot, Actor* hero) {
    const engine::Ref<ActorEquipManager> self(this);
    const engine::Ref<Actor> heroRef(hero);
    ActorEquipData* data = Data(playerId);
    // The slot must be filled, as the optional is read without a test. The copy is still needed
    // for the bounty and the event after the slot has been cleared.
    const EquippedInfo held = *data->equipped[slot];
    const engine::Ref<BaseActorEquipSO> asset(Offered(*data, held.index));
    RevertBonus(*data, hero);
    data->addHp -= asset->equipAddHp;
    data->addAtk -= asset->equipAddAtk;
    ApplyBonus(*data, hero);

    // Unlike a failed ApplyActor, a failure here is only logged: the slot is emptied and the
    // bounty taken back all the same.
    engine::GuardedCall(
        "RemoveActor", [&] { asset->RemoveActor(hero); },
        [&](const std::exception& e) {
            engine::Debug::LogError(engine::Format(
                "{0} Disarm Equip {1} Error: {2}", heroRef ? heroRef->name() : std::string("null"),
                asset ? asset->equipName : std::string(), engine::ExceptionText(e)));
        });
    if (!self) return false;
    data = Data(playerId);
    hero = heroRef.get();
    data->equipped[slot].reset();
    // The level drops to 0, not by one. Whoever disarms level 3 has to start again at level 1,
    // whereas in an upgrade FillSlot sets the new level right afterwards.
    if (asset && asset->equipTypeId >= 0) data->equipTypeLevel[asset->equipTypeId] = 0;
    LoadoutHooks::AddBaseBounty(playerId, -held.cost);
    --data->equippedCount;
    SendEquipEvent(false, playerId, hero, held.index, asset.get());
    // Tested once more, because a listener of the event may have destroyed the manager.
    return static_cast<bool>(self);
}

// ---- bonus ----

void ActorEquipManager::SetBonusContext(const ActorEquipData& data, Actor* hero) {
    // These fields are shared by the players and keep the values of the last call, so they must be
    // set immediately before each Enter or Exit of the modify task.
    contextActor = hero;
    contextAddHp = static_cast<float>(LevelEntry(equipAddHpData, data.addHp, "equipAddHpData"));
    contextAddDamageScale = LevelEntry(equipAddAtkData, data.addAtk, "equipAddAtkData");
}

void ActorEquipManager::RevertBonus(ActorEquipData& data, Actor* hero) {
    // Makes the call harmless while no bonus is active, as before a player's first purchase. The
    // flag is cleared before the task runs, so a nested call would not exit the same run twice.
    if (!data.bonusEntered) return;
    data.bonusEntered = false;
    if (m_modifyTask == nullptr) return;
    SetBonusContext(data, hero);
    // The hero is the run's table, so each player's bonus is its own run of the shared task.
    const std::shared_ptr<ActionPlayer::ModifyTask> task = m_modifyTask;
    // The local pointer keeps the task alive for the whole call, even if m_modifyTask is released
    // meanwhile.
    engine::GuardedCall("ActorEquipManager bonus", [&] { task->Exit(hero); });
}

void ActorEquipManager::ApplyBonus(ActorEquipData& data, Actor* hero) {
    if (m_modifyTask == nullptr) return;
    SetBonusContext(data, hero);
    // Set before Enter runs, so that a run which fails halfway is still followed by an Exit at the
    // next revert.
    data.bonusEntered = true;
    const std::shared_ptr<ActionPlayer::ModifyTask> task = m_modifyTask;
    engine::GuardedCall("ActorEquipManager bonus", [&] { task->Enter(hero); });
}

// ---- events ----

void ActorEquipManager::SendEquipEvent(bool equip, std::int32_t playerId, Actor* hero, std::int32_t index,
                                       BaseActorEquipSO* asset) {
    // Each event goes to one channel only: the manager's own dispatcher for the local player, the
    // global one for the other players. A listener interested in both has to subscribe twice.
    const bool local = MTLS::GameManager::instance() != nullptr && playerId == MTLS::GameManager::playerId();
    GameEventDispatcher& channel = local ? dispatcher() : GlobalGameEvent::dispatcher();
    if (equip) {
        auto* message = GameEvent::Create<ActorEquip_Equip>();
        message->actor = hero;
        message->index = index;
        message->equip = asset;
        channel.SendMessage(message);
    } else {
        auto* message = GameEvent::Create<ActorEquip_Disarm>();
        message->actor = hero;
        message->index = index;
        message->equip = asset;
        channel.SendMessage(message);
    }
}

// ---- state and data ----

void ActorEquipManager::VisitPlayerState(std::int32_t playerId, engine::FieldVisitor& v) {
    ActorEquipData* data = Data(playerId);
    // Leave is called only after an Enter that returned true, here and in the loops below.
    if (data == nullptr || !v.Enter("equipment")) return;
    v.Field("addHp", data->addHp);
    v.Field("addAtk", data->addAtk);
    v.Field("equippedCount", data->equippedCount);
    for (std::size_t s = 0; s < data->equipped.size(); ++s) {
        // Every slot is visited, filled or not. An empty one shows index -1, because 0 is a valid
        // offer index. Both values are local copies, so a visitor cannot change the slot through
        // them.
        std::int32_t index = data->equipped[s] ? data->equipped[s]->index : -1;
        std::int32_t cost = data->equipped[s] ? data->equipped[s]->cost : 0;
        const std::string name = "slot" + std::to_string(s);
        if (!v.Enter(name)) continue;
        v.Field("index", index);
        v.Field("cost", cost);
        v.Leave();
    }
    // A disarmed type stays in the map with level 0, so the visited state differs from that of a
    // player who never owned the type.
    for (auto& [typeId, level] : data->equipTypeLevel) {
        if (!v.Enter("type" + std::to_string(typeId))) continue;
        v.Value(level);
        v.Leave();
    }
    v.Leave();
}

// Only authored data is listed. The offers, slots and level sums are rebuilt by LogicStart, and a
// player's running state goes through VisitPlayerState.
void ActorEquipManager::VisitFields(engine::FieldVisitor& v) {
    LogicBehaviour::VisitFields(v);
    v.Field("refModifyTask", refModifyTask);
    v.Field("equipAddHpData", equipAddHpData);
    v.Field("equipAddAtkData", equipAddAtkData);
    v.Field("m_maxEquipCount", m_maxEquipCount);
}
