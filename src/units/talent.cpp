/*
 * Runs a talent's task on an actor and keeps the catalogue of talents by id. The catalogue is
 * built on first use by Load, GetTalent or talentList, lives in one function-local static and is
 * rebuilt once a talent it holds is gone. Pointers and the list handed out should therefore not be
 * kept across a rebuild or Reset.
 */
#include "units/talent.h"

#include <algorithm>
#include <optional>

#include "engine/field_visitor.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/type_registry.h"
#include "units/actor.h"

FRAY_REGISTER_TYPE(CommonTalent, "CommonTalent", "Talent/Common Talent");

void BaseTalent::VisitFields(engine::FieldVisitor& v) {
    v.Field("talentName", talentName);
    v.Field("talentId", talentId);
    v.Field("showName", showName);
    v.Field("talentLevel", talentLevel);
    v.Field("talentIcon", talentIcon);
    v.Field("talentDesc", talentDesc);
    v.Field("talentCost", talentCost);
    v.Field("talentSortKey", talentSortKey);
    v.Field("replaceSkillIcon", replaceSkillIcon);
}

void CommonTalent::Apply(Actor* actor) {
    if (task == nullptr) return;
    // The copy replaces the task in this talent, so later calls start from the copy.
    if (task->needCopy()) task = task->GetCopy(task);
    // The caller's own handle: the task may reload what holds it.
    const ActionPlayer::InstantTaskPtr held = task;
    held->Do(actor);
}

void CommonTalent::VisitFields(engine::FieldVisitor& v) {
    BaseTalent::VisitFields(v);
    v.Field("task", task);
}

namespace {

std::optional<TalentIndex::Catalogue>& Stored() {
    static std::optional<TalentIndex::Catalogue> catalogue;
    return catalogue;
}

}  // namespace

TalentIndex::Catalogue& TalentIndex::Built() {
    auto& stored = Stored();
    // The list and the map hold raw pointers; the handles in held show when one of them has lost
    // its object. A single empty handle discards the whole catalogue.
    const bool stale =
        stored && std::any_of(stored->held.begin(), stored->held.end(), [](const auto& ref) { return !ref; });
    if (stored && !stale) return *stored;
    stored.emplace();
    Catalogue& c = *stored;
    std::vector<BaseTalent*> loaded = engine::Resources::LoadAll<BaseTalent>(kFolder);
    // Talents with equal ids keep their load order, so the first one loaded wins: ids 3, 1, 3
    // become 1, 3, 3 and the last is reported as a duplicate.
    std::stable_sort(loaded.begin(), loaded.end(),
                     [](const BaseTalent* a, const BaseTalent* b) { return a->talentId < b->talentId; });
    for (BaseTalent* talent : loaded) {
        if (talent->talentId < 1) {
            engine::Debug::LogError(engine::Format("Load Talent: Talent {0} has invalid id {1}",
                                                   talent->name(), talent->talentId));
            continue;
        }
        if (const auto found = c.talentIndex.find(talent->talentId); found != c.talentIndex.end()) {
            engine::Debug::LogError(engine::Format("Load Talent: Duplicated Talent ID {0}: {1} - {2} ",
                                                   talent->talentId, found->second->name(), talent->name()));
            continue;
        }
        // All three containers must receive the same talents: one missing from held could vanish
        // without making the catalogue stale.
        c.held.emplace_back(talent);
        c.talentList.push_back(talent);
        c.talentIndex.emplace(talent->talentId, talent);
    }
    return c;
}

void TalentIndex::Load() {
    Built();
}

BaseTalent* TalentIndex::GetTalent(std::int32_t talentId) {
    const Catalogue& c = Built();
    const auto found = c.talentIndex.find(talentId);
    return found != c.talentIndex.end() ? found->second : nullptr;
}

const std::vector<BaseTalent*>& TalentIndex::talentList() {
    return Built().talentList;
}

// The next access loads the folder again.
void TalentIndex::Reset() {
    Stored().reset();
}
