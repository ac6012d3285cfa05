/*
 * Runs a battle's player side: it builds the player list, preloads a hero for each usable entry,
 * keeps the camera on the local player's actor and ends the match. The static functions reach the
 * current manager through gm(), while the local actor and the camera follower live in the GameVT
 * table. Awake or incoming client data must fill playerInfos before LoadPlayers runs, because
 * playerActors and the team lists are derived from it. A player's id is its index in that list.
 * Once m_finishData exists, the logic loop is refused.
 */
#include "match/game_manager.h"

#include <string>
#include <utility>

#include "core/game_event.h"
#include "core/global_game_event.h"
#include "engine/exception.h"
#include "engine/format.h"
#include "engine/guard.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/type_registry.h"
#include "match/battle_hooks.h"
#include "match/debug_note.h"
#include "match/engine_clock.h"
#include "match/game_manager_events.h"
#include "match/net_util.h"
#include "units/actor.h"
#include "units/actor_equip_manager.h"
#include "units/actor_info.h"
#include "units/actor_item_manager.h"
#include "variables/cast_cache.h"
#include "variables/game_vt.h"

FRAY_REGISTER_TYPE(GameManager, "GameManager", "Match/GameManager");

namespace {

bool ValidPlayer(const GameManager& manager, std::int32_t id) {
    return id >= 0 && static_cast<std::size_t>(id) < manager.playerInfos.size();
}

}  // namespace

GameManager* GameManager::gm() {
    // The singleton is held as the driver's base type, so a driver of another type gives nullptr
    // here just as a missing one does.
    return variables::CachedDynamicCast<GameManager>(MTLS::GameManager::instance());
}

LogicUnitTeam GameManager::playerTeam() {
    const GameManager* manager = gm();
    return manager != nullptr ? manager->m_playerTeam : LogicUnitTeam::Neutral;
}

void GameManager::set_playerTeam(LogicUnitTeam value) {
    if (GameManager* manager = gm()) manager->SetPlayerTeam(value);
}

void GameManager::SetPlayerTeam(LogicUnitTeam value) {
    // Stored before the event is raised, so listeners that ask playerTeam() get the new value. The
    // event is raised even when the team stays the same.
    m_playerTeam = value;
    onPlayerTeamChange.Raise();
}

const GameFinishData* GameManager::finishData() {
    const GameManager* manager = gm();
    return manager != nullptr ? manager->m_finishData.get() : nullptr;
}

std::int32_t GameManager::playerCount() {
    const GameManager* manager = gm();
    return manager != nullptr ? static_cast<std::int32_t>(manager->playerInfos.size()) : 0;
}

bool GameManager::disableControl() {
    const GameManager* manager = gm();
    return manager != nullptr && manager->m_disableControl;
}

void GameManager::set_disableControl(bool value) {
    if (GameManager* manager = gm()) manager->m_disableControl = value;
}

Actor* GameManager::myPlayer() {
    return GameVT::instance()->myPlayer;
}

void GameManager::set_myPlayer(Actor* value) {
    GameVT::instance()->myPlayer = value;
}

FollowTarget* GameManager::cameraFollow() {
    return GameVT::instance()->cameraFollow;
}

void GameManager::set_cameraFollow(FollowTarget* value) {
    GameVT::instance()->cameraFollow = value;
}

std::int32_t GameManager::GetPlayerId(LogicUnitTeam team, std::int32_t index) {
    const GameManager* manager = gm();
    if (manager == nullptr || team == LogicUnitTeam::Neutral) return -1;
    const std::vector<std::int32_t>& list =
        team == LogicUnitTeam::Team1 ? manager->m_team1PlayerId : manager->m_team2PlayerId;
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return -1;
    return list[static_cast<std::size_t>(index)];
}

PlayerInfo* GameManager::GetPlayerInfo(std::int32_t id) {
    GameManager* manager = gm();
    if (manager == nullptr || !ValidPlayer(*manager, id)) return nullptr;
    // Points into the vector itself. SetClientDataInternal reassigns that vector, so the pointer
    // must not be kept across it.
    return &manager->playerInfos[static_cast<std::size_t>(id)];
}

Actor* GameManager::GetPlayerPrefab(std::int32_t id) {
    GameManager* manager = gm();
    if (manager == nullptr || !ValidPlayer(*manager, id)) return nullptr;
    // playerActors gets its size only in LoadPlayers, so a valid player id can still lie beyond
    // its end before the heroes are loaded.
    if (static_cast<std::size_t>(id) >= manager->playerActors.size()) return nullptr;
    return manager->playerActors[static_cast<std::size_t>(id)].get();
}

Actor* GameManager::GetPlayerActor(std::int32_t id) {
    const GameManager* manager = gm();
    return manager != nullptr ? manager->PlayerActor(id) : nullptr;
}

void GameManager::ActivatePlayerAI(std::int32_t playerId) {
    PlayerInfo* player = GetPlayerInfo(playerId);
    // The flag belongs to the player entry and is set even when no actor is registered yet; the
    // controller below is switched only if the actor has one.
    if (player != nullptr) player->aiEnabled = true;
    engine::Debug::Log(engine::Format("Activate Ai For {0} - {1}", playerId,
                                      player != nullptr ? player->actorName : std::string()));
    Actor* actor = GetPlayerActor(playerId);
    ActorAIController* controller = actor != nullptr ? actor->AIController.get() : nullptr;
    if (controller == nullptr) return;
    controller->active = true;
    controller->OnActiveAI();
}

void GameManager::DeactivatePlayerAI(std::int32_t playerId) {
    PlayerInfo* player = GetPlayerInfo(playerId);
    if (player != nullptr) player->aiEnabled = false;
    engine::Debug::Log(engine::Format("Deactivate Ai For {0} - {1}", playerId,
                                      player != nullptr ? player->actorName : std::string()));
    Actor* actor = GetPlayerActor(playerId);
    ActorAIController* controller = actor != nullptr ? actor->AIController.get() : nullptr;
    if (controller == nullptr) return;
    controller->active = false;
    controller->OnDisactiveAI();
}

// Answers from the actor's controller, not from aiEnabled, so a player flagged as a bot but
// without a registered actor counts as inactive.
bool GameManager::IsPlayerAIActive(std::int32_t playerId) {
    const Actor* actor = GetPlayerActor(playerId);
    const ActorAIController* controller = actor != nullptr ? actor->AIController.get() : nullptr;
    return controller != nullptr && controller->active;
}

void GameManager::HomeOpen() {
    GlobalGameEvent::SendMessage<GameManager_HomeOpenEvent>();
}

void GameManager::SetFocusActor(Actor* actor) {
    GameManager* manager = gm();
    if (actor == nullptr) return;
    FollowTarget* follower = cameraFollow();
    if (follower == nullptr) {
        engine::Debug::LogError("Camera Follow Is Null");
    } else {
        // The first focus that finds a camera follower passes snap as true. A focus without a
        // follower leaves m_initCamera set, so the snap is kept for the next one.
        const bool snap = manager != nullptr && manager->m_initCamera;
        if (BattleHooks::followActor)
            engine::GuardedCall("BattleHooks.followActor",
                                [&] { BattleHooks::followActor(*follower, *actor, snap); });
        if (snap) manager->m_initCamera = false;
    }
    // Reached without a camera follower too, so the local actor is recorded and announced even
    // when the camera can't move.
    set_myPlayer(actor);
    const std::int32_t player = manager != nullptr ? manager->m_playerId : 0;
    const PlayerInfo* info = GetPlayerInfo(player);
    auto* message = GameEvent::Create<GameManager_PlayerActorRegisteredMessage>();
    message->actor = actor;
    message->playerId = player;
    message->actorId = info != nullptr ? info->playerData.actorId : 0;
    GlobalGameEvent::SendMessage(message);
}

void GameManager::SetGameFinish(LogicUnitTeam winnerTeam) {
    GameManager* manager = gm();
    // The first winner stands: later calls return here and send no second message.
    if (manager == nullptr || manager->m_finishData) return;
    // Created before the message goes out, so finishData() already answers for listeners, and one
    // that calls SetGameFinish again returns at the check above. The message carries a plain
    // pointer; the manager keeps ownership.
    manager->m_finishData = std::make_unique<GameFinishData>();
    manager->m_finishData->winner = winnerTeam;
    engine::Debug::Log("Send Game Finish Message");
    auto* message = GameEvent::Create<GameManager_GameFinishedEvent>();
    message->finishData = manager->m_finishData.get();
    GlobalGameEvent::SendMessage(message);
}

void GameManager::GameFinishTransitScene() {
    // Stays false when no hook is installed or the hook fails before answering, and the finish
    // scene is then loaded as usual.
    bool restarted = false;
    if (BattleHooks::reconnect)
        engine::GuardedCall("BattleHooks.reconnect", [&] { restarted = BattleHooks::reconnect(); });
    if (restarted) return;
    if (BattleHooks::clearAndLoadScene) {
        BattleHooks::clearAndLoadScene(finishScene);
    } else {
        engine::SceneManager::LoadScene(finishScene);
    }
}

bool GameManager::LogicLoopControl() {
    if (m_finishData) return false;
    return MTLS::GameManager::LogicLoopControl();
}

void GameManager::Awake() {
    DebugNote::debugNoteEnable = true;
    gameData.gameId = EngineClock::LocalDateStamp();
    // The base Awake may destroy this manager. The reference shows that afterwards, before any
    // member is touched; Update guards its base call the same way.
    const engine::Ref<GameManager> self(this);
    MTLS::GameManager::Awake();  // a replay installs its players and seed here
    if (!self) return;
    for (const std::string& scene : addtiveScenes)
        engine::SceneManager::LoadScene(scene, engine::LoadSceneMode::Additive);
    // Overwrites authored ids with the list index, because GetPlayerInfo and the team lists use
    // the id as an index. This must follow the base Awake, which can replace the list.
    for (std::size_t i = 0; i < playerInfos.size(); ++i) playerInfos[i].id = static_cast<std::int32_t>(i);
    if (ValidPlayer(*this, m_playerId)) SetPlayerTeam(playerInfos[static_cast<std::size_t>(m_playerId)].team);
    engine::Debug::Log("Load Additive Scenes");
}

void GameManager::Start() {
    gameData.levelName = engine::SceneManager::GetActiveScene().name();
}

void GameManager::Update() {
    const engine::Ref<GameManager> self(this);
    MTLS::GameManager::Update();
    if (!self) return;
    // Refocuses only when m_playerId changes. m_lastPlayerId starts at -1, so player 0 counts as a
    // change on the first update.
    if (m_playerId != m_lastPlayerId) SetFocusActor(GetPlayerActor(m_playerId));
    m_lastPlayerId = m_playerId;
}

void GameManager::OnDestroy() {
    if (!m_disableControl) engine::Debug::Log("Dump Log");
    GameVT::Clear();
    if (BattleHooks::clearEngineObjectPools)
        engine::GuardedCall("BattleHooks.clearEngineObjectPools",
                            [] { BattleHooks::clearEngineObjectPools(); });
    MTLS::GameManager::OnDestroy();
}

void GameManager::VisitFields(engine::FieldVisitor& v) {
    MTLS::GameManager::VisitFields(v);
    v.Field("playerInfos", playerInfos);
    v.Field("addtiveScenes", addtiveScenes);
    v.Field("finishScene", finishScene);
}

void GameManager::SetClientDataInternal(const std::vector<ClientData>& clientData) {
    engine::Debug::Log("Setting Client Data");
    const std::size_t count = clientData.size();
    playerInfos.assign(count, PlayerInfo{});
    for (std::size_t i = 0; i < count; ++i) {
        PlayerInfo& player = playerInfos[i];
        player.id = static_cast<std::int32_t>(i);
        player.playerName = clientData[i].clientName;
        // The first half is Team1, and an odd player out goes to Team2: with 5 players, 5 / 2 is
        // 2, so 0 and 1 are Team1 and 2 to 4 are Team2. A single player needs its own case, since
        // 1 / 2 is 0 and would give Team2.
        player.team = count == 1 || i < count / 2 ? LogicUnitTeam::Team1 : LogicUnitTeam::Team2;
        const bool decoded = engine::GuardedCall("SetClientData", [&] {
            const std::vector<std::uint8_t>* bytes =
                clientData[i].clientData ? &*clientData[i].clientData : nullptr;
            player.playerData = NetUtil::ToObj<PlayerData>(bytes, 0);
        });
        // Unreadable data costs the player only its settings. The entry stays with default data,
        // so the ids of the players after it don't shift.
        if (!decoded) {
            player.playerData = PlayerData{};
            engine::Debug::LogError("Read Client Data Error");
        }
    }
    // The teams were just dealt anew, so the local player's team is derived again. An m_playerId
    // outside the list leaves the previous team in place.
    if (ValidPlayer(*this, m_playerId)) SetPlayerTeam(playerInfos[static_cast<std::size_t>(m_playerId)].team);
}

engine::Coroutine GameManager::LoadGameInternal() {
    // Nothing is awaited, so all heroes are loaded in a single step of the coroutine.
    LoadPlayers();
    co_return;
}

void GameManager::LoadPlayers() {
    TalentIndex::Load();
    ActorEquipIndex::Load();
    // Sized for the whole list up front, so a player whose hero can't be loaded keeps an empty
    // reference at its own index.
    playerActors.assign(playerInfos.size(), engine::Ref<Actor>());
    for (std::size_t i = 0; i < playerInfos.size(); ++i) {
        PlayerInfo& player = playerInfos[i];
        const ActorInfoSO* info = ActorInfoCatalog::GetActorInfo(player.playerData.actorId);
        if (info == nullptr) {
            engine::Debug::LogError(engine::Format("Actor Index {0} Invalid", player.playerData.actorId));
            // Skips the rest of the loop body, so this player gets no hero, no actorName and no
            // team list entry. A missing prefab further down still reaches AddToTeamList.
            continue;
        }
        const std::string path =
            ActorInfoCatalog::GetLogicPrefabPath(info->actorName, player.playerData.actorSkinIndex);
        // Stays null after a refused path or a failed load, and both then end in the "Prefab Not
        // Found" branch.
        engine::Node* prefab = nullptr;
        std::string problem;
        if (engine::IsSafeResourcePath(path, &problem)) {
            engine::GuardedCall("LoadActor", [&] { prefab = engine::Resources::Load<engine::Node>(path); });
        } else {
            engine::Debug::LogError(engine::Format("Hero path {0} refused: {1}", path, problem));
        }
        Actor* actorTemplate = prefab != nullptr ? prefab->GetComponent<Actor>() : nullptr;
        if (actorTemplate != nullptr) {
            // The skin is set on the template before copying so that the copy carries it. It goes
            // back to 0 afterwards, so the loaded template doesn't keep this player's skin.
            actorTemplate->skinIndex = player.playerData.actorSkinIndex;
            Actor* copy = engine::Object::Instantiate(*actorTemplate);
            if (copy != nullptr) {
                copy->node().SetActive(false);
                playerActors[i] = copy;
            }
            actorTemplate->skinIndex = 0;
            player.actorName = actorTemplate->ActorName();
        } else {
            engine::Debug::Log("Prefab Not Found " + path);
        }
        AddToTeamList(player);
    }
}

// Ids are appended in player order. With four players, Team1 holds 0 and 1 and Team2 holds 2 and
// 3, so GetPlayerId(Team2, 1) gives 3. A Neutral player enters neither list.
void GameManager::AddToTeamList(const PlayerInfo& player) {
    if (player.team == LogicUnitTeam::Team1) m_team1PlayerId.push_back(player.id);
    if (player.team == LogicUnitTeam::Team2) m_team2PlayerId.push_back(player.id);
}

void GameManager::OnGameStart() {
    // The colour hook runs first and under a guard, so the start event follows the colour update
    // and is still sent if the hook fails.
    if (BattleHooks::updateTeamColours)
        engine::GuardedCall("BattleHooks.updateTeamColours", [] { BattleHooks::updateTeamColours(); });
    GlobalGameEvent::SendMessage<GameManager_GameStartEvent>();
}
