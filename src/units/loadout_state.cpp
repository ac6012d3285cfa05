/*
 * Visits equipment, then items, then buffs, an order that fixes the field sequence. The first two
 * are looked up by player id, the buffs by the actor itself.
 */
#include "units/loadout_state.h"

#include "units/actor.h"
#include "units/actor_equip_manager.h"
#include "units/actor_item_manager.h"
#include "units/buff_manager.h"

void VisitLoadoutState(Actor& actor, engine::FieldVisitor& v) {
    if (ActorEquipManager* equipment = ActorEquipManager::instance())
        equipment->VisitPlayerState(actor.PlayerId, v);
    if (ActorItemManager* items = ActorItemManager::instance()) items->VisitPlayerState(actor.PlayerId, v);
    if (ActorBuffManager* buffs = ActorBuffManager::instance()) buffs->VisitUnitState(actor, v);
}
