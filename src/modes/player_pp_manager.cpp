/*
 * Keeps one currency and bounty record per player and pays into it. LogicStart builds the records,
 * fills the loadout hooks and subscribes; afterwards kills arrive through OnKillEvent and PayKill,
 * and the opening of the homes starts a coroutine that calls PayTimeBased at intervals. Both paths
 * end in AddPP, which changes the record and then announces it. Spending comes from outside
 * through static functions that look up the singleton. Because announcements run listeners, the
 * kill and timer payments check between steps that the manager still exists.
 */
#include "modes/player_pp_manager.h"

#include <algorithm>

#include "core/global_game_event.h"
#include "core/int_arith.h"
#include "engine/type_registry.h"
#include "match/game_manager.h"
#include "match/game_manager_events.h"
#include "match/match_driver.h"
#include "modes/control_point.h"
#include "modes/mode_math.h"
#include "modes/player_score_manager.h"
#include "units/actor.h"
#include "units/loadout_hooks.h"
#include "variables/game_vt.h"

FRAY_REGISTER_TYPE(PlayerPPManager, "PlayerPPManager", "Modes/PlayerPPManager");

// A base of 100 and a bonus of 50 make a kill of this player worth 150. Death cuts the bonus part
// alone; the base part grows with spending.
std::int32_t PlayerPPManager::PlayerPPData::bounty() const {
    return intarith::Add(baseBounty, bonusBounty);
}

void PlayerPPManager::PlayerPPData::VisitFields(engine::FieldVisitor& v) {
    v.Field("playerId", playerId);
    v.Field("team", team);
    v.Field("ppScale", ppScale);
    v.Field("pp", pp);
    v.Field("totalPP", totalPP);
    v.Field("totalPPConsume", totalPPConsume);
    v.Field("baseBounty", baseBounty);
    v.Field("bonusBounty", bonusBounty);
}

// The id doubles as the index into playerPPData, since LogicStart stores i in record i. The
// pointer goes into the vector, so it must not be kept across anything that can rebuild the list.
PlayerPPManager::PlayerPPData* PlayerPPManager::Find(std::int32_t playerId) {
    if (playerId < 0 || playerId >= static_cast<std::int32_t>(playerPPData.size())) return nullptr;
    return &playerPPData[static_cast<std::size_t>(playerId)];
}

bool PlayerPPManager::ValidatePP(std::int32_t playerId, std::int32_t cost) {
    PlayerPPManager* manager = instance();
    const PlayerPPData* record = manager != nullptr ? manager->Find(playerId) : nullptr;
    return record != nullptr && record->pp >= cost;
}

// Does not test the balance, so a caller that must not overdraw asks ValidatePP first. totalPP
// stays as it is: it counts what was earned, while totalPPConsume counts what was spent.
void PlayerPPManager::ConsumePP(std::int32_t playerId, std::int32_t cost) {
    PlayerPPManager* manager = instance();
    PlayerPPData* record = manager != nullptr ? manager->Find(playerId) : nullptr;
    if (record == nullptr) return;
    record->pp = intarith::Sub(record->pp, cost);
    record->totalPPConsume = intarith::Add(record->totalPPConsume, cost);
    auto* message = GameEvent::Create<PPManager_ConsumePP>();
    message->playerId = playerId;
    message->cost = cost;
    GlobalGameEvent::SendMessage(message);
}

void PlayerPPManager::AddBaseBounty(std::int32_t playerId, std::int32_t cost) {
    PlayerPPManager* manager = instance();
    PlayerPPData* record = manager != nullptr ? manager->Find(playerId) : nullptr;
    if (record == nullptr) return;
    const std::int32_t rise = modemath::BaseBountyRise(cost, manager->addBaseBountyScale);
    record->baseBounty = intarith::Add(record->baseBounty, rise);
    auto* message = GameEvent::Create<PPManager_AddBounty>();
    message->playerId = playerId;
    message->addBounty = rise;
    GlobalGameEvent::SendMessage(message);
}

std::int32_t PlayerPPManager::GetTotalPP(std::int32_t playerId) {
    PlayerPPManager* manager = instance();
    const PlayerPPData* record = manager != nullptr ? manager->Find(playerId) : nullptr;
    return record != nullptr ? record->totalPP : 0;
}

std::int32_t PlayerPPManager::GetAllTotalPP(LogicUnitTeam team) {
    std::int32_t sum = 0;
    if (PlayerPPManager* manager = instance())
        for (const PlayerPPData& r : manager->playerPPData)
            if (r.team == team) sum = intarith::Add(sum, r.totalPP);
    return sum;
}

std::int32_t PlayerPPManager::GetAllConsumeTotalPP(LogicUnitTeam team) {
    std::int32_t sum = 0;
    if (PlayerPPManager* manager = instance())
        for (const PlayerPPData& r : manager->playerPPData)
            if (r.team == team) sum = intarith::Add(sum, r.totalPPConsume);
    return sum;
}

float PlayerPPManager::GetPPScale(std::int32_t playerId) {
    PlayerPPManager* manager = instance();
    const PlayerPPData* record = manager != nullptr ? manager->Find(playerId) : nullptr;
    return record != nullptr ? record->ppScale : 1.0f;
}

void PlayerPPManager::SetPPScale(std::int32_t playerId, float scale) {
    PlayerPPManager* manager = instance();
    if (PlayerPPData* record = manager != nullptr ? manager->Find(playerId) : nullptr)
        record->ppScale = scale;
}

std::int32_t PlayerPPManager::myPP() {
    const PlayerPPData* record = Find(MTLS::GameManager::playerId());
    return record != nullptr ? record->pp : 0;
}

std::int32_t PlayerPPManager::myBounty() {
    const PlayerPPData* record = Find(MTLS::GameManager::playerId());
    return record != nullptr ? record->bounty() : 0;
}

// The event goes out last because a listener may move or free the records, so a caller must not
// use its reference after this call. Kill payments pass through ppScale, timer payments are booked
// as given, and the event reports the amount actually booked.
void PlayerPPManager::AddPP(PlayerPPData& record, std::int32_t amount, bool scaled) {
    const std::int32_t n = scaled ? modemath::ScaledPP(amount, record.ppScale) : amount;
    record.pp = intarith::Add(record.pp, n);
    record.totalPP = intarith::Add(record.totalPP, n);
    auto* message = GameEvent::Create<PPManager_AddPP>();
    message->playerId = record.playerId;
    message->addPP = n;
    GlobalGameEvent::SendMessage(message);
}

void PlayerPPManager::AddBonusBounty(PlayerPPData& record, std::int32_t amount) {
    const std::int32_t old = record.bonusBounty;
    record.bonusBounty = modemath::RaiseBonusBounty(old, amount, topBounty);
    auto* message = GameEvent::Create<PPManager_AddBounty>();
    message->playerId = record.playerId;
    // The new bonus depends on topBounty as well as on the amount, so listeners get the real
    // difference from the old value, not the amount asked for.
    message->addBounty = intarith::Sub(record.bonusBounty, old);
    GlobalGameEvent::SendMessage(message);
}

void PlayerPPManager::InstallLoadoutHooks() {
    LoadoutHooks::validatePP = &PlayerPPManager::ValidatePP;
    LoadoutHooks::consumePP = &PlayerPPManager::ConsumePP;
    LoadoutHooks::addBaseBounty = &PlayerPPManager::AddBaseBounty;
    LoadoutHooks::getPPScale = &PlayerPPManager::GetPPScale;
    LoadoutHooks::setPPScale = &PlayerPPManager::SetPPScale;
}

void PlayerPPManager::LogicStart() {
    // Equipment, items and the actors' PP scale reach the currency through the loadout's hooks;
    // the static entries answer neutrally once this manager is gone.
    InstallLoadoutHooks();
    const std::int32_t count = GameManager::playerCount();
    // A negative player count makes an empty list, and the loop below then runs zero times.
    playerPPData.assign(static_cast<std::size_t>(count < 0 ? 0 : count), PlayerPPData{});
    for (std::int32_t i = 0; i < count; ++i) {
        PlayerPPData& record = playerPPData[static_cast<std::size_t>(i)];
        record.playerId = i;
        // A player without info stays Neutral and so gets neither team shares nor timer payments.
        if (const PlayerInfo* info = GameManager::GetPlayerInfo(i)) record.team = info->team;
        record.pp = startBaseValue;
        record.totalPP = startBaseValue;
        record.baseBounty = bountyBaseValue;
        auto* message = GameEvent::Create<PPManager_AddPP>();
        message->playerId = i;
        message->addPP = startBaseValue;
        GlobalGameEvent::SendMessage(message);
    }
    GlobalGameEvent::AddEventHandler<PlayerScore_Kill>(
        GameEventHandlerWithArgs::Bind<&PlayerPPManager::OnKillEvent>(this));
    GlobalGameEvent::AddEventHandler<GameManager_HomeOpenEvent>(
        GameEventHandler::Bind<&PlayerPPManager::OnHomeOpen>(this));
    m_subscribed = true;
}

void PlayerPPManager::OnLogicDestroy() {
    // The flag also covers a teardown without a LogicStart. The loadout hooks can stay installed
    // because they point at static functions.
    if (!m_subscribed) return;
    GlobalGameEvent::RemoveEventHandler<PlayerScore_Kill>(
        GameEventHandlerWithArgs::Bind<&PlayerPPManager::OnKillEvent>(this));
    GlobalGameEvent::RemoveEventHandler<GameManager_HomeOpenEvent>(
        GameEventHandler::Bind<&PlayerPPManager::OnHomeOpen>(this));
    m_subscribed = false;
}

void PlayerPPManager::OnKillEvent(const GameEventArgs& args) {
    const auto* message = dynamic_cast<const PlayerScore_Kill*>(args.message);
    if (message == nullptr) return;
    std::vector<std::int32_t> helpers;
    if (message->helper)
        for (const Actor* actor : *message->helper)
            if (actor != nullptr) helpers.push_back(actor->PlayerId);
    // Find rejects the -1 of a missing actor: without a killer the kill payment is left out but
    // the team shares still go out, and without a victim nothing is paid.
    PayKill(message->killer != nullptr ? message->killer->PlayerId : -1,
            message->victim != nullptr ? message->victim->PlayerId : -1, helpers);
}

void PlayerPPManager::PayKill(std::int32_t killerId, std::int32_t victimId,
                              const std::vector<std::int32_t>& helperIds) {
    // Every payment is announced, and a listener may destroy the manager: stop at once then.
    const engine::Ref<PlayerPPManager> self(this);
    // The order matters: the killer is paid from the full bounty, then the victim's bonus is cut,
    // then the rest of the opposing team is paid from what remains.
    PlayerPPData* victim = Find(victimId);
    if (victim == nullptr) return;
    if (PlayerPPData* killer = Find(killerId)) {
        const std::int32_t p = modemath::BountyShare(victim->bounty(), killRatio);
        AddPP(*killer, p, true);
        if (!self) return;
        // Looked up anew because the payment above ran listeners, which can replace the vector's
        // storage.
        AddBonusBounty(*Find(killerId), killAddBounty);
        if (!self) return;
        auto* message = GameEvent::Create<PPManager_KillAssitPP>();
        message->playerId = killerId;
        message->victimID = victimId;
        message->addPP = p;
        message->isKill = true;
        GlobalGameEvent::SendMessage(message);
        if (!self) return;
        victim = Find(victimId);  // the records may have moved
        if (victim == nullptr) return;
    }
    victim->bonusBounty = modemath::CutBounty(victim->bonusBounty, reduceBountyScale, minBounty);
    auto* reset = GameEvent::Create<PPManager_ResetBounty>();
    reset->playerId = victimId;
    GlobalGameEvent::SendMessage(reset);
    if (!self) return;

    // The paying team in player index order, which is the match manager's team order.
    const LogicUnitTeam payingTeam =
        victim->team == LogicUnitTeam::Team1 ? LogicUnitTeam::Team2 : LogicUnitTeam::Team1;
    // Ids are collected rather than pointers, because the payments below run listeners that can
    // move the records.
    std::vector<std::int32_t> paying;
    for (const PlayerPPData& r : playerPPData)
        if (r.team == payingTeam) paying.push_back(r.playerId);
    // With teamAddRatio 0.5 and five paying players, a killer among them leaves 0.5 / 4 = 0.125 of
    // the bounty for each non-helper; with no killer it is 0.5 / 5 = 0.1. Helpers count in the
    // divisor although they take assitRatio instead.
    const auto c = static_cast<std::int32_t>(paying.size());
    const std::int32_t k = killerId != -1 ? 1 : 0;
    // A team whose only player is the killer has nobody left to share with (c - k = 0).
    const float teamShare = c - k > 0 ? teamAddRatio / static_cast<float>(c - k) : 0.0f;
    // Read once, after the cut, so the teammates are paid from the same amount even if a listener
    // changes the bounty midway.
    const std::int32_t bounty = victim->bounty();
    for (const std::int32_t h : paying) {
        if (h == killerId) continue;
        if (!self) return;
        PlayerPPData* record = Find(h);
        if (record == nullptr) continue;
        // A helper gets the assist ratio in place of the team share, not on top of it. Helpers
        // outside the paying team never reach this point.
        const bool helper = std::find(helperIds.begin(), helperIds.end(), h) != helperIds.end();
        const std::int32_t a = modemath::BountyShare(bounty, helper ? assitRatio : teamShare);
        AddPP(*record, a, true);
        if (!self) return;
        if (helper) AddBonusBounty(*Find(h), assitAddBounty);
        if (!self) return;
        auto* message = GameEvent::Create<PPManager_KillAssitPP>();
        message->playerId = h;
        message->victimID = victimId;
        message->addPP = a;
        message->isKill = false;
        GlobalGameEvent::SendMessage(message);
    }
}

// With the defaults, a team holding two points gets 15 + 2 * 5 = 25 per player and a team holding
// none gets 15. The points are counted before the first payment, so one changing hands during the
// payments has no effect.
void PlayerPPManager::PayTimeBased() {
    std::int32_t team1Points = 0;
    std::int32_t team2Points = 0;
    GameVT* table = GameVT::instance();
    for (const engine::Ref<engine::Object>* slot :
         {&table->controlPoint0, &table->controlPoint1, &table->controlPoint2, &table->controlPoint3,
          &table->controlPoint4}) {
        // An empty slot or an object of another type casts to null and is skipped.
        const auto* point = dynamic_cast<const ControlPoint*>(slot->get());
        if (point == nullptr) continue;
        if (point->controlTeam == LogicUnitTeam::Team1) ++team1Points;
        if (point->controlTeam == LogicUnitTeam::Team2) ++team2Points;
    }
    const engine::Ref<PlayerPPManager> self(this);
    // The manager is tested before the size is read, since the previous payment may have destroyed
    // it. An index stays usable if a listener rebuilt the vector, where an iterator would not.
    for (std::size_t i = 0; self && i < playerPPData.size(); ++i) {
        PlayerPPData& record = playerPPData[i];
        if (record.team == LogicUnitTeam::Team1)
            AddPP(record, timeBasedPPCount + team1Points * timeBasedPPPerPoint, false);
        else if (record.team == LogicUnitTeam::Team2)
            AddPP(record, timeBasedPPCount + team2Points * timeBasedPPPerPoint, false);
    }
}

void PlayerPPManager::OnHomeOpen() {
    if (m_timer) return;  // the timer starts once
    m_timer = StartLogicCoroutine(TimeBasedRoutine());
}

LogicRoutine PlayerPPManager::TimeBasedRoutine() {
    WaitForLogicTime wait(timeBasedPPInterval);
    for (;;) {
        // Set again on each round because the same wait object is yielded repeatedly; a changed
        // timeBasedPPInterval is picked up here. The first payment comes one full interval after
        // the homes open.
        wait.Set(timeBasedPPInterval);
        co_yield wait;
        PayTimeBased();
    }
}

void PlayerPPManager::VisitFields(engine::FieldVisitor& v) {
    SingletonLogicBehaviour<PlayerPPManager>::VisitFields(v);
    v.Field("startBaseValue", startBaseValue);
    v.Field("bountyBaseValue", bountyBaseValue);
    v.Field("killAddBounty", killAddBounty);
    v.Field("assitAddBounty", assitAddBounty);
    v.Field("topBounty", topBounty);
    v.Field("minBounty", minBounty);
    v.Field("addBaseBountyScale", addBaseBountyScale);
    v.Field("reduceBountyScale", reduceBountyScale);
    v.Field("timeBasedPPCount", timeBasedPPCount);
    v.Field("timeBasedPPInterval", timeBasedPPInterval);
    v.Field("timeBasedPPPerPoint", timeBasedPPPerPoint);
    v.Field("killRatio", killRatio);
    v.Field("assitRatio", assitRatio);
    v.Field("teamAddRatio", teamAddRatio);
}

void PlayerPPManager::VisitSimulatedState(engine::FieldVisitor& v) {
    v.Field("playerPPData", playerPPData);
    // The coroutine itself is not visited; this local flag just reports whether it is still
    // running.
    bool timerRunning = m_timer != nullptr && !m_timer->finished();
    v.Field("timerRunning", timerRunning);
}
