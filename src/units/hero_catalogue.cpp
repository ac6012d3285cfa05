/*
 * Keeps the visible hero records in one list sorted by id and answers lookups by id, name and
 * position from it. Each lookup calls ActorInfoList, which loads the list when there is none or
 * when one of its records has been released, so the lookups use the records without testing the
 * handles.
 */
#include "units/hero_catalogue.h"

#include <algorithm>
#include <optional>

#include "engine/resources.h"
#include "units/actor_info.h"

namespace {

// Handles that read empty once the store has released a record; the list is then loaded again.
std::optional<std::vector<engine::Ref<ActorInfoSO>>>& Records() {
    static std::optional<std::vector<engine::Ref<ActorInfoSO>>> records;
    return records;
}

}  // namespace

const std::vector<engine::Ref<ActorInfoSO>>& ActorInfoIndex::ActorInfoList() {
    auto& records = Records();
    const bool stale =
        records && std::any_of(records->begin(), records->end(), [](const auto& r) { return !r; });
    if (!records || stale) {
        // A reload replaces the whole list, so iterators and positions taken earlier may no longer
        // fit.
        records.emplace();
        for (ActorInfoSO* info : engine::Resources::LoadAll<ActorInfoSO>(kFolder)) {
            // Hidden records never enter the list, so no lookup finds them, not even by id.
            if (info->hide || info->hideInRelease) continue;
            records->emplace_back(info);
        }
        std::stable_sort(records->begin(), records->end(),
                         [](const auto& a, const auto& b) { return a->actorId < b->actorId; });
    }
    return *records;
}

const ActorInfoSO* ActorInfoIndex::GetActorInfo(std::int32_t actorId) {
    for (const auto& record : ActorInfoList())
        if (record->actorId == actorId) return record.get();
    return nullptr;
}

std::int32_t ActorInfoIndex::getHeroIdByName(std::string_view heroName) {
    std::int32_t id = 0;
    // There is no early exit, so the last match wins: if ids 2 and 5 share a name, the result is
    // 5, whereas the searches by id stop at the first match.
    for (const auto& record : ActorInfoList())
        if (record->actorName == heroName) id = record->actorId;
    return id;
}

std::int32_t ActorInfoIndex::getHeroIdByIndex(std::int32_t index) {
    const auto& list = ActorInfoList();
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return 0;
    return list[static_cast<std::size_t>(index)]->actorId;
}

std::int32_t ActorInfoIndex::getHeroIndexById(std::int32_t actorId) {
    const auto& list = ActorInfoList();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->actorId == actorId) return static_cast<std::int32_t>(i);
    return -1;
}

void ActorInfoIndex::Reset() {
    Records().reset();
    // The settings are dropped along with the records, so both are loaded afresh on their next
    // use.
    ResetSettings();
}
