// Steady-state logic tick over 10,000 behaviours (half override LogicUpdate) and one pooled event
// sent to 10 handlers. Global operator new is counted: "allocs/iter" must read 0 once warm.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/game_event_dispatcher.h"
#include "core/global_game_event.h"
#include "core/logic_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/player_loop.h"

namespace {
std::atomic<std::size_t> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

struct Updating : LogicBehaviour {
    int counter = 0;
    void LogicUpdate() override { benchmark::DoNotOptimize(++counter); }
};
struct Idle : LogicBehaviour {};

void BM_LogicTick(benchmark::State& state) {
    engine::PlayerLoop::Reset();
    LogicManager::Init();
    LogicManager::InitLogic(1);
    LogicManager* manager = LogicManager::instance();
    constexpr int kBehaviours = 10000;
    engine::Node* root = engine::Node::Create("units");
    for (int i = 0; i < kBehaviours; ++i) {
        engine::Node* node = engine::Node::Create("u", root);
        LogicBehaviour* b = (i % 2 == 0) ? static_cast<LogicBehaviour*>(node->AddComponent<Updating>())
                                         : static_cast<LogicBehaviour*>(node->AddComponent<Idle>());
        LogicBehaviour::LogicWakeup(b);
    }
    manager->Tick();  // start pass: every behaviour joins its lists
    manager->Tick();
    const std::size_t before = g_allocations.load();
    for (auto _ : state) manager->Tick();
    const std::size_t allocations = g_allocations.load() - before;
    state.counters["allocs/iter"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
    state.counters["ns/behaviour"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBehaviours,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    engine::PlayerLoop::Reset();
}
BENCHMARK(BM_LogicTick)->Unit(benchmark::kMicrosecond);

struct BenchEvent : GameEventOf<BenchEvent> {
    int value = 0;
};

struct Handler {
    int sum = 0;
    void On(const GameEventArgs& args) { sum += static_cast<BenchEvent*>(args.message)->value; }
};

void BM_EventSendToTenHandlers(benchmark::State& state) {
    GameEventDispatcher dispatcher{std::string("bench")};
    std::vector<Handler> handlers(10);
    for (std::size_t i = 0; i < handlers.size(); ++i) {
        auto h = GameEventHandlerWithArgs::Bind<&Handler::On>(&handlers[i]);
        if (i < 5)
            dispatcher.AddEventHandler<BenchEvent>(h, static_cast<int32_t>(i));
        else
            GlobalGameEvent::AddEventHandler<BenchEvent>(h);
    }
    GameEvent::Create<BenchEvent>()->Recycle();  // warm the pool
    const std::size_t before = g_allocations.load();
    for (auto _ : state) {
        auto* message = GameEvent::Create<BenchEvent>();
        message->value = 1;
        dispatcher.SendMessage(message);
    }
    const std::size_t allocations = g_allocations.load() - before;
    state.counters["allocs/iter"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
    benchmark::DoNotOptimize(handlers[0].sum);
    GlobalGameEvent::ClearHandlersAndCache();
}
BENCHMARK(BM_EventSendToTenHandlers);

}  // namespace

int main(int argc, char** argv) {
    engine::Debug::SetStderrSink(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
