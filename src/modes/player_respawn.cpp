/*
 * Places heroes at game start and brings them back after death. At the start a SpawnPlayer finds
 * its player's hero, sets it up and registers with PlayerRespawnManager; when that hero
 * disappears, it announces the wait and starts a countdown that ends in SpawnAt. A RespawnItem
 * cuts the wait short: the manager maps the player id to its spawner, whose ImmediateRespawn
 * revives the hero on the spot. TeamHomeController works apart from this and opens its home's
 * collider to one team when the homes open.
 */
#include "modes/player_respawn.h"

#include <vector>

#include "core/game_logger.h"
#include "core/global_game_event.h"
#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "engine/format.h"
#include "engine/guard.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/type_registry.h"
#include "match/game_manager.h"
#include "match/game_manager_events.h"
#include "modes/mode_math.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "physics/ground_height.h"
#include "units/actor.h"
#include "units/talent.h"

FRAY_REGISTER_TYPE(SpawnPlayer, "SpawnPlayer", "Modes/SpawnPlayer");
FRAY_REGISTER_TYPE(PlayerRespawnManager, "PlayerRespawnManager", "Modes/PlayerRespawnManager");
FRAY_REGISTER_TYPE(TeamHomeController, "TeamHomeController", "Modes/TeamHomeController");
FRAY_REGISTER_TYPE(RespawnItem, "RespawnItem", "Modes/RespawnItem");

namespace {
// Category bits of the two teams' actors.
constexpr std::int32_t kTeam1ActorBit = 0x10000;
constexpr std::int32_t kTeam2ActorBit = 0x1000000;
}  // namespace

// ---- SpawnPlayer ----

void SpawnPlayer::LogicAwake() {
    GlobalGameEvent::AddEventHandler<GameManager_GameStartEvent>(
        GameEventHandler::Bind<&SpawnPlayer::OnGameStartEvent>(this));
    // This event is global and can come from other actors, so the handler compares the sender with
    // this spawner's hero.
    GlobalGameEvent::AddEventHandler<Actor_Disappear>(
        GameEventHandlerWithArgs::Bind<&SpawnPlayer::OnDisappearEvent>(this));
    m_subscribed = true;
}

void SpawnPlayer::OnLogicDestroy() {
    if (!m_subscribed) return;
    GlobalGameEvent::RemoveEventHandler<GameManager_GameStartEvent>(
        GameEventHandler::Bind<&SpawnPlayer::OnGameStartEvent>(this));
    GlobalGameEvent::RemoveEventHandler<Actor_Disappear>(
        GameEventHandlerWithArgs::Bind<&SpawnPlayer::OnDisappearEvent>(this));
    m_subscribed = false;
}

void SpawnPlayer::OnGameStartEvent() {
    OnGameStart();
}

void SpawnPlayer::OnGameStart() {
    playerId = GameManager::GetPlayerId(team, playerIndex);
    PlayerInfo* info = playerId >= 0 ? GameManager::GetPlayerInfo(playerId) : nullptr;
    Actor* hero = playerId >= 0 ? GameManager::GetPlayerPrefab(playerId) : nullptr;
    if (info != nullptr && hero != nullptr) {
        // Pose, identity, team and talents are written before the hero is activated and woken
        // below, so start-up code run by those two calls finds them set. The AI switch follows the
        // wake-up.
        playerActor = hero;
        if (LogicTransform* pose = hero->logicTransform.get()) {
            if (const LogicTransform* own = logicTransform.get()) {
                pose->set_position(own->position());
                pose->set_euler(own->euler());
            }
        }
        hero->PlayerId = info->id;
        hero->PlayerName = info->playerName;
        hero->skinIndex = info->playerData.actorSkinIndex;
        hero->set_team(team);
        for (std::int32_t talent :
             {info->playerData.talent0ID, info->playerData.talent1ID, info->playerData.talent2ID,
              info->playerData.talent3ID, info->playerData.talent4ID})
            ApplyTalent(talent, *hero);
        hero->node().SetActive(true);
        LogicBehaviour::LogicWakeup(hero);
        if (ActorAIController* ai = hero->AIController.get()) ai->active = info->aiEnabled;
    }
    // Registered even when the hero or its info was missing, so a lookup by id still finds this
    // spawner.
    if (playerId != -1) PlayerRespawnManager::RegisterPlayerSpawner(playerId, this);
}

void SpawnPlayer::ApplyTalent(std::int32_t talentId, Actor& hero) {
    // Ids of 0 or less are skipped silently, unlike an unknown positive id, which is logged as an
    // error.
    if (talentId <= 0) return;
    BaseTalent* talent = TalentIndex::GetTalent(talentId);
    if (talent == nullptr) {
        engine::Debug::LogError(engine::Format("Can't find talent {0}", talentId));
        return;
    }
    engine::Debug::Log(engine::Format("Apply Talent {0} to Player {1}", talentId, hero.PlayerName));
    // A failing talent is logged and the next one still applies; the talent asset is held for the
    // call, in case its task reloads the catalogue.
    const engine::Ref<BaseTalent> held(talent);
    engine::GuardedCall(
        "Apply Talent", [&] { talent->Apply(&hero); },
        [&](const std::exception& e) {
            engine::Debug::LogError(
                engine::Format("Apply Talent Error {0}_{1}: \n{2}", held ? held->talentId : talentId,
                               held ? held->showName : std::string(), engine::ExceptionText(e)));
        });
}

void SpawnPlayer::OnDisappearEvent(const GameEventArgs& args) {
    // The actor that disappeared is the one whose dispatcher sent the event.
    const LogicUnit* sender = LogicUnit::SenderOf(args.dispatcher);
    if (sender == nullptr || sender != playerActor.get()) return;
    OnHeroDisappear();
}

void SpawnPlayer::OnHeroDisappear() {
    Actor* hero = playerActor.get();
    if (hero == nullptr) return;
    // The wait is fixed at the moment of death; the countdown uses this stored value even if the
    // manager would answer differently later.
    respawnTime = PlayerRespawnManager::GetRespawnTime();
    auto* message = GameEvent::Create<SpawnPlayer_Respawn>();
    message->playerId = playerId;
    message->actor = hero;
    // Listeners get an absolute logic time: a death at 100 with a wait of 8 sends 108.
    message->timeToRespawn = LogicTime::logicTime() + respawnTime;
    const engine::Ref<SpawnPlayer> self(this);
    GlobalGameEvent::SendMessage(message);
    if (!self) return;  // a listener destroyed the spawner
    // A countdown still running is stopped first, otherwise two of them would each call Born.
    if (m_spawnCoroutine) StopLogicCoroutine(m_spawnCoroutine);
    m_spawnCoroutine = StartLogicCoroutine(Countdown());
}

LogicRoutine SpawnPlayer::Countdown() {
    // The wait ran its full length: the hero returns at the spawner's position and heading, or at
    // the origin when the spawner has no transform. The handle is cleared at the end so that it no
    // longer refers to a finished countdown.
    WaitForLogicTime wait(respawnTime);
    co_yield wait;
    if (Actor* hero = playerActor.get()) {
        const LogicTransform* own = logicTransform.get();
        SpawnAt(*hero, own != nullptr ? own->position() : engine::Vector3{0.0f, 0.0f, 0.0f},
                own != nullptr ? own->euler().y : 0.0f);
    }
    m_spawnCoroutine.reset();
}

void SpawnPlayer::ImmediateRespawn() {
    if (!counting()) {
        engine::Debug::LogError("Not In Respawn");
        return;
    }
    // Stopped before the hero is revived, so the pending countdown cannot spawn it a second time.
    StopLogicCoroutine(m_spawnCoroutine);
    m_spawnCoroutine.reset();
    // A copy of the reference, because the member goes away with the spawner if a listener
    // destroys it, and the hero is still needed after the event.
    const engine::Ref<Actor> heroRef = playerActor;
    if (heroRef.get() == nullptr) return;
    auto* message = GameEvent::Create<SpawnPlayer_Interrupt>();
    message->playerId = playerId;
    message->actor = heroRef.get();
    GlobalGameEvent::SendMessage(message);
    // Nothing of the spawner after the event: a listener may have destroyed it (or the hero).
    Actor* hero = heroRef.get();
    if (hero == nullptr) return;
    // The hero returns where it is, not at the spawner. The physics body is asked first, as in
    // SpawnAt; without one the transform supplies the pose.
    engine::Vector3 position{0.0f, 0.0f, 0.0f};
    float heading = 0.0f;
    if (const ::GPBody* body = hero->GPBody.get()) {
        position = body->position();
        heading = body->rotation();
    } else if (const LogicTransform* pose = hero->logicTransform.get()) {
        position = pose->position();
        heading = pose->plainRotation();
    }
    SpawnAt(*hero, GroundHeight::GetGroundPosition(position), heading);
}

// Moves the physics body when there is one, otherwise the transform, and calls Born last so the
// hero comes to life at its new place.
void SpawnPlayer::SpawnAt(Actor& hero, engine::Vector3 position, float heading) {
    if (::GPBody* body = hero.GPBody.get()) {
        body->SetPosition(position, true);
        body->SetRotation(heading, true);
    } else if (LogicTransform* pose = hero.logicTransform.get()) {
        pose->set_position(position);
        pose->set_plainRotation(heading);
    }
    hero.Born();
}

void SpawnPlayer::VisitFields(engine::FieldVisitor& v) {
    LogicBehaviour::VisitFields(v);
    v.Field("team", team);
    v.Field("playerIndex", playerIndex);
}

// ---- PlayerRespawnManager ----

float PlayerRespawnManager::GetRespawnTime() {
    const PlayerRespawnManager* manager = instance();
    if (manager == nullptr) return DEFAULT_RESPAWN_TIME;
    // Computed from the current logic time on each call, so deaths at different times can get
    // different waits.
    return modemath::RespawnTime(LogicTime::logicTime(), manager->initialRespawnTime,
                                 manager->finalRespawnTime, manager->shiftDuration);
}

void PlayerRespawnManager::RegisterPlayerSpawner(std::int32_t playerId, SpawnPlayer* spawner) {
    PlayerRespawnManager* manager = instance();
    if (manager == nullptr || spawner == nullptr) return;
    auto it = manager->m_playerSpawnIndex.find(playerId);
    // The first living spawner keeps the id: registering it again changes nothing, and a different
    // one is logged and refused. An entry whose spawner was destroyed reads as null and may be
    // replaced.
    if (it != manager->m_playerSpawnIndex.end() && it->second.get() != nullptr) {
        if (it->second.get() == spawner) return;
        engine::Debug::LogError(engine::Format("Duplicated Spawner for player: {0} - {1}, {2}", playerId,
                                               spawner->node().name(), it->second->node().name()));
        return;
    }
    manager->m_playerSpawnIndex[playerId] = spawner;
}

SpawnPlayer* PlayerRespawnManager::GetSpawner(std::int32_t playerId) {
    PlayerRespawnManager* manager = instance();
    if (manager == nullptr) return nullptr;
    const auto it = manager->m_playerSpawnIndex.find(playerId);
    return it != manager->m_playerSpawnIndex.end() ? it->second.get() : nullptr;
}

void PlayerRespawnManager::ImmediateRespawn(std::int32_t playerId) {
    SpawnPlayer* spawner = GetSpawner(playerId);
    if (spawner == nullptr) {
        engine::Debug::LogError(engine::Format("No Spawner For PlayerId {0}", playerId));
        return;
    }
    spawner->ImmediateRespawn();
}

void PlayerRespawnManager::VisitFields(engine::FieldVisitor& v) {
    SingletonLogicBehaviour<PlayerRespawnManager>::VisitFields(v);
    v.Field("initialRespawnTime", initialRespawnTime);
    v.Field("finalRespawnTime", finalRespawnTime);
    v.Field("shiftDuration", shiftDuration);
}

void PlayerRespawnManager::VisitSimulatedState(engine::FieldVisitor& v) {
    // Three parallel lists: the same index in each belongs to the same spawner. Destroyed spawners
    // are left out of all three, so an index is not a player id.
    std::vector<std::int32_t> ids;
    std::vector<float> respawnTimes;
    std::vector<std::int32_t> countingFlags;
    for (const auto& [id, ref] : m_playerSpawnIndex) {
        const SpawnPlayer* spawner = ref.get();
        if (spawner == nullptr) continue;
        ids.push_back(id);
        respawnTimes.push_back(spawner->respawnTime);
        countingFlags.push_back(spawner->counting() ? 1 : 0);
    }
    v.Field("spawnerPlayerIds", ids);
    v.Field("respawnTimes", respawnTimes);
    v.Field("counting", countingFlags);
}

// ---- RespawnItem ----

std::int32_t RespawnItem::cost() const {
    // Computed from the logic time on each call, so a price read earlier can differ from one read
    // later; cd works the same way.
    return modemath::ReviveCost(LogicTime::logicTime(), costInit, costFinal, tweenDuration);
}

float RespawnItem::cd() const {
    return modemath::ReviveCooldown(LogicTime::logicTime(), cdInit, cdFinal, tweenDuration);
}

// Accepts dead heroes alone. Apply does not repeat this test; it relies on the spawner, which logs
// an error when no respawn is pending.
bool RespawnItem::Validate(Actor* hero) {
    return hero != nullptr && !hero->alive;
}

void RespawnItem::Apply(Actor* hero) {
    if (hero == nullptr) return;
    engine::Debug::Log(engine::Format("Apply Respawn To {0}", hero->node().name()));
    PlayerRespawnManager::ImmediateRespawn(hero->PlayerId);
}

void RespawnItem::VisitFields(engine::FieldVisitor& v) {
    BaseActorItem::VisitFields(v);
    v.Field("costInit", costInit);
    v.Field("costFinal", costFinal);
    v.Field("cdInit", cdInit);
    v.Field("cdFinal", cdFinal);
    v.Field("tweenDuration", tweenDuration);
}

// ---- TeamHomeController ----

void TeamHomeController::Awake() {
    // Fetched once; a home without a collider leaves this null, and OpenGate then does nothing.
    m_gpcollider = node().GetComponent<GPCollider>();
}

void TeamHomeController::LogicStart() {
    GlobalGameEvent::AddEventHandler<GameManager_HomeOpenEvent>(
        GameEventHandler::Bind<&TeamHomeController::OpenGate>(this));
    m_subscribed = true;
}

void TeamHomeController::OnLogicDestroy() {
    if (!m_subscribed) return;
    GlobalGameEvent::RemoveEventHandler<GameManager_HomeOpenEvent>(
        GameEventHandler::Bind<&TeamHomeController::OpenGate>(this));
    m_subscribed = false;
}

void TeamHomeController::OpenGate() {
    GPCollider* collider = m_gpcollider.get();
    if (collider == nullptr) return;
    // Clears one bit of the collider's mask and keeps the others, so the gate stops colliding with
    // this home's team alone. For Team1 a mask of 0x1010000 becomes 0x1000000. A repeated call
    // changes nothing, and a team other than Team1 is treated as Team2.
    const std::int32_t bit = team == LogicUnitTeam::Team1 ? kTeam1ActorBit : kTeam2ActorBit;
    collider->SetMaskBits(collider->maskBits() & ~bit);
}

void TeamHomeController::VisitFields(engine::FieldVisitor& v) {
    LogicBehaviour::VisitFields(v);
    v.Field("team", team);
}
