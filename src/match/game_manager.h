// The match manager of a battle scene: the player list built from the race room's client data, the
// preloaded hero per player, the registries of live units and actors with their ids drawn from the
// match's seeded generator, the camera focus on the local player's actor, bot switching, hit
// bookkeeping, the one finish of the match, the per-frame desync report and its comparison, and the
// state hash beside the report.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/int_arith.h"
#include "core/logic_time.h"
#include "engine/ref.h"
#include "match/match_driver.h"
#include "match/ordered_slot_table.h"
#include "match/player_data.h"
#include "match/unit_state_visitor.h"
#include "variables/logic_unit_team.h"

class Actor;
class FollowTarget;
class GPSightMaskMesh;
class LogicUnit;

/// Match identification.
struct GameData {
    /// Local date and time of the manager's activation, "yyMMdd_HHmmss".
    std::string gameId;
    /// The active scene when the manager starts.
    std::string levelName;
};

/// One player of the match.
class PlayerInfo {
public:
    /// Index in the player list; the player id of commands, actors and queries.
    std::int32_t id = 0;
    std::string playerName;
    PlayerData playerData;
    LogicUnitTeam team = LogicUnitTeam::Neutral;
    /// A bot plays this player.
    bool aiEnabled = false;
    /// The hero's actor name, filled when the hero is preloaded.
    std::string actorName;

    /// The authored form: a level's own player list, used by local play.
    void VisitFields(engine::FieldVisitor& v) {
        v.Field("id", id);
        v.Field("playerName", playerName);
        v.Field("team", team);
        v.Field("aiEnabled", aiEnabled);
        v.Field("playerData", playerData);
    }
};

struct GameFinishData {
    LogicUnitTeam winner = LogicUnitTeam::Neutral;
};

class GameManager : public MTLS::GameManager {
public:
    using UnitTable = OrderedSlotTable<std::uint16_t, engine::Ref<LogicUnit>>;
    using ActorTable = OrderedSlotTable<std::uint16_t, engine::Ref<Actor>>;
    using PlayerActorTable = OrderedSlotTable<std::int32_t, engine::Ref<Actor>>;

    /// Raised whenever the local player's team is set.
    static inline Event<> onPlayerTeamChange;

    GameData gameData;
    /// The players (authored in the level for local play); replaced by SetClientData and by a replay.
    std::vector<PlayerInfo> playerInfos;
    /// Per player, the preloaded inactive hero copy (empty where none could be loaded).
    std::vector<engine::Ref<Actor>> playerActors;
    /// Authored: scenes loaded additively on activation, in order.
    std::vector<std::string> addtiveScenes;
    /// Authored: the scene to go to when the battle is left.
    std::string finishScene;

    /// The current match manager, or nullptr.
    static GameManager* gm();

    // Queries; each answers a neutral value (none, 0, false, Neutral) without a manager.
    static LogicUnitTeam playerTeam();
    static void set_playerTeam(LogicUnitTeam value);
    static const GameFinishData* finishData();
    static std::int32_t playerCount();
    static bool disableControl();
    static void set_disableControl(bool value);
    /// Kept in the global variable table.
    static Actor* myPlayer();
    static void set_myPlayer(Actor* value);
    static FollowTarget* cameraFollow();
    static void set_cameraFollow(FollowTarget* value);
    /// The player id at `index` of the team's list; -1 for Neutral or an index outside the list.
    static std::int32_t GetPlayerId(LogicUnitTeam team, std::int32_t index);
    static PlayerInfo* GetPlayerInfo(std::int32_t id);
    /// The preloaded hero copy of the player.
    static Actor* GetPlayerPrefab(std::int32_t id);
    /// The actor registered for the player.
    static Actor* GetPlayerActor(std::int32_t id);
    static Actor* GetActor(std::int32_t id) { return GetPlayerActor(id); }
    /// The same on this manager, for callers that hold it across many lookups.
    Actor* PlayerActor(std::int32_t id) const {
        const engine::Ref<Actor>* actor = m_playerActorIndex.Find(id);
        return actor != nullptr ? actor->get() : nullptr;
    }

    // Bots.
    static void ActivatePlayerAI(std::int32_t playerId);
    static void DeactivatePlayerAI(std::int32_t playerId);
    static bool IsPlayerAIActive(std::int32_t playerId);

    /// Sends GameManager_HomeOpenEvent.
    static void HomeOpen();

    // Registries, called by every unit when it joins and leaves the tick.
    static void RegisterUnit(LogicUnit* unit);
    static void UnregisterUnit(LogicUnit* unit);
    static void RegisterSight(GPSightMaskMesh* sight);
    static void UnregisterSight(GPSightMaskMesh* sight);

    /// Moves the camera focus to the actor and announces the local player's actor.
    static void SetFocusActor(Actor* actor);
    /// Ends the match once with a winning team; the logic loop stops after the running frame.
    static void SetGameFinish(LogicUnitTeam winnerTeam);
    /// Leaves the battle (through the lobby session when one is installed).
    void GameFinishTransitScene();

    /// (((sender << 16) | receiver) << 32) | id.
    static std::uint64_t GetHashKey(std::uint32_t id, std::uint16_t sender, std::uint16_t receiver) {
        return (((static_cast<std::uint64_t>(sender) << 16) | receiver) << 32) | id;
    }
    /// Whether a hit may strike the receiver again. `hitId` is the hit test's id (0 until the
    /// manager gives it one); `hitInterval()` evaluates the hit test's re-hit interval against the
    /// sender and is called only when the answer depends on it. False without a manager or unit.
    template <class IntervalFn>
    static bool ValidateHit(LogicUnit* sender, LogicUnit* receiver, std::uint32_t& hitId,
                            IntervalFn&& hitInterval, std::int32_t hitStartFrame);
    /// Records that the hit struck the receiver in the current logic frame.
    static void RegisterHit(LogicUnit* sender, LogicUnit* receiver, std::uint32_t& hitId);

    void SetPlayerTeam(LogicUnitTeam value);
    const UnitTable& unitIndex() const { return m_unitIndex; }
    const ActorTable& actorIndex() const { return m_actorIndex; }
    const PlayerActorTable& playerActorIndex() const { return m_playerActorIndex; }
    const std::vector<std::int32_t>& team1PlayerId() const { return m_team1PlayerId; }
    const std::vector<std::int32_t>& team2PlayerId() const { return m_team2PlayerId; }
    const OrderedSlotTable<GPSightMaskMesh*, GPSightMaskMesh*>& sights() const { return m_sights; }

    /// The hash of every registered unit's simulated fields, in registry order.
    std::uint64_t GetStateHash() const;
    /// The same walk as a readable dump: one line per field of every registered unit.
    StateDump GetStateDump() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    bool LogicLoopControl() override;
    void SetClientDataInternal(const std::vector<ClientData>& clientData) override;
    engine::Coroutine LoadGameInternal() override;
    std::vector<std::uint8_t> GetReportDataInternal() override;
    void PrintGameReportData(const std::vector<std::vector<std::uint8_t>>& gameDatas) override;
    void OnGameStart() override;
    std::uint64_t GetStateHashInternal() const override { return GetStateHash(); }

private:
    void LoadPlayers();
    void AddToTeamList(const PlayerInfo& player);
    void RegisterActor(Actor& actor);
    void WalkUnits(StateVisitor& state) const;
    static std::uint64_t HitKey(std::uint32_t hitId, const LogicUnit* sender, const LogicUnit* receiver);
    /// The frame of the last registered hit under the key, if any.
    std::optional<std::int32_t> LastHitFrame(std::uint64_t key) const;
    static std::uint32_t EnsureHitId(GameManager& manager, std::uint32_t& hitId);

    bool m_disableControl = false;
    std::unique_ptr<GameFinishData> m_finishData;
    UnitTable m_unitIndex;
    ActorTable m_actorIndex;
    PlayerActorTable m_playerActorIndex;
    OrderedSlotTable<GPSightMaskMesh*, GPSightMaskMesh*> m_sights;  // keyed for lookup only
    std::vector<std::int32_t> m_team1PlayerId;
    std::vector<std::int32_t> m_team2PlayerId;
    std::int32_t m_lastPlayerId = -1;
    LogicUnitTeam m_playerTeam = LogicUnitTeam::Neutral;
    bool m_initCamera = true;
    std::uint32_t m_nextHitId = 0;
    std::map<std::uint64_t, std::int32_t> m_hitInfo;  // looked up only
};

template <class IntervalFn>
bool GameManager::ValidateHit(LogicUnit* sender, LogicUnit* receiver, std::uint32_t& hitId,
                              IntervalFn&& hitInterval, std::int32_t hitStartFrame) {
    GameManager* manager = gm();
    if (manager == nullptr || sender == nullptr || receiver == nullptr) return false;
    if (hitId == 0) {
        EnsureHitId(*manager, hitId);
        return true;
    }
    const std::optional<std::int32_t> last = manager->LastHitFrame(HitKey(hitId, sender, receiver));
    if (!last || *last < hitStartFrame) return true;
    std::int32_t interval = hitInterval();
    if (interval < 1) return false;
    if (LogicTime::logicTickRate == 60) interval = intarith::Mul(interval, 2);
    return intarith::Sub(LogicTime::logicFrame(), *last) >= interval;
}
