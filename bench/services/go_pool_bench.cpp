// Engine-object pool traffic: a spawn and a despawn of an effect clone per iteration, the pool warmed
// so that no clone is made inside the loop; and the timed-despawn walk of one fixed step.
#include <benchmark/benchmark.h>

#include <vector>

#include "services/go_pool.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/time.h"

namespace {

using Quillfen::GOPool::AutoDespawnExtension;
using Quillfen::GOPool::EngineObjectPool;

engine::Node* MakeTemplate() {
    engine::Debug::SetStderrSink(false);
    engine::PlayerLoop::Reset();
    engine::Node* prefab = engine::Node::Create("Spark");
    for (int i = 0; i < 3; ++i) engine::Node::Create("part", prefab);
    return prefab;
}

void BM_EnginePoolSpawnDespawn(benchmark::State& state) {
    engine::Node* prefab = MakeTemplate();
    engine::Node* parent = engine::Node::Create("HUD");
    EngineObjectPool::Prespawn(prefab, 1);
    for (auto _ : state) {
        engine::Node* clone = EngineObjectPool::Spawn(prefab, &parent->transform(), engine::Vector3{1, 2, 3},
                                                      engine::Quaternion::identity());
        EngineObjectPool::Despawn(clone);
        benchmark::DoNotOptimize(clone);
    }
    EngineObjectPool::Clear();
    engine::PlayerLoop::Reset();
}
BENCHMARK(BM_EnginePoolSpawnDespawn);

// n clones scheduled each iteration and all due at the next fixed step.
void BM_EnginePoolTimedDespawnStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    engine::Node* prefab = MakeTemplate();
    engine::Time::UseManualClock(true);
    engine::Time::set_fixedDeltaTime(0.02f);
    EngineObjectPool::Prespawn(prefab, n);
    std::vector<engine::Node*> clones(static_cast<std::size_t>(n));
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& clone : clones) {
            clone = EngineObjectPool::Spawn(prefab);
            AutoDespawnExtension::Despawn(clone, 0.0f);
        }
        state.ResumeTiming();
        engine::PlayerLoop::RunFrame(0.02f);
    }
    state.SetItemsProcessed(state.iterations() * n);
    EngineObjectPool::Clear();
    engine::PlayerLoop::Reset();
    engine::Time::UseManualClock(false);
}
BENCHMARK(BM_EnginePoolTimedDespawnStep)->Arg(64)->Arg(1024);

}  // namespace
