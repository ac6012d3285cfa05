// PP, the in-match currency, and bounties: what a kill of each player is worth. Earned from kills,
// assists, team shares of every kill and, once the homes have opened, on a timer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/game_event.h"
#include "core/game_event_dispatcher.h"
#include "core/logic_coroutine.h"
#include "core/singleton_logic_behaviour.h"
#include "variables/logic_unit_team.h"

class PPManager_AddPP : public GameEventOf<PPManager_AddPP> {
public:
    std::int32_t playerId = 0;
    std::int32_t addPP = 0;
};
class PPManager_ConsumePP : public GameEventOf<PPManager_ConsumePP> {
public:
    std::int32_t playerId = 0;
    std::int32_t cost = 0;
};
class PPManager_AddBounty : public GameEventOf<PPManager_AddBounty> {
public:
    std::int32_t playerId = 0;
    std::int32_t addBounty = 0;
};
class PPManager_ResetBounty : public GameEventOf<PPManager_ResetBounty> {
public:
    std::int32_t playerId = 0;
};
class PPManager_KillAssitPP : public GameEventOf<PPManager_KillAssitPP> {
public:
    std::int32_t playerId = 0;
    std::int32_t victimID = 0;
    /// The payment before the player's PP scale.
    std::int32_t addPP = 0;
    bool isKill = false;
};
/// Declared; never sent.
class PPManager_TimeBasedPP : public GameEventOf<PPManager_TimeBasedPP> {};

class PlayerPPManager : public SingletonLogicBehaviour<PlayerPPManager> {
public:
    struct PlayerPPData {
        std::int32_t playerId = 0;
        LogicUnitTeam team = LogicUnitTeam::Neutral;
        float ppScale = 1.0f;
        std::int32_t pp = 0;
        std::int32_t totalPP = 0;
        std::int32_t totalPPConsume = 0;
        std::int32_t baseBounty = 0;
        std::int32_t bonusBounty = 0;
        std::int32_t bounty() const;
        void VisitFields(engine::FieldVisitor& v);
    };

    std::int32_t startBaseValue = 500;
    std::int32_t bountyBaseValue = 100;
    std::int32_t killAddBounty = 50;
    std::int32_t assitAddBounty = 10;
    std::int32_t topBounty = 0;
    std::int32_t minBounty = 10;
    float addBaseBountyScale = 0.2f;
    float reduceBountyScale = 0.5f;
    std::int32_t timeBasedPPCount = 15;
    float timeBasedPPInterval = 15.0f;
    std::int32_t timeBasedPPPerPoint = 5;
    float killRatio = 1.0f;
    float assitRatio = 0.5f;
    float teamAddRatio = 0.5f;

    std::vector<PlayerPPData> playerPPData;

    static bool ValidatePP(std::int32_t playerId, std::int32_t cost);
    static void ConsumePP(std::int32_t playerId, std::int32_t cost);
    static void AddBaseBounty(std::int32_t playerId, std::int32_t cost);
    static std::int32_t GetTotalPP(std::int32_t playerId);
    static std::int32_t GetAllTotalPP(LogicUnitTeam team);
    static std::int32_t GetAllConsumeTotalPP(LogicUnitTeam team);
    static float GetPPScale(std::int32_t playerId);
    static void SetPPScale(std::int32_t playerId, float scale);
    /// Points the loadout's PP hooks (equipment, items, `Actor.PPBonusScale`) at these entries;
    /// done at logic start.
    static void InstallLoadoutHooks();

    /// The record of a player, or nullptr for an id outside the match.
    PlayerPPData* Find(std::int32_t playerId);
    /// The local player's PP and bounty; 0 without a record.
    std::int32_t myPP();
    std::int32_t myBounty();

    /// Kill and assist payments of one announced kill (the work of the PlayerScore_Kill handler).
    void PayKill(std::int32_t killerId, std::int32_t victimId, const std::vector<std::int32_t>& helperIds);
    /// One timer payment.
    void PayTimeBased();

    void LogicStart() override;
    void OnLogicDestroy() override;
    /// Destroyed by the engine without leaving the tick first: the same unsubscription.
    void OnDestroy() override { OnLogicDestroy(); }
    void VisitFields(engine::FieldVisitor& v) override;
    void VisitSimulatedState(engine::FieldVisitor& v);

private:
    void AddPP(PlayerPPData& record, std::int32_t amount, bool scaled);
    void AddBonusBounty(PlayerPPData& record, std::int32_t amount);
    void OnKillEvent(const GameEventArgs& args);
    void OnHomeOpen();
    LogicRoutine TimeBasedRoutine();

    std::shared_ptr<LogicCoroutine> m_timer;
    bool m_subscribed = false;
};
