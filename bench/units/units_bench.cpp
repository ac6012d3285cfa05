// Ten actors fighting, five against five: every tick each actor pushes and hits the enemy facing
// it through an injury, the bodies move in the physics step and the interaction manager applies
// the injuries in its late update. Reports µs per tick and heap allocations per tick after a
// warm-up (the queues, contact lists and event pools have reached their size by then).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench_support.h"
#include "units/injury_task.h"
#include "units/support/unit_scene.h"

namespace {

constexpr int kWarmUpTicks = 60;

std::shared_ptr<InjuryTask> MakeInjury() {
    auto task = std::make_shared<InjuryTask>();
    task->damage = std::make_shared<Struct<std::int32_t>::Const>(7);
    task->freezeFrame = std::make_shared<Struct<std::int32_t>::Const>(1);
    task->injuryType = std::make_shared<Struct<InjuryType>::Const>(InjuryType::Stand);
    task->pushForce = std::make_shared<Struct<engine::Vector3>::Const>(engine::Vector3{0.0f, 0.0f, 2.0f});
    return task;
}

// One tick: ten injuries registered (as the actors' actions register them), then the tick. Hit
// points are topped up so nobody dies and every tick does the same work.
void FightTick(const std::vector<Actor*>& actors, InjuryTask& injury) {
    for (std::size_t i = 0; i < actors.size(); ++i) {
        Actor* attacker = actors[i];
        Actor* target = actors[(i + 5) % actors.size()];
        if (target->hp() < 100) target->m_hp = target->maxHp();
        injury.Apply(attacker, target, attacker);
    }
    unittest::UnitWorld::Tick();
}

void BM_TenActorsFightOneTick(benchmark::State& state) {
    engine::Debug::SetStderrSink(false);
    unittest::UnitWorld world;
    const std::vector<Actor*> actors = world.SpawnTenFighters();
    const std::shared_ptr<InjuryTask> injury = MakeInjury();
    for (int i = 0; i < kWarmUpTicks; ++i) FightTick(actors, *injury);
    const std::size_t before = benchsupport::Allocations();
    for (auto _ : state) FightTick(actors, *injury);
    benchsupport::CountAllocations(state, before);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TenActorsFightOneTick)->Unit(benchmark::kMicrosecond);

}  // namespace
