// Ten bots on a scripted world, one of each hero controller per team: every rendered frame of
// 100 ms runs each bot's decision step once (with the combat routine it starts), so the time per
// frame divided by ten is the cost of one decision step. Each bot sees four enemies, two of them
// within its engage distance. Also the resource-mode scheduler's passes for ten bots per rendered
// frame, on a mode with three resource points and the load point. Heap allocations are counted
// after a warm-up.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench_support.h"
#include "bots/fighter_bots.h"
#include "bots/res_load_ai_scheduler.h"
#include "bots/shooter_bots.h"
#include "bots/support/fake_field.h"
#include "bots/support/fake_world.h"
#include "core/global_game_event.h"
#include "engine/player_loop.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "match/game_manager_events.h"

namespace {

constexpr int kBots = 10;
constexpr int kWarmUpFrames = 50;

/// Draws that cycle through a fixed table, so every frame does comparable work.
class CyclingDice : public bots::BotDice {
public:
    float Value() override { return Next(); }
    float Range(float min, float max) override { return min + (max - min) * Next(); }
    std::int32_t Range(std::int32_t min, std::int32_t max) override {
        if (max <= min) return min;
        return min + static_cast<std::int32_t>(Next() * static_cast<float>(max - min)) % (max - min);
    }

private:
    float Next() {
        static constexpr float kTable[] = {0.1f, 0.7f, 0.4f, 0.9f, 0.25f, 0.55f, 0.05f, 0.8f};
        m_i = (m_i + 1) % 8;
        return kTable[m_i];
    }
    int m_i = 0;
};

struct Squad {
    std::vector<bots::BotController*> controllers;
    std::vector<botstest::FakeWorld*> worlds;

    template <class C>
    void Add(LogicUnitTeam team, float x) {
        engine::Node* node = engine::Node::Create("bot");
        node->SetActive(false);
        C* controller = node->AddComponent<C>();
        auto world = std::make_unique<botstest::FakeWorld>();
        world->self = {static_cast<std::uint16_t>(controllers.size() + 1), team, {x, 0, 0}, 1000, true};
        world->hero.mp = 100;
        world->hero.maxMp = 100;
        world->hero.skill0Ready = world->hero.skill1Ready = world->hero.skill2Ready = true;
        for (int e = 0; e < 4; ++e)
            world->actors.push_back(bots::BotUnitView{static_cast<std::uint16_t>(100 + e),
                                                      bots::HostileTeam(team),
                                                      {x + 2.0f + 3.0f * static_cast<float>(e), 0, 1},
                                                      500,
                                                      true});
        worlds.push_back(world.get());
        controller->SetWorld(std::move(world));
        controller->SetDice(std::make_unique<CyclingDice>());
        controllers.push_back(controller);
        node->SetActive(true);
    }
    void MakeTen() {
        for (LogicUnitTeam team : {LogicUnitTeam::Team1, LogicUnitTeam::Team2}) {
            const float x = team == LogicUnitTeam::Team1 ? -20.0f : 20.0f;
            Add<bots::DoctorAIController>(team, x);
            Add<bots::AvrilAIController>(team, x);
            Add<bots::LoganAIController>(team, x);
            Add<bots::VioletAIController>(team, x);
            Add<bots::LilithAIController>(team, x);
        }
    }
    void StartAll() {
        for (bots::BotController* c : controllers) {
            c->active = true;
            c->OnHomeOpen();
            c->OnActiveAI();
        }
    }
    /// Keeps the scripted battle the same from frame to frame.
    void Refresh() {
        for (botstest::FakeWorld* w : worlds) w->commands.clear();
    }
};

void Prepare() {
    engine::Debug::SetStderrSink(false);
    engine::PlayerLoop::Reset();
    GlobalGameEvent::ClearHandlersAndCache();
    engine::Time::UseManualClock(true);
}

void BM_TenBotsDecisionStep(benchmark::State& state) {
    Prepare();
    Squad squad;
    squad.MakeTen();
    squad.StartAll();
    for (int i = 0; i < kWarmUpFrames; ++i) {
        engine::PlayerLoop::RunFrame(0.1f);
        squad.Refresh();
    }
    const std::size_t before = benchsupport::Allocations();
    for (auto _ : state) {
        engine::PlayerLoop::RunFrame(0.1f);
        squad.Refresh();
    }
    benchsupport::CountAllocations(state, before);
    state.counters["allocs/step"] =
        benchmark::Counter(state.counters["allocs/iter"].value / kBots, benchmark::Counter::kDefaults);
    state.counters["us/step"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBots,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * kBots);
    engine::PlayerLoop::Reset();
}
BENCHMARK(BM_TenBotsDecisionStep)->Unit(benchmark::kMicrosecond);

void BM_SchedulerTenBotsPerFrame(benchmark::State& state) {
    Prepare();
    Squad squad;
    squad.MakeTen();  // not started: only the scheduler's routines run
    engine::Node* node = engine::Node::Create("Scheduler");
    auto* scheduler = node->AddComponent<bots::ResLoadAIScheduler>();
    auto owned = std::make_unique<botstest::FakeField>();
    botstest::FakeField* field = owned.get();
    scheduler->SetField(std::move(owned));
    scheduler->SetDice(std::make_unique<CyclingDice>());
    field->resPoints.resize(3);
    for (auto* place :
         {&field->resPoints[0], &field->resPoints[1], &field->resPoints[2], &field->loadPoint}) {
        place->state.present = true;
        for (int s = 0; s < 4; ++s) place->spots.push_back(engine::Node::Create("Spot"));
    }
    field->willOpenResPoint = true;
    field->resPoints[0].state = {true, true, LogicUnitTeam::Team1, LogicUnitTeam::Neutral, 0};
    engine::PlayerLoop::RunFrame(0.02f);
    GlobalGameEvent::SendMessage<GameManager_GameStartEvent>();
    int frame = 0;
    // Phases change every 30 frames; bots arrive at their spot every third frame.
    const auto step = [&] {
        if (++frame % 30 == 0) field->willOpenResPoint = !field->willOpenResPoint;
        if (frame % 3 == 0)
            for (std::size_t i = 0; i < squad.controllers.size(); ++i)
                if (const engine::Node* spot = squad.controllers[i]->targetTransform.get())
                    squad.worlds[i]->self.position = spot->transform().position();
        engine::PlayerLoop::RunFrame(0.02f);
    };
    for (int i = 0; i < kWarmUpFrames; ++i) step();
    const std::size_t before = benchsupport::Allocations();
    for (auto _ : state) step();
    benchsupport::CountAllocations(state, before);
    state.SetItemsProcessed(state.iterations() * kBots);
    engine::PlayerLoop::Reset();
}
BENCHMARK(BM_SchedulerTenBotsPerFrame)->Unit(benchmark::kMicrosecond);

// The same ten bot nodes, not started, and no scheduler: the rendered frame's own cost, to be
// subtracted from the two figures above.
void BM_FrameOfTenIdleBots(benchmark::State& state) {
    Prepare();
    Squad squad;
    squad.MakeTen();
    for (int i = 0; i < kWarmUpFrames; ++i) engine::PlayerLoop::RunFrame(0.02f);
    const std::size_t before = benchsupport::Allocations();
    for (auto _ : state) engine::PlayerLoop::RunFrame(0.02f);
    benchsupport::CountAllocations(state, before);
    engine::PlayerLoop::Reset();
}
BENCHMARK(BM_FrameOfTenIdleBots)->Unit(benchmark::kMicrosecond);

}  // namespace
