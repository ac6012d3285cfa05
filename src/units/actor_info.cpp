#include "units/actor_info.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/field_visitor.h"
#include "engine/format.h"
#include "engine/resources.h"
#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(ActorInfoSO, "ActorInfoSO", "Actor/ActorInfo");

namespace {

// Handles that read empty once the store has released a record; the list is then loaded again.
std::optional<std::vector<engine::Ref<ActorInfoSO>>>& Records() {
    static std::optional<std::vector<engine::Ref<ActorInfoSO>>> records;
    return records;
}

const std::vector<engine::Ref<ActorInfoSO>>& LoadedRecords() {
    auto& records = Records();
    bool stale = false;
    if (records)
        for (const auto& r : *records) stale = stale || !r;
    if (!records || stale) {
        records.emplace();
        for (ActorInfoSO* info : engine::Resources::LoadAll<ActorInfoSO>(ActorInfoCatalog::kFolder)) {
            if (info->hide || info->hideInRelease) continue;
            records->emplace_back(info);
        }
        std::stable_sort(records->begin(), records->end(),
                         [](const auto& a, const auto& b) { return a->actorId < b->actorId; });
    }
    return *records;
}

}  // namespace

void ActorInfoSO::VisitFields(engine::FieldVisitor& v) {
    v.Field("actorId", actorId);
    v.Field("actorName", actorName);
    v.Field("hide", hide);
    v.Field("hideInRelease", hideInRelease);
}

const ActorInfoSO* ActorInfoCatalog::GetActorInfo(std::int32_t actorId) {
    for (const auto& record : LoadedRecords())
        if (record->actorId == actorId) return record.get();
    return nullptr;
}

std::string ActorInfoCatalog::GetLogicPrefabPath(std::string_view actorName, std::int32_t /*skinIndex*/) {
    return engine::Format("Prefabs/Actor/{0}/Logic/{0}_Logic", actorName);
}

void ActorInfoCatalog::Reset() {
    Records().reset();
}
