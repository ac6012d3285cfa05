// The one place where the HUD's readings are taken from the battle. The units and modes layers
// are being built beside the HUD: what they do not export yet keeps its default here (every unit
// visible and not hidden, no items, no offers, no records, no mode), and is read from them in this
// file once they do, so that no HUD component changes.
#include "ui/battle/battle_readings.h"

#include "match/game_manager.h"
#include "units/actor.h"

namespace hud {

void FillReadingsFromBattle(BattleReadings& readings) {
    // Nothing to take yet beyond the actors' own fields (hp, maxHp, team, PlayerId), which the
    // components read from the actor directly. Flags of units that are gone are dropped so that
    // the map never holds a dangling key for a new unit at the same address.
    readings.units.clear();
    readings.points.clear();
    readings.hasFollowTarget = false;
    if (const Actor* hero = GameManager::myPlayer()) {
        readings.hasFollowTarget = true;
        readings.followTargetPosition = hero->transform().position();
    }
}

}  // namespace hud
