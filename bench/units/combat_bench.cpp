// The ten-actor fight of units_bench with bullets in flight: every actor fires a pooled simple
// bullet at the enemy facing it every tenth tick (a life of one second keeps about thirty in the
// air), the bullets fly, hit, queue injuries and go back to their pool. Reports µs per tick and heap
// allocations per tick after a warm-up.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_support.h"
#include "core/logic_behaviour.h"
#include "core/logic_pool.h"
#include "engine/resources.h"
#include "units/simple_bullet.h"
#include "units/support/unit_scene.h"

namespace {

constexpr int kWarmUpTicks = 120;
constexpr int kFireEvery = 10;

void FireTick(const std::vector<Actor*>& actors, SimpleBullet* prefab, int tick) {
    for (std::size_t i = 0; i < actors.size(); ++i) {
        Actor* target = actors[(i + 5) % actors.size()];
        if (target->hp() < 100) target->m_hp = target->maxHp();
        if ((tick + static_cast<int>(i)) % kFireEvery != 0) continue;
        Actor* shooter = actors[i];
        const float heading = i < 5 ? 0.0f : 180.0f;
        if (LogicUnit* bullet = shooter->CreateUnit(prefab, shooter->LogicTransform()->position(), heading)) {
            LogicBehaviour::LogicWakeup(bullet);
            bullet->node().SetActive(true);
        }
    }
    unittest::UnitWorld::Tick();
}

void BM_TenActorsWithBulletsOneTick(benchmark::State& state) {
    engine::Debug::SetStderrSink(false);
    unittest::UnitWorld world;
    engine::Resources::SetRoot(std::string(FRAY_SOURCE_DIR) + "/tests/units/support/assets");
    const std::vector<Actor*> actors = world.SpawnTenFighters();
    auto* prefab =
        engine::Resources::Load<engine::Node>("Prefabs/CombatTest/Bullet")->GetComponent<SimpleBullet>();
    LogicPoolExtension::Prespawn(prefab, 64);
    int tick = 0;
    for (; tick < kWarmUpTicks; ++tick) FireTick(actors, prefab, tick);
    const std::size_t before = benchsupport::Allocations();
    for (auto _ : state) FireTick(actors, prefab, tick++);
    benchsupport::CountAllocations(state, before);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TenActorsWithBulletsOneTick)->Unit(benchmark::kMicrosecond);

}  // namespace
