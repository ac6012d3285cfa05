// Per-player score of the match: damage dealt and received, kills, assists, deaths, streaks, time on
// capture points, and a score made of a KDA part and the end-of-match bonuses. Decides kills and
// assists from the actors' global damage and death events and picks the best player at the end.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "core/game_event.h"
#include "core/game_event_dispatcher.h"
#include "core/singleton_logic_behaviour.h"
#include "variables/logic_unit_team.h"
#include "variables/object.h"

class Actor;

struct PlayerScoreData {
    std::int32_t playerId = 0;
    LogicUnitTeam team = LogicUnitTeam::Neutral;
    std::int32_t kill = 0;
    std::int32_t assist = 0;
    std::int32_t death = 0;
    std::int32_t damageDelt = 0;
    std::int32_t damageReceived = 0;
    float score = 0.0f;
    float KDAScore = 0.0f;
    std::int32_t killStreak = 0;
    std::int32_t killStreakRecord = 0;
    float contestTime = 0.0f;

    void VisitFields(engine::FieldVisitor& v);
};

struct PlayerHitRecord {
    std::int32_t senderPlayerId = -1;
    float hitTime = 0.0f;
};

/// Sent as a bare signal after every handled damage event and death.
class PlayerScoreChangeMessage : public GameEventOf<PlayerScoreChangeMessage> {};

/// A player was killed.
class PlayerScore_Kill : public GameEventOf<PlayerScore_Kill> {
public:
    Actor* victim = nullptr;
    Actor* killer = nullptr;
    /// The assisting players' actors, in player index order (a list value, so authored data can
    /// read it; never null once sent).
    variables::List<Actor*> helper;
    std::int32_t killStreak = 0;
    bool firstBlood = false;
    bool terminated = false;
    bool transcendent = false;
    void Init() override {
        victim = nullptr;
        killer = nullptr;
        helper.reset();
        killStreak = 0;
        firstBlood = false;
        terminated = false;
        transcendent = false;
    }
};

class PlayerScoreManager : public SingletonLogicBehaviour<PlayerScoreManager> {
public:
    float killScoreCoefficient = 200.0f;
    float assistScoreCoefficient = 120.0f;
    float deathScoreCoefficient = 0.025f;
    float damagePercentScore = 1.0f;
    float assistValidTime = 10.0f;
    std::int32_t killStreakMax = 6;
    float killStrealValidTime = 10.0f;
    std::vector<std::int32_t> mostKillStreakBonus{0, 100, 200, 300, 500, 700};
    std::int32_t bestDamageDealerBonus = 100;
    std::int32_t bestDamageAbsorberBonus = 100;
    std::int32_t mostAssistsBonus = 100;
    std::int32_t mostKillsBonus = 100;
    std::int32_t mostEffectiveContestTimeBonus = 100;
    std::vector<std::int32_t> teamDamageDeltBonus{500, 400, 300, 200, 100};
    std::vector<std::int32_t> teamDamageReceivedBonus{500, 400, 300, 200, 100};

    std::vector<PlayerScoreData> playerScores;
    std::vector<std::deque<PlayerHitRecord>> hitRecords;
    std::int32_t team1TotalReceiveDamage = 0;
    std::int32_t team2TotalReceiveDamage = 0;
    std::int32_t team1TotalDeath = 0;
    std::int32_t team2TotalDeath = 0;
    std::int32_t team1TotalKill = 0;
    std::int32_t team2TotalKill = 0;
    float team1TotalContestTime = 0.0f;
    float team2TotalContestTime = 0.0f;

    /// The record of a player, or nullptr for an id outside the match.
    PlayerScoreData* GetPlayerScore(std::int32_t playerId);
    /// The best player picked at the end of the match; -1 before.
    std::int32_t bestPlayerId() const { return m_bestPlayerId; }

    void KDAScoreUpdate(PlayerScoreData& record);
    /// Counts a kill; either side may be null.
    void Kill(PlayerScoreData* killer, PlayerScoreData* victim);
    void Assist(PlayerScoreData* sender);

    /// Contest time credited by capture points; nothing without a manager or for an unknown player.
    static void AddPlayerContestTime(std::int32_t playerId, float seconds);
    static void AddTeamContestTime(LogicUnitTeam team, float seconds);

    /// The handlers' work, callable directly by the rules and their tests.
    void OnDamage(Actor* victim, Actor* sender, std::int32_t damage);
    void OnDeath(Actor* dead);
    /// End of the match: team damage ranks, individual bonuses, best player.
    void OnGameFinished();

    void LogicStart() override;
    void OnLogicDestroy() override;
    /// Destroyed by the engine without leaving the tick first: the same unsubscription.
    void OnDestroy() override { OnLogicDestroy(); }
    void VisitFields(engine::FieldVisitor& v) override;
    void VisitSimulatedState(engine::FieldVisitor& v);

private:
    void OnReceiveDamageEvent(const GameEventArgs& args);
    void OnDeadEvent(const GameEventArgs& args);
    void OnFinishedEvent();
    std::int32_t ValidPlayer(const Actor* actor) const;
    void AddTeamBonus(std::vector<std::pair<std::int32_t, std::int32_t>>& ranked,
                      const std::vector<std::int32_t>& bonus);

    bool m_fisrtBlood = true;
    std::vector<bool> m_assistSenders;
    std::int32_t m_bestPlayerId = -1;
    bool m_subscribed = false;
};
