/*
 * Picks a bot's equipment list by hero id and exposes the lists as named fields, so the same
 * members are filled through VisitFields and read through EquipListForActor.
 */
#include "bots/ai_equip_list.h"

#include "engine/field_visitor.h"

namespace bots {

// Returns a reference into this asset, not a copy, so it must not outlive the asset. Ids of 0 or
// below also get the common list.
const std::vector<std::int32_t>& AIEquipList::EquipListForActor(std::int32_t actorID) const {
    switch (actorID) {
        case 1:
            return EquipForDoctor;
        case 2:
            return EquipForAvril;
        case 3:
            return EquipForLogan;
        case 4:
            return EquipForViolet;
        case 5:
            return EquipForLilith;
        default:
            return EquipForAll;
    }
}

void AIEquipList::VisitFields(engine::FieldVisitor& v) {
    v.Field("EquipForDoctor", EquipForDoctor);
    v.Field("EquipForAvril", EquipForAvril);
    v.Field("EquipForLogan", EquipForLogan);
    v.Field("EquipForViolet", EquipForViolet);
    v.Field("EquipForLilith", EquipForLilith);
    v.Field("EquipForAll", EquipForAll);
}

}  // namespace bots
