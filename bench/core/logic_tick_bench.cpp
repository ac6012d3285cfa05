// The steady logic tick over 100 to 100,000 behaviours (half override LogicUpdate), against the
// former tick in the same run: "before" walks linked lists of handles and looks every behaviour up
// in the engine's object registry on each visit; "after" is LogicManager::Tick over its contiguous
// lists. "ns/behaviour" is the tick's cost divided by all behaviours; "allocs/iter" must read 0.
#include <benchmark/benchmark.h>

#include <list>
#include <memory>
#include <vector>

#include "bench_support.h"
#include "core/logic_manager.h"
#include "engine/guard.h"
#include "engine/node.h"
#include "engine/player_loop.h"

namespace {

struct Updating : LogicBehaviour {
    int counter = 0;
    void LogicUpdate() override { benchmark::DoNotOptimize(++counter); }
};
struct Idle : LogicBehaviour {};

// The former update and late-update passes, as they were: a node per behaviour holding a handle,
// the handle resolved through the registry, the node dropped when its behaviour has left.
class LinkedHandleTick {
public:
    void Add(LogicBehaviour* b) {
        if (b->needUpdate()) m_update.emplace_back(b);
        if (b->needLateUpdate()) m_late.emplace_back(b);
    }
    void Tick(float delta) {
        LogicManager::OnPhysicsPrecall.Raise();
        Walk(m_update, &LogicBehaviour::LogicUpdate);
        LogicManager::OnPhysicsStep.Raise(delta);
        Walk(m_late, &LogicBehaviour::LogicLateUpdate);
    }

private:
    using List = std::list<engine::Ref<LogicBehaviour>>;
    static void Walk(List& list, void (LogicBehaviour::*hook)()) {
        for (auto it = list.begin(); it != list.end();) {
            const auto next = std::next(it);
            LogicBehaviour* b = it->get();
            if (b == nullptr || !b->logicEnable())
                list.erase(it);
            else
                engine::GuardedCall("a logic hook", [&] { (b->*hook)(); });
            it = next;
        }
    }
    List m_update;
    List m_late;
};

// A fresh engine with a manager and n woken behaviours, each on its own object, started.
LogicManager* MakeWorld(int n, LinkedHandleTick* former) {
    engine::PlayerLoop::Reset();
    LogicManager::Init();
    LogicManager::InitLogic(1);
    LogicManager* manager = LogicManager::instance();
    engine::Node* root = engine::Node::Create("units");
    for (int i = 0; i < n; ++i) {
        engine::Node* node = engine::Node::Create("u", root);
        LogicBehaviour* b = (i % 2 == 0) ? static_cast<LogicBehaviour*>(node->AddComponent<Updating>())
                                         : static_cast<LogicBehaviour*>(node->AddComponent<Idle>());
        LogicBehaviour::LogicWakeup(b);
    }
    manager->Tick();  // the start pass: every behaviour joins its lists
    if (former != nullptr) {
        for (LogicBehaviour* b : engine::Object::FindObjectsOfType<LogicBehaviour>()) former->Add(b);
    }
    return manager;
}

void Report(benchmark::State& state, int n, std::size_t allocationsBefore) {
    benchsupport::CountAllocations(state, allocationsBefore);
    state.counters["ns/behaviour"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LogicTickBefore(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto former = std::make_unique<LinkedHandleTick>();
    LogicManager* manager = MakeWorld(n, former.get());
    const float delta = manager->logicDeltaTime();
    former->Tick(delta);
    const std::size_t before = benchsupport::Allocations();
    for (auto _ : state) former->Tick(delta);
    Report(state, n, before);
    former.reset();
    engine::PlayerLoop::Reset();
}

void BM_LogicTickAfter(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    LogicManager* manager = MakeWorld(n, nullptr);
    manager->Tick();
    const std::size_t before = benchsupport::Allocations();
    for (auto _ : state) manager->Tick();
    Report(state, n, before);
    engine::PlayerLoop::Reset();
}

// The floor: the same hooks called straight from an array of the same objects, with nothing of a
// tick around them. What "after" costs above it is the tick's own; what the floor grows by with
// the count is the behaviours' own memory (each object lives where the engine allocated it).
void BM_LogicTickFloor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    MakeWorld(n, nullptr);
    std::vector<LogicBehaviour*> update;
    std::vector<LogicBehaviour*> late;
    for (LogicBehaviour* b : engine::Object::FindObjectsOfType<LogicBehaviour>()) {
        if (b->needUpdate()) update.push_back(b);
        if (b->needLateUpdate()) late.push_back(b);
    }
    const std::size_t before = benchsupport::Allocations();
    for (auto _ : state) {
        for (LogicBehaviour* b : update) b->LogicUpdate();
        for (LogicBehaviour* b : late) b->LogicLateUpdate();
    }
    Report(state, n, before);
    engine::PlayerLoop::Reset();
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);
}
BENCHMARK(BM_LogicTickBefore)->Name("BM_LogicTick/before")->Apply(Sizes);
BENCHMARK(BM_LogicTickAfter)->Name("BM_LogicTick/after")->Apply(Sizes);
BENCHMARK(BM_LogicTickFloor)->Name("BM_LogicTick/floor")->Apply(Sizes);

}  // namespace
