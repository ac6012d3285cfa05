/*
 * Loads the equipment assets, drops those with bad or repeated ids, and files the rest in a list,
 * a map by id and a map of lists by hero. Lookups go through Built, which returns the stored
 * catalogue or builds it when there is none or a held handle reads empty. The lists hold raw
 * pointers, so the handles in `held` are what shows whether they can still be used.
 */
#include "units/equipment_catalogue.h"

#include <algorithm>
#include <optional>

#include "engine/format.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "units/equipment.h"

namespace {

std::optional<ActorEquipIndex::Catalogue>& Stored() {
    static std::optional<ActorEquipIndex::Catalogue> catalogue;
    return catalogue;
}

}  // namespace

ActorEquipIndex::Catalogue& ActorEquipIndex::Built() {
    auto& stored = Stored();
    // Assets the store has released leave dead handles: the catalogue is then built again.
    const bool stale =
        stored && std::any_of(stored->held.begin(), stored->held.end(), [](const auto& ref) { return !ref; });
    if (stored && !stale) return *stored;
    // The old catalogue is destroyed here, so a hero list returned by reference before a rebuild
    // or a Reset must not be used after it.
    stored.emplace();
    Catalogue& c = *stored;
    std::vector<BaseActorEquipSO*> loaded = engine::Resources::LoadAll<BaseActorEquipSO>(kFolder);
    // Sorting first puts both kinds of list in id order. Being stable, it also lets the first
    // loaded asset win a repeated id: ids 3, 1, 3 become 1, 3, 3, and the second 3 is logged and
    // skipped.
    std::stable_sort(loaded.begin(), loaded.end(), [](const BaseActorEquipSO* a, const BaseActorEquipSO* b) {
        return a->equipId < b->equipId;
    });
    for (BaseActorEquipSO* equip : loaded) {
        if (equip->equipId < 1) {
            engine::Debug::LogError(
                engine::Format("Load Equip: Equip {0} has invalid id {1}", equip->name(), equip->equipId));
            continue;
        }
        if (const auto found = c.equipIndex.find(equip->equipId); found != c.equipIndex.end()) {
            engine::Debug::LogError(engine::Format("Load Equip: Duplicated Equip ID {0}: {1} - {2} ",
                                                   equip->equipId, found->second->name(), equip->name()));
            continue;
        }
        c.held.emplace_back(equip);
        c.equipList.push_back(equip);
        c.equipIndex.emplace(equip->equipId, equip);
        c.equipActorIndex[equip->actorTypeId].push_back(equip);
    }
    return c;
}

void ActorEquipIndex::Load() {
    Built();
}

BaseActorEquipSO* ActorEquipIndex::GetEquip(std::int32_t id) {
    const Catalogue& c = Built();
    const auto found = c.equipIndex.find(id);
    return found != c.equipIndex.end() ? found->second : nullptr;
}

const std::vector<BaseActorEquipSO*>& ActorEquipIndex::equipList() {
    return Built().equipList;
}

const std::vector<BaseActorEquipSO*>& ActorEquipIndex::GetActorIndexEquipList(std::int32_t actorTypeId) {
    // Hero 7's list holds only assets whose actorTypeId is 7; those for every hero are under 0 and
    // take a second call.
    return Built().equipActorIndex[actorTypeId];
}

void ActorEquipIndex::Reset() {
    Stored().reset();
}
