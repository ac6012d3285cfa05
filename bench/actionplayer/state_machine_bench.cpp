// 1,000 machines of 4 states and 6 actions each, stepped by hand at 30 Hz: time per machine per
// step and heap allocations per step (the steady state should allocate nothing).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "actionplayer/base_action.h"
#include "actionplayer/state_data.h"
#include "actionplayer/state_machine.h"
#include "actionplayer/state_machine_data.h"
#include "engine/log.h"
#include "variables/value_sources.h"

namespace {

std::atomic<long long> g_allocations{0};

}  // namespace

// Counting allocator of this benchmark binary (malloc and free underneath).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace ActionPlayer;

long long g_hooks = 0;

class BenchActionData;

class BenchAction : public BaseUpdatableAction {
public:
    const BaseActionData* actionData() const override;
    const BenchActionData* data = nullptr;

protected:
    void UpdateInternal() override { ++g_hooks; }
};

class BenchActionData : public BaseUpdatableActionData {
public:
    const char* typeName() const override { return "bench.BenchActionData"; }
    std::unique_ptr<BaseAction> CreateInstance() override {
        auto action = BaseAction::Pop<BenchAction>();
        action->data = this;
        return action;
    }
};

const BaseActionData* BenchAction::actionData() const {
    return data;
}

// States chained A > B > C > D > A, 30 frames at 30 frames per second; per state six actions:
// two "Set" (instant), three "Update" ranges and one endless update, one gated by a condition.
std::unique_ptr<StateMachineData> MakeData() {
    auto data = std::make_unique<StateMachineData>();
    data->name = "Bench";
    const char* names[] = {"A", "B", "C", "D"};
    for (const char* name : names) {
        auto state = std::make_unique<StateData>();
        state->stateName = name;
        state->nextType = NextType::ToState;
        const int ranges[6][2] = {{0, 1}, {5, 6}, {0, 10}, {8, 20}, {15, 30}, {3, 4}};
        for (int i = 0; i < 6; ++i) {
            auto action = std::make_unique<BenchActionData>();
            action->actionData.start = ranges[i][0];
            action->actionData.end = ranges[i][1];
            action->update = i >= 2;
            action->endless = i == 5;
            if (i == 3) action->updateCond = std::make_shared<Struct<bool>::Const>(true);
            state->AddAction(std::move(action));
        }
        data->AddState(std::move(state));
    }
    for (int i = 0; i < 4; ++i) data->stateDatas[i]->nextStateData = data->stateDatas[(i + 1) % 4];
    data->ValidateData();
    return data;
}

void BM_StepMachinesAt30Hz(benchmark::State& bench) {
    engine::Debug::SetStderrSink(false);
    constexpr int kMachines = 1000;
    auto data = MakeData();
    std::vector<std::unique_ptr<StateMachine>> machines;
    for (int i = 0; i < kMachines; ++i) {
        auto machine = std::make_unique<StateMachine>(nullptr);
        machine->data = data.get();
        machine->LoadData();
        machine->Init();
        machine->Start();
        machine->Update(static_cast<float>(i % 120) / 30.0f);  // spread the machines over the cycle
        machines.push_back(std::move(machine));
    }
    const float step = 1.0f / 30.0f;
    // Warm every pool and slot: one whole cycle of the four states.
    for (int s = 0; s < 150; ++s) {
        for (auto& m : machines) m->Update(step);
    }
    const long long before = g_allocations.load();
    long long steps = 0;
    for (auto _ : bench) {
        for (auto& m : machines) m->Update(step);
        ++steps;
    }
    const long long allocations = g_allocations.load() - before;
    benchmark::DoNotOptimize(g_hooks);
    bench.SetItemsProcessed(steps * kMachines);
    bench.counters["ns_per_machine_step"] = benchmark::Counter(
        static_cast<double>(steps * kMachines), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    bench.counters["allocs_per_step"] =
        static_cast<double>(allocations) / static_cast<double>(steps ? steps : 1);
}
BENCHMARK(BM_StepMachinesAt30Hz)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
