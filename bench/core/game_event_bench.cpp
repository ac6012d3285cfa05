// One pooled event sent on a dispatcher with 5 own and 5 global handlers; "allocs/iter" must read
// 0 once the pool is warm.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "core/game_event_dispatcher.h"
#include "core/global_game_event.h"

namespace {

struct BenchEvent : GameEventOf<BenchEvent> {
    int value = 0;
};

struct Handler {
    int sum = 0;
    // The cast is unchecked: it holds because these handlers are registered for BenchEvent alone.
    void On(const GameEventArgs& args) { sum += static_cast<BenchEvent*>(args.message)->value; }
};

void BM_EventSendToTenHandlers(benchmark::State& state) {
    GameEventDispatcher dispatcher{std::string("bench")};
    std::vector<Handler> handlers(10);
    for (std::size_t i = 0; i < handlers.size(); ++i) {
        // The delegate is bound to the element's address, so the vector must keep its size while
        // handlers are registered.
        auto h = GameEventHandlerWithArgs::Bind<&Handler::On>(&handlers[i]);
        if (i < 5)
            dispatcher.AddEventHandler<BenchEvent>(h, static_cast<int32_t>(i));
        else
            GlobalGameEvent::AddEventHandler<BenchEvent>(h);
    }
    GameEvent::Create<BenchEvent>()->Recycle();  // warm the pool
    // Sampled after registration and the pool warm-up, so their allocations stay out of the count.
    const std::size_t before = benchsupport::Allocations();
    for (auto _ : state) {
        auto* message = GameEvent::Create<BenchEvent>();
        message->value = 1;
        dispatcher.SendMessage(message);
    }
    benchsupport::CountAllocations(state, before);
    benchmark::DoNotOptimize(handlers[0].sum);
    // The global handlers point into the local vector and must go before it does. The library may
    // also call this function several times, and handlers left behind would add up.
    GlobalGameEvent::ClearHandlersAndCache();
}
BENCHMARK(BM_EventSendToTenHandlers);

}  // namespace
