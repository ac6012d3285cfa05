// Cost of the physics layer against raw Box2D in the same binary, on two scenes built from one
// layout each: a pyramid of 1,000 boxes, and game scale (20 units, 200 bullets, 44 walls and
// obstacles, the game's 32-bit filters and solve masks on both sides). The *LayerOverRaw cases step
// both sides in turn inside one loop, so that a loaded machine slows both alike; their counter
// "ratio" is layer time over raw time.
#include <benchmark/benchmark.h>

#include <chrono>

#include "layer_scenes.h"
#include "raw_scenes.h"

namespace {

using namespace bench_physics;

constexpr int kWarmUpTicks = 30;

template <class Scene>
void StepAlone(benchmark::State& state) {
    Scene scene;
    for (int i = 0; i < kWarmUpTicks; ++i) scene.Tick();
    for (auto _ : state) scene.Tick();
    if constexpr (requires { scene.world.GetContactCount(); })
        state.counters["contacts"] = scene.world.GetContactCount();
}

template <class Raw, class Layer>
void LayerOverRaw(benchmark::State& state) {
    Raw raw;
    Layer layer;
    for (int i = 0; i < kWarmUpTicks; ++i) {
        raw.Tick();
        layer.Tick();
    }
    double rawSeconds = 0.0, layerSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        raw.Tick();
        const auto t1 = std::chrono::steady_clock::now();
        layer.Tick();
        const auto t2 = std::chrono::steady_clock::now();
        rawSeconds += std::chrono::duration<double>(t1 - t0).count();
        layerSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["raw_us"] = 1e6 * rawSeconds / n;
    state.counters["layer_us"] = 1e6 * layerSeconds / n;
    state.counters["ratio"] = layerSeconds / rawSeconds;
}

void BM_PyramidRawBox2D(benchmark::State& state) {
    StepAlone<RawPyramid>(state);
}
void BM_PyramidGPWorld(benchmark::State& state) {
    StepAlone<LayerPyramid>(state);
}
void BM_PyramidLayerOverRaw(benchmark::State& state) {
    LayerOverRaw<RawPyramid, LayerPyramid>(state);
}
void BM_GameScaleRawBox2D(benchmark::State& state) {
    StepAlone<RawGameScale>(state);
}
void BM_GameScaleStep(benchmark::State& state) {
    StepAlone<LayerGameScale>(state);
}
void BM_GameScaleLayerOverRaw(benchmark::State& state) {
    LayerOverRaw<RawGameScale, LayerGameScale>(state);
}

BENCHMARK(BM_PyramidRawBox2D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PyramidGPWorld)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PyramidLayerOverRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameScaleRawBox2D)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameScaleStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameScaleLayerOverRaw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
