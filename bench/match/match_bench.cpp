// A match driven as the engine drives it: the local stream, the command executor and the match
// manager, headless and unpaced (30 ticks per rendered frame, so one state report per frame).
// Items are logic ticks, so items_per_second reads ticks per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/logic_random.h"
#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "match/command_executor.h"
#include "match/game_manager.h"
#include "match/local_frame_stream.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "physics/gp_world.h"
#include "units/actor.h"

namespace {

constexpr int kTicksPerFrame = 30;

// A unit that walks and turns every tick, the least a battle unit does.
class WalkingUnit : public Actor {
public:
    void LogicUpdate() override {
        ::LogicTransform* pose = logicTransform.get();
        const engine::Vector3 p = pose->position();
        pose->set_position({p.x + 0.01f, p.y, p.z - 0.02f});
        pose->set_plainRotation(pose->plainRotation() + 1.5f);
        m_hp = m_hp > 0 ? m_hp - 1 : 1000;
    }
};

// A unit steered through its physics body, as battle units move: the body carries the velocity,
// the world's step moves it.
class BodyUnit : public Actor {
public:
    void LogicUpdate() override {
        ::GPBody* body = GPBody.get();
        const float turn = static_cast<float>(id % 7) * 0.1f;
        body->set_plainLinearVelocity({1.0f - turn, turn - 0.3f});
        m_hp = m_hp > 0 ? m_hp - 1 : 1000;
    }
};

enum class Kind { Walking, Body };

class Match {
public:
    explicit Match(int units, bool reports, Kind kind = Kind::Walking) {
        engine::Debug::SetStderrSink(false);
        engine::PlayerLoop::Reset();
        engine::Time::UseManualClock(true);
        engine::Scene& scene = engine::SceneManager::CreateScene("Bench");
        engine::SceneManager::SetActiveScene(scene);
        engine::Node* match = engine::Node::CreateIn(scene, "Match");
        match->SetActive(false);
        manager = match->AddComponent<GameManager>();
        manager->m_randomSeed = 7;
        match->SetActive(true);
        stream = engine::Node::CreateIn(scene, "Stream")->AddComponent<LocalFrameStream>();
        stream->reportInterval = reports ? kTicksPerFrame : 0;
        engine::Node::CreateIn(scene, "Executor")->AddComponent<CommandExecutor>();
        if (kind == Kind::Body) engine::Node::CreateIn(scene, "World")->AddComponent<GPWorld>();
        for (int i = 0; i < units; ++i) {
            engine::Node* node = engine::Node::CreateIn(scene, "Unit" + std::to_string(i));
            auto* pose = node->AddComponent<LogicTransform>();
            pose->set_position({static_cast<float>(i % 40) * 3.0f, 0.0f, static_cast<float>(i / 40) * 3.0f});
            if (kind == Kind::Walking) {
                node->AddComponent<WalkingUnit>()->logicTransform = pose;
                continue;
            }
            auto* body = node->AddComponent<GPBody>();
            body->bodyType = NativeBox2D::BodyType::DYNAMIC_BODY;
            auto* collider = node->AddComponent<GPCollider>();
            collider->colliderType = GPColliderType::Circle;
            collider->radius = 0.5f;
            auto* unit = node->AddComponent<BodyUnit>();
            unit->logicTransform = pose;
            unit->GPBody = body;
        }
        for (int i = 0; i < 3; ++i) engine::PlayerLoop::RunFrame(1.0f / 60.0f);  // load and start
        MTLS::GameManager::unpacedTicksPerFrame = kTicksPerFrame;
        engine::PlayerLoop::RunFrame(0.0f);  // first ticks: every unit registers
    }
    ~Match() {
        MTLS::GameManager::unpacedTicksPerFrame = 0;
        engine::PlayerLoop::Reset();
    }

    GameManager* manager = nullptr;
    LocalFrameStream* stream = nullptr;
};

void RunTicks(benchmark::State& state, int units, bool reports, Kind kind = Kind::Walking) {
    Match match(units, reports, kind);
    if (match.manager->unitIndex().Count() != units) state.SkipWithError("units did not register");
    for (auto _ : state) engine::PlayerLoop::RunFrame(0.0f);
    state.SetItemsProcessed(state.iterations() * kTicksPerFrame);
}

void BM_EmptyMatchTick(benchmark::State& state) {
    RunTicks(state, 0, true);
}
BENCHMARK(BM_EmptyMatchTick);

// Reports on (every 30 ticks: the unit records and the state hash) and off.
void BM_MatchTick1000Units(benchmark::State& state) {
    RunTicks(state, 1000, state.range(0) != 0);
}
BENCHMARK(BM_MatchTick1000Units)->ArgName("reports")->Arg(1)->Arg(0);

// The same with every unit moving through a physics body (the world steps 1,000 circles).
void BM_MatchTick1000BodyUnits(benchmark::State& state) {
    RunTicks(state, 1000, state.range(0) != 0, Kind::Body);
}
BENCHMARK(BM_MatchTick1000BodyUnits)->ArgName("reports")->Arg(1)->Arg(0);

void BM_StateHash1000Units(benchmark::State& state) {
    Match match(1000, false);
    for (auto _ : state) benchmark::DoNotOptimize(match.manager->GetStateHash());
}
BENCHMARK(BM_StateHash1000Units);

void BM_ReportData1000Units(benchmark::State& state) {
    Match match(1000, false);
    for (auto _ : state) benchmark::DoNotOptimize(MTLS::GameManager::GetReportData());
}
BENCHMARK(BM_ReportData1000Units);

}  // namespace
