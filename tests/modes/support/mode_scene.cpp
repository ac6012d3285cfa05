/*
 * Supplies the scene, match and heroes on which the mode tests run, and drives the real player
 * loop one logic tick at a time. Hero actions are not applied directly: Command, Enter and Leave
 * put an InputCommand into LocalFrameStream, and ModeHero::OnApplyCommand carries it out in a
 * later tick. Much of the state is static, so it is reset both before and after each test. The
 * manager, the heroes and the stream must exist before Tick can advance the logic frame.
 */
#include "modes/support/mode_scene.h"

#include <filesystem>

#include "core/global_game_event.h"
#include "core/logic_time.h"
#include "engine/player_loop.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "match/battle_hooks.h"
#include "match/command_executor.h"
#include "match/debug_note.h"
#include "match/local_frame_stream.h"
#include "match/match_driver.h"
#include "modes/mode_hooks.h"
#include "modes/point_presence.h"
#include "modes/res_load_game_mode.h"
#include "units/actor_info.h"
#include "variables/game_vt.h"

namespace modestest {

namespace {

// Handlers, hooks and settings live in statics and would otherwise leak into the next test, along
// with lambdas that capture a fixture that no longer exists. A new static used by the modes needs
// its reset here.
void ResetStatics() {
    engine::PlayerLoop::Reset();
    GlobalGameEvent::ClearHandlersAndCache();
    BattleHooks::Clear();
    ModeHooks::Clear();
    MTLS::GameManager::unpacedTicksPerFrame = 0;
    MTLS::GameManager::logicThreadFps = 30;
    MTLS::GameManager::onGameManagerAwake.Clear();
    MTLS::GameManager::onGameLoaded.Clear();
    MTLS::GameManager::onFrameReport.Clear();
    GameManager::onPlayerTeamChange.Clear();
    DebugNote::debugNoteEnable = false;
    DebugNote::onAddNoteFunc.Clear();
    LogicTime::logicTickRate = 0;
    ActorInfoCatalog::Reset();
    // The list holds raw pointers to presences inside the scene's points, which do not outlive the
    // test.
    ModeHero::places.clear();
    ResLoadGameMode::RES_BUCKET_SIZE = 50.1f;
    GameVT::Clear();
}

}  // namespace

// Skill presses hit a player and Attack presses and releases move this hero between places. The
// skill index carries two meanings: 2 hits player 2, and 12 hits and kills player 12 - 10 = 2.
void ModeHero::OnApplyCommand(const InputCommand& command) {
    if (command.btn == InputCommand::ButtonType::Skill && command.cmd == InputCommand::CommandType::Press) {
        const bool kill = command.index >= 10;
        Actor* victim = GameManager::GetPlayerActor(kill ? command.index - 10 : command.index);
        if (victim == nullptr) return;
        victim->LastDamageSender = this;
        // Handling the damage message may destroy the victim, so this reference is tested again
        // before the death message is sent.
        const engine::Ref<Actor> alive(victim);
        auto* damage = GameEvent::Create<Actor_ReceiveDamage>();
        damage->sender = this;
        damage->damageReceive = 100;
        damage->damageScale = 1.0f;
        damage->kill = kill;
        victim->dispatcher().SendMessage(damage);
        if (kill && alive) {
            auto* dead = GameEvent::Create<Actor_Dead>();
            dead->actor = victim;
            victim->dispatcher().SendMessage(dead);
        }
        return;
    }
    if (command.btn != InputCommand::ButtonType::Attack) return;
    if (command.cmd == InputCommand::CommandType::Press) {
        const std::int32_t index = command.index;
        // A hero stands on at most one place: a press while already on one is ignored, as is an
        // index outside the list.
        if (place >= 0 || index < 0 || index >= static_cast<std::int32_t>(places.size())) return;
        place = index;
        places[static_cast<std::size_t>(index)]->Enter(this);
    } else if (command.cmd == InputCommand::CommandType::Release && place >= 0) {
        places[static_cast<std::size_t>(place)]->Exit(this);
        place = -1;
    }
}

// Adds the current place to the state the base class reports, since it decides what a later press
// or release does.
void ModeHero::VisitSimulatedState(engine::FieldVisitor& v) {
    Actor::VisitSimulatedState(v);
    v.Field("place", place);
}

void ModeScene::SetUp() {
    ResetStatics();
    heroes.clear();
    manager = nullptr;
    // The clock is driven by the tests, so results do not depend on how fast the machine runs.
    engine::Time::UseManualClock(true);
    scene = &engine::SceneManager::CreateScene("Battle");
    engine::SceneManager::SetActiveScene(*scene);
}

void ModeScene::TearDown() {
    ResetStatics();
    engine::Resources::SetRoot({});
}

engine::Node* ModeScene::LoadPiece(const std::string& path) {
    engine::Resources::SetRoot(std::filesystem::path(FRAY_SOURCE_DIR) / "tests/modes/fixtures");
    engine::Node* piece = engine::Resources::Load<engine::Node>(path);
    // A non-fatal check, because gtest's ASSERT macros cannot be used in a function that returns a
    // value; callers have to handle the null result.
    EXPECT_NE(piece, nullptr) << path;
    // A copy is returned, so changes made by a test do not touch the loaded asset.
    return piece != nullptr ? engine::Object::Instantiate(*piece) : nullptr;
}

engine::Node* ModeScene::MakeNode(const std::string& name, engine::Node* parent) {
    return parent != nullptr ? engine::Node::Create(name, parent) : engine::Node::CreateIn(*scene, name);
}

void ModeScene::MakeManagerAndClients(std::int32_t players) {
    engine::Node* node = MakeNode("Match");
    // The node stays inactive until the seed is set, so that activation already finds it; the
    // fixed seed keeps runs repeatable.
    node->SetActive(false);
    manager = node->AddComponent<ModeGameManager>();
    manager->m_randomSeed = 777;
    node->SetActive(true);
    std::vector<ClientData> clients;
    for (std::int32_t i = 0; i < players; ++i)
        clients.push_back({"Player" + std::to_string(i), std::nullopt});
    GameManager::SetClientData(clients);
}

void ModeScene::AddHero(ModeHero* h, std::int32_t id, std::int32_t players) {
    h->logicTransform = h->node().GetComponent<LogicTransform>();
    h->PlayerId = id;
    h->m_hp = h->m_maxHp = 1000;
    // The lower half of the ids is Team1, and an odd count gives it the extra player: with 4
    // players ids 0 and 1, with 5 players ids 0 to 2.
    h->set_team(id < (players + 1) / 2 ? LogicUnitTeam::Team1 : LogicUnitTeam::Team2);
    heroes.push_back(h);
}

void ModeScene::MakeStreamAndExecutor() {
    MakeNode("Executor")->AddComponent<CommandExecutor>();
    MakeNode("Stream")->AddComponent<LocalFrameStream>();
    // One logic tick per rendered frame lets Tick stop after exactly the tick it waited for.
    MTLS::GameManager::unpacedTicksPerFrame = 1;
}

// Renders frames until the logic frame changes, at most 10 for each tick, and returns false when
// it does not move, as when the match has stopped.
bool ModeScene::Tick(std::int32_t ticks) {
    for (std::int32_t i = 0; i < ticks; ++i) {
        const std::int32_t before = LogicTime::logicFrame();
        // Loading takes a few rendered frames before the first tick.
        for (int guard = 0; guard < 10 && LogicTime::logicFrame() == before; ++guard)
            engine::PlayerLoop::RunFrame(0.0f);
        if (LogicTime::logicFrame() == before) return false;
    }
    return true;
}

// Stops at the first tick whose time reaches the given second, or earlier if Tick reports that the
// match no longer advances. A time already past runs nothing.
void ModeScene::RunUntil(float seconds) {
    while (LogicTime::logicTime() < seconds && Tick()) {
    }
}

void ModeScene::Command(std::int32_t player, const InputCommand& command) {
    LocalFrameStream::AddCommand(player, command);
}

void ModeScene::Enter(std::int32_t player, std::int32_t place) {
    Command(player, InputCommand::Attack(InputCommand::CommandType::Press, {0.0f, 0.0f}, place));
}

// The index 0 has no effect: on release the hero leaves the place it remembers, and does nothing
// if it stands on none.
void ModeScene::Leave(std::int32_t player) {
    Command(player, InputCommand::Attack(InputCommand::CommandType::Release, {0.0f, 0.0f}, 0));
}

}  // namespace modestest
