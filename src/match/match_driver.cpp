/*
 * Drives a battle from the rendered frame. Static entry points forward to the active GameManager:
 * LoadGame runs a coroutine that ends in the stream's loaded notice, and StartGame sets the flag
 * that Update waits for. From then on Update enters the logic loop, where the frame stream decides
 * through ExecuteFrame whether another tick may run and LogicManager runs it. Callbacks may
 * destroy the driver on the way, so an engine::Ref is checked before members are used again.
 */
#include "match/match_driver.h"

#include <cmath>
#include <string>
#include <utility>

#include "core/logic_manager.h"
#include "core/logic_time.h"
#include "engine/exception.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/type_registry.h"
#include "match/debug_note.h"
#include "match/engine_clock.h"
#include "match/frame_stream.h"
#include "match/thread_runner.h"

FRAY_REGISTER_TYPE(MTLS::GameManager, "MTLS.GameManager", "Match/MTLS.GameManager");

namespace MTLS {

namespace {

constexpr float kMinTimeScale = 0.0001f;
constexpr std::int32_t kDefaultLogicRate = 30;

}  // namespace

GameManager& GameManager::Required() {
    GameManager* driver = instance();
    if (driver == nullptr)
        throw engine::NullReferenceException("No match driver (MTLS.GameManager) is active");
    return *driver;
}

std::int32_t GameManager::playerId() {
    return Required().m_playerId;
}

void GameManager::set_playerId(std::int32_t value) {
    Required().m_playerId = value;
}

std::int32_t GameManager::randomSeed() {
    return Required().m_randomSeed;
}

void GameManager::set_randomSeed(std::int32_t value) {
    Required().m_randomSeed = value;
}

float GameManager::playSpeed() {
    return Required().m_playSpeed;
}

void GameManager::set_playSpeed(float value) {
    if (!std::isfinite(value) || value < 0.0f)
        throw engine::ArgumentException(
            engine::Format("play speed {0} is not a finite number at or above 0", value));
    Required().m_playSpeed = value;
}

LogicRandomGenerator* GameManager::random() {
    GameManager* driver = instance();
    return driver != nullptr && driver->m_random ? &*driver->m_random : nullptr;
}

void GameManager::SetClientData(const std::vector<ClientData>& clientData) {
    Required().SetClientDataInternal(clientData);
}

void GameManager::SetGameData(const std::vector<std::uint8_t>& gameData) {
    Required().SetGameDataInternal(gameData);
}

void GameManager::LoadGame() {
    GameManager& driver = Required();
    driver.StartCoroutine(driver.LoadRoutine());
}

void GameManager::StartGame() {
    Required().StartGameInternal();
}

std::vector<std::uint8_t> GameManager::GetReportData() {
    GameManager* driver = instance();
    return driver != nullptr ? driver->GetReportDataInternal() : std::vector<std::uint8_t>{};
}

void GameManager::PrintReportData(const std::vector<std::vector<std::uint8_t>>& data) {
    if (GameManager* driver = instance()) driver->PrintGameReportData(data);
}

void GameManager::OnDesync() {
    Required().OnDesyncInternal();
}

engine::CoroutineHandle GameManager::StopLogic() {
    return ThreadRunner::StopLogicThread();
}

void GameManager::RecordFrameReport(std::int32_t frame) {
    GameManager* driver = instance();
    if (driver == nullptr) return;
    const engine::Ref<GameManager> self(driver);
    FrameReport report;
    report.frame = frame;
    report.data = driver->GetReportDataInternal();
    report.stateHash = driver->GetStateHashInternal();
    DebugNote::Add(
        [frame, hash = report.stateHash] { return engine::Format("Frame {0} State {1:X16}", frame, hash); });
    // A listener may end the match; the report is handed over before the driver keeps it.
    onFrameReport.Raise(report);
    // While the listeners run, lastFrameReport() still returns the previous report;
    // NetRace::OnGameReport reads it only after this method has returned.
    if (GameManager* alive = self.get()) alive->m_lastFrameReport = std::move(report);
}

void GameManager::Awake() {
    SingletonBehaviour<GameManager>::Awake();
    DebugNote::ClearDebugNote();
    onGameManagerAwake.Raise();
}

void GameManager::OnDestroy() {
    if (LogicManager* logic = LogicManager::instance()) engine::Object::Destroy(&logic->node());
}

void GameManager::Update() {
    const engine::Ref<GameManager> alive(this);
    ThreadRunner::DrainMainThreadQueue();  // a handed-over action may end the match
    if (!alive) return;
    // The queue is drained before this test because NetRace hands StartGame over through
    // ThreadRunner; a start drained above lets the loop run in this same Update.
    if (!m_started) {
        EngineClock::SetTimeScale(0.0f);
        return;
    }
    const engine::Ref<GameManager> self(this);
    LogicThreadLoop();
    if (!self) return;  // a command or a tick destroyed the driver
    // m_timeScale also scales logic time in the loop, while m_playSpeed acts only here: 0.5 and 2
    // give an engine scale of 1.
    EngineClock::SetTimeScale(m_timeScale * m_playSpeed);
}

void GameManager::OnValidate() {
    // The negated comparison also catches NaN, which fails every >= test and would pass a plain
    // "less than" check.
    if (!(m_timeScale >= kMinTimeScale)) m_timeScale = kMinTimeScale;
}

void GameManager::VisitFields(engine::FieldVisitor& v) {
    v.Field("m_logicThreadFps", m_logicThreadFps);
    v.Field("m_randomSeed", m_randomSeed);
    v.Field("m_timeScale", m_timeScale);
    v.Field("m_playSpeed", m_playSpeed);
    v.Field("m_playerId", m_playerId);
}

void GameManager::StartGameInternal() {
    if (m_started) return;
    // Set before LogicManager::Init, so a repeated or nested StartGame returns at once.
    m_started = true;
    LogicManager::Init();
    std::int32_t rate = m_logicThreadFps;
    if (rate <= 0) {
        engine::Debug::LogError(
            engine::Format("Logic rate {0} is not positive; the match runs at {1}", rate, kDefaultLogicRate));
        rate = kDefaultLogicRate;
    }
    // Both copies take the corrected rate, never 0, since logicThreadInterval divides by this one;
    // an authored 0 becomes 30.
    logicThreadFps = rate;
    LogicTime::logicTickRate = rate;
}

bool GameManager::LogicLoopControl() {
    return FrameStream<>::ExecuteFrame(LogicTime::logicFrame());
}

bool GameManager::LogicLoopControlEnter() {
    return FrameStream<>::LoopControlEnter(LogicTime::logicFrame());
}

void GameManager::LogicThreadLoop() {
    const engine::Ref<GameManager> self(this);
    // Enter comes first because it sets the pace (ticks due, or the network target frame) that
    // ExecuteFrame then checks.
    if (!LogicLoopControlEnter() || !self || !LogicLoopControl()) return;
    // The stream has already delivered the frame's commands when the body starts, so each granted
    // frame is followed by its tick: granted, granted, refused makes two ticks.
    do {
        if (!self) return;
        LogicManager* logic = LogicManager::instance();
        if (logic == nullptr) {
            // The tick owner is gone (destroyed with the match); the stream may not move on either.
            if (!m_loggedNoLogicManager)
                engine::Debug::LogError("The logic tick owner is gone; no logic tick runs");
            m_loggedNoLogicManager = true;
            return;
        }
        if (!LogicManager::logicInitialized()) {
            // The generator must exist before OnGameStart, which may already call random(); it
            // gets the same seed as the simulation.
            m_random.emplace(m_randomSeed);
            LogicManager::InitLogic(m_randomSeed);
            // At 30 ticks per second the step is 1/30, about 0.0333 s.
            logic->logicTimeStep = static_cast<float>(logicThreadInterval());
            engine::Debug::Log("Start Game with Random Seed: " + std::to_string(m_randomSeed));
            OnGameStart();
            // OnGameStart may end the match; comparing pointers also catches a tick owner that was
            // replaced, not just one that is gone.
            if (!self || LogicManager::instance() != logic) return;
        }
        // Passed on before each tick, so a changed slow-motion factor takes effect with the next
        // one.
        logic->set_logicTimeScale(m_timeScale);
        LogicManager::TickLogic();
    } while (self && LogicLoopControl());
}

engine::Coroutine GameManager::LoadGameInternal() {
    co_return;
}

engine::Coroutine GameManager::LoadRoutine() {
    const engine::CoroutineHandle load = StartCoroutine(LoadGameInternal());
    // The base LoadGameInternal ends at once, so there may be nothing left to wait for; the
    // one-frame wait below happens regardless.
    if (load.running()) co_await load;
    co_await engine::NextFrame{};
    // The stream is told before the event's listeners; a local stream starts the match in response
    // to its loaded notice.
    FrameStream<>::OnGameLoaded();
    onGameLoaded.Raise();
}

}  // namespace MTLS
