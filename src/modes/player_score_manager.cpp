/*
 * Turns global damage, death and match-end events into player records, team totals and a final
 * ranking. LogicStart has to run first: it sizes the record list and the hit queues alike, with
 * the player id as index, and the later lookups lean on that. A hit between two players leaves a
 * time-stamped entry in the victim's queue, and a death reads that queue to hand out assists
 * before emptying it. The KDA part of a score is kept current during play, while bonuses are added
 * on top at the end, after which the best player is chosen and reported.
 */
#include "modes/player_score_manager.h"

#include <algorithm>

#include "core/game_logger.h"
#include "core/global_game_event.h"
#include "core/int_arith.h"
#include "core/logic_time.h"
#include "engine/type_registry.h"
#include "match/game_manager.h"
#include "match/game_manager_events.h"
#include "modes/mode_hooks.h"
#include "modes/mode_math.h"
#include "units/actor.h"

FRAY_REGISTER_TYPE(PlayerScoreManager, "PlayerScoreManager", "Modes/PlayerScoreManager");

namespace {
constexpr const char* kWrongTeam = "Find wrong team belonging error during checking bonus score.";
}

void PlayerScoreData::VisitFields(engine::FieldVisitor& v) {
    v.Field("playerId", playerId);
    v.Field("team", team);
    v.Field("kill", kill);
    v.Field("assist", assist);
    v.Field("death", death);
    v.Field("damageDelt", damageDelt);
    v.Field("damageReceived", damageReceived);
    v.Field("score", score);
    v.Field("KDAScore", KDAScore);
    v.Field("killStreak", killStreak);
    v.Field("killStreakRecord", killStreakRecord);
    v.Field("contestTime", contestTime);
}

// The id doubles as the index. Null for -1 lets callers pass in ValidPlayer's result and test only
// the pointer, which holds until LogicStart fills the list anew.
PlayerScoreData* PlayerScoreManager::GetPlayerScore(std::int32_t playerId) {
    if (playerId < 0 || playerId >= static_cast<std::int32_t>(playerScores.size())) return nullptr;
    return &playerScores[static_cast<std::size_t>(playerId)];
}

// Maps a null actor and an id outside the record list to the same -1, so a result of 0 or more can
// index playerScores and hitRecords without another check.
std::int32_t PlayerScoreManager::ValidPlayer(const Actor* actor) const {
    if (actor == nullptr) return -1;
    const std::int32_t id = actor->PlayerId;
    return id >= 0 && id < static_cast<std::int32_t>(playerScores.size()) ? id : -1;
}

void PlayerScoreManager::LogicStart() {
    const std::int32_t count = GameManager::playerCount();
    // A negative count gives an empty list, and the loop below then does not run.
    playerScores.assign(static_cast<std::size_t>(count < 0 ? 0 : count), PlayerScoreData{});
    for (std::int32_t i = 0; i < count; ++i) {
        PlayerScoreData& record = playerScores[static_cast<std::size_t>(i)];
        record.playerId = i;
        // Without player info the team stays Neutral, and OnGameFinished later logs an error for
        // that record.
        if (const PlayerInfo* info = GameManager::GetPlayerInfo(i)) record.team = info->team;
    }
    // One queue and one assist flag per record, so an id checked against playerScores also fits
    // these two lists.
    hitRecords.assign(playerScores.size(), {});
    m_assistSenders.assign(playerScores.size(), false);
    GlobalGameEvent::AddEventHandler<Actor_ReceiveDamage>(
        GameEventHandlerWithArgs::Bind<&PlayerScoreManager::OnReceiveDamageEvent>(this));
    GlobalGameEvent::AddEventHandler<Actor_Dead>(
        GameEventHandlerWithArgs::Bind<&PlayerScoreManager::OnDeadEvent>(this));
    GlobalGameEvent::AddEventHandler<GameManager_GameFinishedEvent>(
        GameEventHandler::Bind<&PlayerScoreManager::OnFinishedEvent>(this));
    m_subscribed = true;
}

void PlayerScoreManager::OnLogicDestroy() {
    // OnDestroy forwards here too, so this can run twice. The flag turns the second call, or one
    // made before LogicStart, into a no-op.
    if (!m_subscribed) return;
    GlobalGameEvent::RemoveEventHandler<Actor_ReceiveDamage>(
        GameEventHandlerWithArgs::Bind<&PlayerScoreManager::OnReceiveDamageEvent>(this));
    GlobalGameEvent::RemoveEventHandler<Actor_Dead>(
        GameEventHandlerWithArgs::Bind<&PlayerScoreManager::OnDeadEvent>(this));
    GlobalGameEvent::RemoveEventHandler<GameManager_GameFinishedEvent>(
        GameEventHandler::Bind<&PlayerScoreManager::OnFinishedEvent>(this));
    m_subscribed = false;
}

// Replaces only the KDA part and leaves the rest of score alone. With a score of 700, of which 400
// is KDA, a new KDA of 520 gives 700 - 400 + 520 = 820.
void PlayerScoreManager::KDAScoreUpdate(PlayerScoreData& record) {
    const float kda = modemath::KdaScore(record.kill, record.assist, record.death, killScoreCoefficient,
                                         assistScoreCoefficient, deathScoreCoefficient);
    record.score = record.score - record.KDAScore + kda;
    // Stored last, because the subtraction above still needs the old value.
    record.KDAScore = kda;
}

// Also resets the victim's streak, so a caller that needs it has to read it beforehand.
void PlayerScoreManager::Kill(PlayerScoreData* killer, PlayerScoreData* victim) {
    if (killer != nullptr) {
        killer->kill = intarith::Add(killer->kill, 1);
        KDAScoreUpdate(*killer);
        if (killer->team == LogicUnitTeam::Team1) team1TotalKill = intarith::Add(team1TotalKill, 1);
        if (killer->team == LogicUnitTeam::Team2) team2TotalKill = intarith::Add(team2TotalKill, 1);
        // The streak stops at killStreakMax: with the default of 6, a seventh kill without dying
        // leaves it at 6 while the kill count still rises.
        if (killer->killStreak != killStreakMax) {
            killer->killStreak += 1;
            // The record keeps the longest streak, since a death resets only killStreak. A streak
            // of 4, a death and then a streak of 2 leave the record at 4.
            if (killer->killStreak > killer->killStreakRecord && killer->killStreakRecord != killStreakMax)
                killer->killStreakRecord = killer->killStreak;
        }
    }
    if (victim != nullptr) {
        victim->death = intarith::Add(victim->death, 1);
        KDAScoreUpdate(*victim);
        victim->killStreak = 0;
        if (victim->team == LogicUnitTeam::Team1) team1TotalDeath = intarith::Add(team1TotalDeath, 1);
        if (victim->team == LogicUnitTeam::Team2) team2TotalDeath = intarith::Add(team2TotalDeath, 1);
    }
}

void PlayerScoreManager::Assist(PlayerScoreData* sender) {
    if (sender == nullptr) return;
    sender->assist = intarith::Add(sender->assist, 1);
    KDAScoreUpdate(*sender);
}

void PlayerScoreManager::AddPlayerContestTime(std::int32_t playerId, float seconds) {
    PlayerScoreManager* manager = instance();
    if (manager == nullptr) return;
    if (PlayerScoreData* record = manager->GetPlayerScore(playerId)) record->contestTime += seconds;
}

// The seconds are summed over actors, as PointPresence::Count passes them: two actors on a point
// for 0.5 s add 1.0 s. A team other than the two adds nothing.
void PlayerScoreManager::AddTeamContestTime(LogicUnitTeam team, float seconds) {
    PlayerScoreManager* manager = instance();
    if (manager == nullptr) return;
    if (team == LogicUnitTeam::Team1) manager->team1TotalContestTime += seconds;
    if (team == LogicUnitTeam::Team2) manager->team2TotalContestTime += seconds;
}

// A side that is no actor becomes a null pointer, which ValidPlayer turns into -1, so the damage
// still counts for the other side.
void PlayerScoreManager::OnReceiveDamageEvent(const GameEventArgs& args) {
    const auto* message = dynamic_cast<const Actor_ReceiveDamage*>(args.message);
    if (message == nullptr) return;
    // The damaged actor is the one whose dispatcher sent the event.
    OnDamage(dynamic_cast<Actor*>(LogicUnit::SenderOf(args.dispatcher)),
             dynamic_cast<Actor*>(message->sender), message->damageReceive);
}

void PlayerScoreManager::OnDeadEvent(const GameEventArgs& args) {
    const auto* message = dynamic_cast<const Actor_Dead*>(args.message);
    if (message == nullptr) return;
    OnDeath(message->actor);
}

void PlayerScoreManager::OnFinishedEvent() {
    OnGameFinished();
}

// The two sides are booked independently: a player hit by a non-player still records damage
// received, and a player hitting a non-player still records damage dealt. Only a hit with a player
// on both sides enters the queue.
void PlayerScoreManager::OnDamage(Actor* victim, Actor* sender, std::int32_t damage) {
    const std::int32_t attacker = ValidPlayer(sender);
    const std::int32_t victimId = ValidPlayer(victim);
    if (PlayerScoreData* record = GetPlayerScore(victimId)) {
        record->damageReceived = intarith::Add(record->damageReceived, damage);
        if (record->team == LogicUnitTeam::Team1)
            team1TotalReceiveDamage = intarith::Add(team1TotalReceiveDamage, damage);
        else
            team2TotalReceiveDamage = intarith::Add(team2TotalReceiveDamage, damage);
    }
    if (PlayerScoreData* record = GetPlayerScore(attacker)) {
        record->damageDelt = intarith::Add(record->damageDelt, damage);
        if (victimId >= 0) {
            const float now = LogicTime::logicTime();
            auto& queue = hitRecords[static_cast<std::size_t>(victimId)];
            // New hits go to the back, so the oldest sit at the front and pruning can stop at the
            // first recent one. With the default 10 s, at time 21 a hit from 10.5 is dropped (10.5
            // > 10) and one from 11 stays (10 is not above 10).
            queue.push_back({attacker, now});
            while (!queue.empty() && now - queue.front().hitTime > assistValidTime) queue.pop_front();
        }
    }
    GlobalGameEvent::SendMessage<PlayerScoreChangeMessage>();
}

// Settles a death in steps that build on each other: read the victim's streak, count the kill,
// derive assists from the hit queue, then announce. The kill event goes out only when the victim
// is a player.
void PlayerScoreManager::OnDeath(Actor* dead) {
    if (dead == nullptr) return;
    Actor* killerActor = dead->LastDamageSender.get();
    // Without a player as killer this is -1 and the record is null. Queued hits carry ids of 0 or
    // more, so the assist loop then leaves nobody out as the killer.
    const std::int32_t killerId = ValidPlayer(killerActor);
    PlayerScoreData* killer = GetPlayerScore(killerId);
    const std::int32_t victimId = ValidPlayer(dead);
    PlayerScoreData* victim = GetPlayerScore(victimId);
    // Has to be read before Kill, which sets the streak to 0. A victim on 3 kills gives true, one
    // on 2 gives false.
    const bool terminated = victim != nullptr && victim->killStreak > 2;
    Kill(killer, victim);

    std::vector<Actor*> helpers;
    if (victim != nullptr) {
        // Flags instead of a list mean that a helper with five hits gets one assist, and walking
        // them by index yields the helpers in player order. They are reused between deaths, hence
        // the reset.
        std::fill(m_assistSenders.begin(), m_assistSenders.end(), false);
        const float now = LogicTime::logicTime();
        auto& queue = hitRecords[static_cast<std::size_t>(victimId)];
        // The age is tested again because OnDamage prunes only when a new hit arrives, so stale
        // hits may still be queued.
        for (const PlayerHitRecord& hit : queue) {
            if (hit.senderPlayerId != killerId && now - hit.hitTime <= assistValidTime &&
                hit.senderPlayerId >= 0 &&
                hit.senderPlayerId < static_cast<std::int32_t>(m_assistSenders.size()))
                m_assistSenders[static_cast<std::size_t>(hit.senderPlayerId)] = true;
        }
        // Hits from this life must not earn assists for the next death.
        queue.clear();
        for (std::size_t i = 0; i < m_assistSenders.size(); ++i) {
            if (!m_assistSenders[i]) continue;
            Assist(&playerScores[i]);
            helpers.push_back(GameManager::GetPlayerActor(static_cast<std::int32_t>(i)));
        }
    }
    // Sent once the kill and the assists are both counted, and ahead of the kill event.
    GlobalGameEvent::SendMessage<PlayerScoreChangeMessage>();
    if (victim == nullptr) return;
    auto* message = GameEvent::Create<PlayerScore_Kill>();
    message->victim = dead;
    message->killer = killerActor;
    message->helper = std::make_shared<std::vector<Actor*>>(std::move(helpers));
    message->terminated = terminated;
    // First blood is used up only here, so a player's death without a player as killer leaves it
    // open for a later kill.
    if (killer != nullptr) {
        // Kill has already run, so this streak includes the present kill.
        message->killStreak = killer->killStreak;
        message->firstBlood = m_fisrtBlood;
        message->transcendent = killer->killStreak == killStreakMax;
        m_fisrtBlood = false;
    }
    GlobalGameEvent::SendMessage(message);
}

// Each pair holds the damage as key and then the player id; the rank after sorting picks the
// bonus. Keys of 900 for player 2, 900 for player 0 and 400 for player 1 give the order 0, 2, 1
// and, by default, 500, 400 and 300 points.
void PlayerScoreManager::AddTeamBonus(std::vector<std::pair<std::int32_t, std::int32_t>>& ranked,
                                      const std::vector<std::int32_t>& bonus) {
    // Descending key; equal keys by player id, so every client ranks alike.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    // Ranks beyond the bonus list (teams of more than five) get nothing.
    for (std::size_t i = 0; i < ranked.size() && i < bonus.size(); ++i) {
        // The id works as an index because LogicStart stored each record under its own id.
        PlayerScoreData& record = playerScores[static_cast<std::size_t>(ranked[i].second)];
        record.score += static_cast<float>(bonus[i]);
    }
}

// Bonuses are added onto score, so this belongs after the last kill and runs once per match. The
// pick of the best player comes last because it needs the complete scores.
void PlayerScoreManager::OnGameFinished() {
    using Ranked = std::vector<std::pair<std::int32_t, std::int32_t>>;
    Ranked t1Dealt, t1Received, t2Dealt, t2Received;
    // Dealt and received damage are ranked separately within each team, so one player can collect
    // from both lists.
    for (const PlayerScoreData& r : playerScores) {
        if (r.team == LogicUnitTeam::Team1) {
            t1Dealt.emplace_back(r.damageDelt, r.playerId);
            t1Received.emplace_back(r.damageReceived, r.playerId);
        } else if (r.team == LogicUnitTeam::Team2) {
            t2Dealt.emplace_back(r.damageDelt, r.playerId);
            t2Received.emplace_back(r.damageReceived, r.playerId);
        } else {
            GameLogger::LogError(kWrongTeam);
        }
    }
    AddTeamBonus(t1Dealt, teamDamageDeltBonus);
    AddTeamBonus(t1Received, teamDamageReceivedBonus);
    AddTeamBonus(t2Dealt, teamDamageDeltBonus);
    AddTeamBonus(t2Received, teamDamageReceivedBonus);

    // The -1 fails the total > 0 tests below, so no contest share is worked out for a record on
    // neither team.
    auto teamContest = [this](LogicUnitTeam team) {
        return team == LogicUnitTeam::Team1   ? team1TotalContestTime
               : team == LogicUnitTeam::Team2 ? team2TotalContestTime
                                              : -1.0f;  // neither team
    };
    float bestShare = 0.0f;
    std::int32_t mostKill = 0, mostAssist = 0, mostReceived = 0, mostDealt = 0;
    // The first pass finds the bests across both teams and the second awards them, since a maximum
    // is known only after the whole list has been read.
    for (const PlayerScoreData& r : playerScores) {
        const float total = teamContest(r.team);
        if (total == 0.0f) continue;
        // A player with 30 s of a team total of 120 s has a share of 0.25.
        if (total > 0.0f) bestShare = std::max(bestShare, r.contestTime / total);
        mostKill = std::max(mostKill, r.kill);
        mostAssist = std::max(mostAssist, r.assist);
        mostReceived = std::max(mostReceived, r.damageReceived);
        mostDealt = std::max(mostDealt, r.damageDelt);
    }
    for (PlayerScoreData& r : playerScores) {
        const float total = teamContest(r.team);
        if (total == 0.0f) continue;
        // Exact comparison works here because the same division is repeated on unchanged values.
        if (total > 0.0f && r.contestTime / total == bestShare)
            r.score += static_cast<float>(mostEffectiveContestTimeBonus);
        // Comparing with the maximum gives players who tie the full bonus each; it is not split.
        // The three checks below work alike.
        if (r.damageDelt == mostDealt) r.score += static_cast<float>(bestDamageDealerBonus);
        if (r.damageReceived == mostReceived) r.score += static_cast<float>(bestDamageAbsorberBonus);
        if (r.assist == mostAssist) r.score += static_cast<float>(mostAssistsBonus);
        if (r.kill == mostKill) r.score += static_cast<float>(mostKillsBonus);
        // The list is indexed by streak - 1: by default a record of 2 earns 100 and one of 6 earns
        // 700. The size test guards against a shorter configured list.
        const std::int32_t streak = r.killStreakRecord;
        if (streak >= 2 && streak <= 6 && static_cast<std::size_t>(streak) <= mostKillStreakBonus.size())
            r.score += static_cast<float>(mostKillStreakBonus[static_cast<std::size_t>(streak - 1)]);
    }

    // Only a strictly higher score takes the lead, so a tie goes to the lower player id, and
    // player 0 is the result when no score is above zero.
    float best = 0.0f;
    m_bestPlayerId = 0;
    for (const PlayerScoreData& r : playerScores) {
        if (r.score > best) {
            best = r.score;
            m_bestPlayerId = r.playerId;
        }
    }
    // Called last, so the hook runs with bestPlayerId and the final scores in place.
    if (ModeHooks::onBestPlayer) ModeHooks::onBestPlayer(m_bestPlayerId);
}

// Covers the tuning values only; the running match state goes through VisitSimulatedState.
void PlayerScoreManager::VisitFields(engine::FieldVisitor& v) {
    SingletonLogicBehaviour<PlayerScoreManager>::VisitFields(v);
    v.Field("killScoreCoefficient", killScoreCoefficient);
    v.Field("assistScoreCoefficient", assistScoreCoefficient);
    v.Field("deathScoreCoefficient", deathScoreCoefficient);
    v.Field("damagePercentScore", damagePercentScore);
    v.Field("assistValidTime", assistValidTime);
    v.Field("killStreakMax", killStreakMax);
    v.Field("killStrealValidTime", killStrealValidTime);
    v.Field("mostKillStreakBonus", mostKillStreakBonus);
    v.Field("bestDamageDealerBonus", bestDamageDealerBonus);
    v.Field("bestDamageAbsorberBonus", bestDamageAbsorberBonus);
    v.Field("mostAssistsBonus", mostAssistsBonus);
    v.Field("mostKillsBonus", mostKillsBonus);
    v.Field("mostEffectiveContestTimeBonus", mostEffectiveContestTimeBonus);
    v.Field("teamDamageDeltBonus", teamDamageDeltBonus);
    v.Field("teamDamageReceivedBonus", teamDamageReceivedBonus);
}

void PlayerScoreManager::VisitSimulatedState(engine::FieldVisitor& v) {
    v.Field("playerScores", playerScores);
    v.Field("team1TotalReceiveDamage", team1TotalReceiveDamage);
    v.Field("team2TotalReceiveDamage", team2TotalReceiveDamage);
    v.Field("team1TotalDeath", team1TotalDeath);
    v.Field("team2TotalDeath", team2TotalDeath);
    v.Field("team1TotalKill", team1TotalKill);
    v.Field("team2TotalKill", team2TotalKill);
    v.Field("team1TotalContestTime", team1TotalContestTime);
    v.Field("team2TotalContestTime", team2TotalContestTime);
    v.Field("m_fisrtBlood", m_fisrtBlood);
    // The hit queues are visited as lengths, one per player index, without their senders or times.
    std::vector<std::int32_t> queued;
    for (const auto& queue : hitRecords) queued.push_back(static_cast<std::int32_t>(queue.size()));
    v.Field("hitRecordCounts", queued);
}
