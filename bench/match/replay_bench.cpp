// The speed of a replay check, as `fray replay` runs it: a 10-minute battle of ten bots (18,000 logic
// frames at 30 per second) played from its replay lists by the replay stream, headless and unpaced,
// with a state report (unit records and state hash) every 30 frames compared against the reports
// the file holds. The battle stands in for the sample battle until it exists: ten heroes on physics
// bodies steered by the bots' move commands, which change every few frames. The figure is the
// multiple of real time (x_real_time: battle seconds per second of CPU time).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "match/command_executor.h"
#include "match/game_manager.h"
#include "match/game_recorder.h"
#include "match/replay_frame_stream.h"
#include "match/replay_verifier.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "physics/gp_world.h"
#include "units/actor.h"

namespace {

constexpr std::int32_t kBots = 10;
constexpr std::int32_t kFrames = 10 * 60 * 30;
constexpr std::int32_t kTicksPerFrame = 1000;

class BotHero : public Actor {
public:
    engine::Vector2 direction{0.0f, 0.0f};
    void OnApplyCommand(const InputCommand& c) override {
        if (c.btn == InputCommand::ButtonType::Move) direction = c.pos();
    }
    void LogicUpdate() override { GPBody->set_plainLinearVelocity({direction.x * 4.0f, direction.y * 4.0f}); }
};

/// The bots' commands: each bot picks a new stick direction every 6 to 15 frames.
GameReplayData BotReplay() {
    GameReplayData data;
    data.randomSeed = 99;
    data.gameData = {"261226_000000", "TestLevel01"};
    for (std::int32_t i = 0; i < kBots; ++i) {
        PlayerInfo p;
        p.id = i;
        p.playerName = "Bot" + std::to_string(i);
        p.team = i < kBots / 2 ? LogicUnitTeam::Team1 : LogicUnitTeam::Team2;
        p.aiEnabled = true;
        data.playerInfos.push_back(p);
    }
    std::uint32_t noise = 12345;
    auto next = [&noise] {
        noise = noise * 1664525u + 1013904223u;
        return noise >> 8;
    };
    for (std::int32_t f = 0; f < kFrames; ++f) {
        const auto start = static_cast<std::int32_t>(data.commandStream.size());
        for (std::int32_t bot = 0; bot < kBots; ++bot) {
            if ((f + bot * 7) % (6 + bot) != 0) continue;
            const float x = static_cast<float>(next() % 200) / 100.0f - 1.0f;
            const float y = static_cast<float>(next() % 200) / 100.0f - 1.0f;
            data.commandStream.push_back(
                {bot, InputCommand::Move(InputCommand::CommandType::Drag, {x, y}, 0)});
        }
        data.frameStream.push_back({f, start, static_cast<std::int32_t>(data.commandStream.size()) - start});
    }
    return data;
}

/// The battle level, built in the active scene.
ReplayFrameStream* BuildBattle() {
    engine::Scene& scene = engine::SceneManager::GetActiveScene();
    engine::Node* match = engine::Node::CreateIn(scene, "Match");
    match->AddComponent<GameManager>();
    engine::Node::CreateIn(scene, "World")->AddComponent<GPWorld>();
    for (std::int32_t i = 0; i < kBots; ++i) {
        engine::Node* node = engine::Node::CreateIn(scene, "Hero" + std::to_string(i));
        auto* pose = node->AddComponent<LogicTransform>();
        pose->set_position({static_cast<float>(i) * 2.0f, 0.0f, static_cast<float>(i % 3)});
        auto* body = node->AddComponent<GPBody>();
        body->bodyType = NativeBox2D::BodyType::DYNAMIC_BODY;
        auto* collider = node->AddComponent<GPCollider>();
        collider->colliderType = GPColliderType::Circle;
        collider->radius = 0.5f;
        auto* hero = node->AddComponent<BotHero>();
        hero->logicTransform = pose;
        hero->GPBody = body;
        hero->PlayerId = i;
    }
    engine::Node::CreateIn(scene, "Executor")->AddComponent<CommandExecutor>();
    return engine::Node::CreateIn(scene, "Replay")->AddComponent<ReplayFrameStream>();
}

/// Plays the replay to its end; returns the reports it made.
std::vector<ReplayReport> Play(const GameReplayData& data, ReplayVerifier* verifier) {
    engine::PlayerLoop::Reset();
    engine::Time::UseManualClock(true);
    engine::SceneManager::SetActiveScene(engine::SceneManager::CreateScene("Bench"));
    GameRecorder::RecordReports(false);
    if (verifier != nullptr) verifier->Attach();
    GameRecorder::Install(data);
    ReplayFrameStream* replay = BuildBattle();
    MTLS::GameManager::unpacedTicksPerFrame = kTicksPerFrame;
    for (int i = 0; i < 1000 && !replay->replayFinished(); ++i) engine::PlayerLoop::RunFrame(1.0f / 60.0f);
    std::vector<ReplayReport> reports = GameRecorder::Capture()->reports;
    if (verifier != nullptr) verifier->Detach();
    GameRecorder::StopRecordingReports();
    MTLS::GameManager::unpacedTicksPerFrame = 0;
    engine::PlayerLoop::Reset();
    return reports;
}

void BM_ReplayTenBotsTenMinutes(benchmark::State& state) {
    engine::Debug::SetStderrSink(false);
    GameReplayData data = BotReplay();
    data.reports = Play(data, nullptr);  // the recorded reports the check compares against
    if (data.reports.size() != static_cast<std::size_t>(kFrames / 30)) state.SkipWithError("reports missing");
    std::int32_t desyncs = 0;
    for (auto _ : state) {
        ReplayVerifier verifier(data.reports);
        Play(data, &verifier);
        desyncs += static_cast<std::int32_t>(verifier.desyncs().size());
        if (verifier.compared() != static_cast<std::int32_t>(data.reports.size()))
            state.SkipWithError("not compared");
    }
    if (desyncs != 0) state.SkipWithError("the replay desynced");
    const double battleSeconds = static_cast<double>(kFrames) / 30.0;
    state.counters["x_real_time"] = benchmark::Counter(
        battleSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ReplayTenBotsTenMinutes)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
