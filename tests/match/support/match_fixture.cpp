/*
 * Gives each test a scene in an engine whose static state has been reset. SetUp resets, switches
 * to a manual clock and makes the scene active; the test then adds nodes and a manager and calls
 * Frame to move time on. TearDown resets again, so that settings from one test do not reach the
 * next.
 */
#include "match/support/match_fixture.h"

#include "core/global_game_event.h"
#include "core/logic_time.h"
#include "engine/player_loop.h"
#include "engine/time.h"
#include "match/battle_hooks.h"
#include "match/debug_note.h"
#include "match/replay_frame_stream.h"
#include "units/actor_info.h"

namespace matchtest {

namespace {

// Statics outlive a scene. A handler left in one of these lists could be called after the objects
// it captured are gone, and a tick count such as the 7 that BattleRun sets would carry over. A new
// static that tests change belongs here too.
void ResetStatics() {
    engine::PlayerLoop::Reset();
    GlobalGameEvent::ClearHandlersAndCache();
    BattleHooks::Clear();
    MTLS::GameManager::unpacedTicksPerFrame = 0;
    MTLS::GameManager::logicThreadFps = 30;
    MTLS::GameManager::onGameManagerAwake.Clear();
    MTLS::GameManager::onGameLoaded.Clear();
    MTLS::GameManager::onFrameReport.Clear();
    GameManager::onPlayerTeamChange.Clear();
    ReplayFrameStream::repFrameList.clear();
    ReplayFrameStream::repCommandList.clear();
    ReplayFrameStream::replaySpeedScale = 1.0f;
    ReplayFrameStream::onReplayFinished.Clear();
    DebugNote::debugNoteEnable = false;
    DebugNote::onAddNoteFunc.Clear();
    DebugNote::ClearDebugNote();
    LogicTime::logicTickRate = 0;
    ActorInfoCatalog::Reset();
}

}  // namespace

void RecordingExecutor::Execute(std::int32_t playerId, const InputCommand& command) {
    // Stored before the callback, so onExecute already finds its own command at the end of the
    // list.
    executed.push_back({LogicTime::logicFrame(), playerId, command});
    if (onExecute) onExecute(playerId, command);
}

void BattleScene::SetUp() {
    ResetStatics();
    engine::Time::UseManualClock(true);
    scene = &engine::SceneManager::CreateScene("Battle");
    // Builders such as the scripted battle put their nodes in the active scene.
    engine::SceneManager::SetActiveScene(*scene);
}

void BattleScene::TearDown() {
    ResetStatics();
}

engine::Node* BattleScene::MakeNode(const std::string& name, engine::Node* parent) {
    return parent != nullptr ? engine::Node::Create(name, parent) : engine::Node::CreateIn(*scene, name);
}

TestGameManager* BattleScene::MakeManager(std::int32_t seed) {
    engine::Node* node = MakeNode("Match");
    // Inactive while the manager is added, so that the seed is in place before activation wakes
    // it.
    node->SetActive(false);
    auto* manager = node->AddComponent<TestGameManager>();
    manager->m_randomSeed = seed;
    node->SetActive(true);
    return manager;
}

void BattleScene::Frame(float seconds) {
    engine::PlayerLoop::RunFrame(seconds);
}

std::vector<ClientData> BattleScene::Clients(int count) {
    std::vector<ClientData> clients;
    for (int i = 0; i < count; ++i) clients.push_back({"Player" + std::to_string(i), std::nullopt});
    return clients;
}

}  // namespace matchtest
