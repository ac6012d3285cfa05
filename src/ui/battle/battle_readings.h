// What the HUD reads of the battle each rendered frame beyond the actor's own fields: unit flags,
// item and equipment state, PP, score records and the mode's values. One adapter
// (battle_readings_adapter.cpp) fills it from the battle; tests fill it by hand. Reading it never
// changes the simulation.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/field_visitor.h"
#include "engine/vector3.h"
#include "variables/logic_unit_team.h"

class Actor;
class LogicBehaviour;
class LogicUnit;

namespace hud {

/// Flags of one unit that the status canvas, minimap and edge indicators read.
struct UnitFlags {
    bool uiVisible = true;
    bool UIHide = false;
    bool IsInfraredExposed = false;
    bool visibleToEnemy = true;
    bool IsStealth = false;
    /// The ultimate can be used now.
    bool ultraCanTransit = false;
};

/// One battle item of the local player.
struct ItemState {
    bool afford = false;
    std::int32_t cost = 0;
    /// 0 just used .. 1 ready.
    float cdValue = 1.0f;
    /// Seconds of a full cooldown.
    float cdDuration = 0.0f;
};

enum class EquipCategory : std::int32_t { Defense = 0, Offense = 1, Special = 2, Exclusive = 3 };
FRAY_ENUM(EquipCategory, {EquipCategory::Defense, "Defense"}, {EquipCategory::Offense, "Offense"},
          {EquipCategory::Special, "Special"}, {EquipCategory::Exclusive, "Exclusive"});

/// One equipment offer of the local player, in offer order.
struct EquipOffer {
    std::int32_t equipId = 0;
    EquipCategory category = EquipCategory::Defense;
    std::int32_t level = 1;
    /// Top level of its chain.
    std::int32_t maxLevel = 1;
    /// Offer index of the next level of its chain, -1 at the top.
    std::int32_t nextIndex = -1;
    /// The level of its chain the player owns now (0: none).
    std::int32_t ownedChainLevel = 0;
    std::int32_t cost = 0;
    std::int32_t addHp = 0;
    std::int32_t addAtk = 0;
    bool shouldDisplay = true;
    bool conflict = false;
    std::string displayName, displayDesc, displayBrief, icon;
};

struct EquipState {
    std::vector<EquipOffer> offers;
    /// Offer index held by each slot, -1 for an empty slot.
    std::vector<std::int32_t> slots;
    std::int32_t maxEquipCount = 5;
    std::int32_t addHp = 0;
    std::int32_t addAtk = 0;
};

struct ScoreRecord {
    std::int32_t playerId = 0;
    std::int32_t kill = 0;
    std::int32_t death = 0;
    std::int32_t assist = 0;
};

/// Values of the resource-and-load mode (the team scores and controlling team are GameVT's).
struct ModeState {
    bool hasResLoadMode = false;
    float team1BucketScore = 0.0f, team2BucketScore = 0.0f;
    float team1BucketScoreSpeed = 0.0f, team2BucketScoreSpeed = 0.0f;
    float team1RemainScale = 2.0f, team2RemainScale = 2.0f;
    bool isResPointOpen = false;
    /// The bucket's capacity (RES_BUCKET_SIZE of the mode).
    float resBucketSize = 100.0f;
};

/// One capture point or load point (keyed by the point's behaviour).
struct PointState {
    bool active = false;
    LogicUnitTeam controlTeam = LogicUnitTeam::Neutral;
    LogicUnitTeam offenseTeam = LogicUnitTeam::Neutral;
    std::string controlPointName;
    /// Signed; the widget shows its magnitude.
    float occupationProgress = 0.0f;
    std::int32_t team1AliveActorCount = 0;
    std::int32_t team2AliveActorCount = 0;
    float team1OccupationProgress = 0.0f;
    float team2OccupationProgress = 0.0f;
};

struct BattleReadings {
    /// The unit the camera follows (the local hero until the camera rig exports its target).
    bool hasFollowTarget = false;
    engine::Vector3 followTargetPosition;
    std::map<const LogicUnit*, UnitFlags> units;
    /// By item index, for the local player.
    std::map<std::int32_t, ItemState> items;
    EquipState equip;
    std::int32_t pp = 0;
    /// PP total by player id.
    std::map<std::int32_t, std::int32_t> ppTotal;
    /// By player id; a player without a record has no row.
    std::map<std::int32_t, ScoreRecord> scores;
    /// Equipment slots of every player (offer data of that player), for the scoreboard.
    std::map<std::int32_t, EquipState> equipOfPlayer;
    ModeState mode;
    std::map<const LogicBehaviour*, PointState> points;

    UnitFlags FlagsOf(const LogicUnit* unit) const;
    ItemState ItemOf(std::int32_t index) const;
    PointState PointOf(const LogicBehaviour* point) const;
};

/// This frame's readings: the source runs once per rendered frame, on the first read.
const BattleReadings& Readings();
/// Makes the next read run the source again within this frame: for event handlers, whose event
/// comes from the logic tick after something may already have read this frame's readings.
void RefreshReadings();
/// The readings to write by hand (tests, or a source filling them).
BattleReadings& MutableReadings();
/// Replaces the source (nullptr: readings change only by hand). The default is the battle adapter.
void SetReadingsSource(std::function<void(BattleReadings&)> source);
/// The battle adapter's source.
void FillReadingsFromBattle(BattleReadings& readings);

}  // namespace hud
