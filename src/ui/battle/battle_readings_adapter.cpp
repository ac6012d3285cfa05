// The one place where the HUD's readings are taken from the battle: unit flags from the actors,
// items, equipment and PP of the local player, every player's score record, and the mode's values
// and points. It only reads; the HUD's components never reach into these layers themselves.
#include <cstddef>

#include "match/game_manager.h"
#include "modes/control_point.h"
#include "modes/dp_control_point.h"
#include "modes/player_pp_manager.h"
#include "modes/player_score_manager.h"
#include "modes/res_load_game_mode.h"
#include "modes/single_point_game_mode.h"
#include "ui/battle/battle_readings.h"
#include "units/actor.h"
#include "units/actor_equip_manager.h"
#include "units/actor_item_manager.h"
#include "units/equipment.h"
#include "units/player_actor.h"

namespace hud {
namespace {

// Rows are keyed by the actor's address as a LogicUnit, which is what FlagsOf looks up. A unit
// that is not in playerActors gets no row, so FlagsOf answers with the defaults for it: visible,
// not stealthed, ultimate not ready.
void FillUnits(BattleReadings& readings) {
    GameManager* manager = GameManager::gm();
    if (manager == nullptr) return;
    for (const engine::Ref<Actor>& ref : manager->playerActors) {
        const Actor* actor = ref.get();
        if (actor == nullptr) continue;
        UnitFlags& flags = readings.units[actor];
        flags.uiVisible = actor->uiVisible();
        flags.UIHide = actor->UIHide;
        flags.IsInfraredExposed = actor->IsInfraredExposed;
        flags.visibleToEnemy = actor->visibleToEnemy;
        flags.IsStealth = actor->IsStealth;
        // Only a BasePlayerActor can be asked about its ultimate; any other actor keeps the
        // default false.
        if (const auto* hero = dynamic_cast<const BasePlayerActor*>(actor))
            flags.ultraCanTransit = hero->Ultra_CanTransit();
    }
}

// The item's position in the manager's list serves both as the map key and as the index passed to
// the manager's queries, so ItemOf(2) describes the third item. Without a manager the map stays
// empty and ItemOf returns a default ItemState.
void FillItems(BattleReadings& readings, std::int32_t me) {
    const ActorItemManager* items = ActorItemManager::instance();
    if (items == nullptr) return;
    for (std::size_t i = 0; i < items->items.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        ItemState& state = readings.items[index];
        state.afford = ActorItemManager::Afford(me, index);
        state.cost = ActorItemManager::GetCost(me, index);
        state.cdValue = ActorItemManager::GetCDValue(me, index);
        state.cdDuration = ActorItemManager::GetCDDuration(me, index);
    }
}

/// The offers and slots of one player, in offer order (an offer the catalogue lacks stays hidden).
EquipState EquipOf(const ActorEquipManager::ActorEquipData& data) {
    EquipState state;
    state.maxEquipCount = ActorEquipManager::maxEquipCount();
    state.addHp = data.addHp;
    state.addAtk = data.addAtk;
    const std::int32_t player = data.playerId;
    for (std::size_t i = 0; i < data.equipments.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        EquipOffer offer;
        const BaseActorEquipSO* equip = data.equipments[i].get();
        // An empty entry still takes up a place, because slots and nextIndex refer to offers by
        // position. With entries A, empty, B, the offer for B must stay at index 2; skipping the
        // gap would move it to 1 and make those references point at the wrong offer.
        if (equip == nullptr) {
            offer.shouldDisplay = false;
            state.offers.push_back(offer);
            continue;
        }
        offer.equipId = equip->equipId;
        // The category's number is carried over unchanged, so 2 becomes Special. The numbering of
        // EquipCategory must therefore keep matching the equipment data.
        offer.category = static_cast<EquipCategory>(equip->category);
        offer.level = equip->equipTypeLevel;
        offer.maxLevel = ActorEquipManager::GetMaxLevel(equip);
        // The manager names the next level as an object, while the HUD needs its position, so the
        // list is searched for the same pointer. If level 1 is at index 0 and its level 2 at index
        // 4, nextIndex becomes 4. It stays -1 when there is no next level or the list doesn't hold
        // it.
        if (const BaseActorEquipSO* next = ActorEquipManager::GetNextLevelEquip(player, index)) {
            for (std::size_t j = 0; j < data.equipments.size(); ++j)
                if (data.equipments[j].get() == next) offer.nextIndex = static_cast<std::int32_t>(j);
        }
        // Ownership is recorded per chain, not per offer: each offer with the same equipTypeId
        // gets the same owned level, and a chain without an entry counts as 0.
        const auto owned = data.equipTypeLevel.find(equip->equipTypeId);
        offer.ownedChainLevel = owned != data.equipTypeLevel.end() ? owned->second : 0;
        offer.cost = equip->cost;
        offer.addHp = equip->equipAddHp;
        offer.addAtk = equip->equipAddAtk;
        offer.shouldDisplay = ActorEquipManager::ShouldDisplay(player, index);
        offer.conflict = ActorEquipManager::Conflict(player, index);
        offer.displayName = equip->displayName;
        offer.displayDesc = equip->displayDesc;
        offer.displayBrief = equip->displayBrief;
        offer.icon = equip->icon;
        state.offers.push_back(std::move(offer));
    }
    // One slot entry is written per usable slot, with -1 for an empty one. The second bound keeps
    // the index below kMaxEquipCount even if the configured maximum is larger.
    for (std::int32_t slot = 0; slot < state.maxEquipCount && slot < ActorEquipManager::kMaxEquipCount;
         ++slot) {
        const auto& held = data.equipped[static_cast<std::size_t>(slot)];
        state.slots.push_back(held ? held->index : -1);
    }
    return state;
}

void FillEquipment(BattleReadings& readings, std::int32_t me) {
    const ActorEquipManager* manager = ActorEquipManager::instance();
    if (manager == nullptr) return;
    for (const ActorEquipManager::ActorEquipData& data : manager->actorEquipDatas) {
        EquipState state = EquipOf(data);
        // The local player's state is copied before the move on the next line empties it; swapping
        // the two would leave readings.equip without its offers and slots.
        if (data.playerId == me) readings.equip = state;
        readings.equipOfPlayer[data.playerId] = std::move(state);
    }
}

// Totals and score records are taken for every listed player, but the current PP only for the one
// whose id is me. If a manager is absent, its part keeps the cleared values.
void FillPPAndScores(BattleReadings& readings, std::int32_t me) {
    if (const PlayerPPManager* pp = PlayerPPManager::instance()) {
        for (const PlayerPPManager::PlayerPPData& data : pp->playerPPData) {
            readings.ppTotal[data.playerId] = data.totalPP;
            if (data.playerId == me) readings.pp = data.pp;
        }
    }
    if (const PlayerScoreManager* scores = PlayerScoreManager::instance()) {
        for (const PlayerScoreData& data : scores->playerScores)
            readings.scores[data.playerId] = ScoreRecord{data.playerId, data.kill, data.death, data.assist};
    }
}

/// The fields both kinds of point have; null gives nothing.
template <class Point>
PointState* FillCommonPoint(BattleReadings& readings, const Point* point) {
    if (point == nullptr) return nullptr;
    // The row is created on first access. References into a std::map stay valid when other rows
    // are added, so the caller can go on filling the returned state.
    PointState& state = readings.points[point];
    state.active = point->active();
    state.controlTeam = point->controlTeam;
    state.offenseTeam = point->offenseTeam;
    state.controlPointName = point->controlPointName;
    state.team1AliveActorCount = point->team1AliveActorCount;
    state.team2AliveActorCount = point->team2AliveActorCount;
    return &state;
}

// This kind of point has a single progress value, while a load point keeps one per team; the
// fields of the other kind stay at 0.
void FillPoint(BattleReadings& readings, const ControlPoint* point) {
    if (PointState* state = FillCommonPoint(readings, point))
        state->occupationProgress = point->occupationProgress;
}

void FillLoadPoint(BattleReadings& readings, const DPControlPoint* point) {
    if (PointState* state = FillCommonPoint(readings, point)) {
        state->team1OccupationProgress = point->team1OccupationProgress;
        state->team2OccupationProgress = point->team2OccupationProgress;
    }
}

void FillMode(BattleReadings& readings) {
    // Resetting first means that once the mode is gone, hasResLoadMode is false and no scores from
    // the earlier match remain.
    readings.mode = ModeState{};
    if (const ResLoadGameMode* mode = ResLoadGameMode::instance()) {
        ModeState& state = readings.mode;
        state.hasResLoadMode = true;
        state.team1BucketScore = mode->team1BucketScore;
        state.team2BucketScore = mode->team2BucketScore;
        state.team1BucketScoreSpeed = static_cast<float>(mode->team1BucketScoreSpeed);
        state.team2BucketScoreSpeed = static_cast<float>(mode->team2BucketScoreSpeed);
        state.team1RemainScale = mode->team1RemainScale();
        state.team2RemainScale = mode->team2RemainScale();
        state.isResPointOpen = mode->isResPointOpen;
        state.resBucketSize = mode->resBucketSize;
        for (const engine::Ref<ControlPoint>& point : mode->resPoints) FillPoint(readings, point.get());
        FillLoadPoint(readings, mode->loadPoint.get());
    }
    // Checked independently of the mode above, not as an alternative to it. This mode adds only
    // its point and leaves readings.mode at its defaults.
    if (const SinglePointGameMode* mode = SinglePointGameMode::instance())
        FillPoint(readings, mode->controlPoint.get());
}

}  // namespace

void FillReadingsFromBattle(BattleReadings& readings) {
    // Everything is taken anew each frame: entries of units, points or players that are gone
    // never linger under an address a new object may reuse.
    readings.units.clear();
    readings.points.clear();
    readings.items.clear();
    readings.scores.clear();
    readings.ppTotal.clear();
    readings.equipOfPlayer.clear();
    // FillEquipment and FillPPAndScores write equip and pp only when they find the local player's
    // entry, so without this reset the previous values would survive a frame in which there is
    // none.
    readings.equip = EquipState{};
    readings.pp = 0;
    readings.hasFollowTarget = false;
    FillUnits(readings);
    FillMode(readings);
    const Actor* hero = GameManager::myPlayer();
    // Without a local hero the id is -1, yet equipment, PP totals and scores of the listed players
    // are still filled, so the scoreboard's data doesn't depend on the hero.
    const std::int32_t me = hero != nullptr ? hero->PlayerId : -1;
    FillEquipment(readings, me);
    FillPPAndScores(readings, me);
    // What follows needs the hero itself. Leaving here keeps hasFollowTarget false and items
    // empty; followTargetPosition isn't reset, so it is meaningful only while hasFollowTarget is
    // true.
    if (hero == nullptr) return;
    readings.hasFollowTarget = true;
    readings.followTargetPosition = hero->transform().position();
    FillItems(readings, me);
}

}  // namespace hud
