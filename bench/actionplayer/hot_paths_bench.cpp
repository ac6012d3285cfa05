// Before and after, in one run, for the checks and lookups on a machine's per-step and
// per-transition paths. Each benchmark times both forms over the same inputs, alternately, and
// reports nanoseconds per operation for each and their ratio (speedup = before / after).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <typeindex>
#include <vector>

#include "actionplayer/base_action.h"
#include "actionplayer/callback_list.h"
#include "actionplayer/state_data.h"
#include "actionplayer/state_machine.h"
#include "actionplayer/state_machine_data.h"
#include "bench/actionplayer/previous_forms.h"
#include "engine/log.h"

namespace {

using namespace ActionPlayer;
using Clock = std::chrono::steady_clock;

constexpr int kOps = 1000;

// Runs `before` and `after` (each kOps operations) once per iteration and reports both and
// their ratio.
template <class Before, class After>
void Compare(benchmark::State& bench, Before&& before, After&& after) {
    double beforeNs = 0;
    double afterNs = 0;
    long long rounds = 0;
    for (auto _ : bench) {
        const auto t0 = Clock::now();
        before();
        const auto t1 = Clock::now();
        after();
        const auto t2 = Clock::now();
        beforeNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        afterNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        ++rounds;
    }
    const double ops = static_cast<double>(rounds) * kOps;
    bench.counters["before_ns"] = beforeNs / ops;
    bench.counters["after_ns"] = afterNs / ops;
    bench.counters["speedup"] = afterNs > 0 ? beforeNs / afterNs : 0;
}

// The question every state update asks of its play-speed listeners: is there any?
void BM_ListenerEmptinessCheck(benchmark::State& bench) {
    std::vector<std::unique_ptr<apbench::AtomicPublishedList>> previous;
    std::vector<std::unique_ptr<CallbackList<float, float, float>>> lists;
    for (int i = 0; i < kOps; ++i) {
        previous.push_back(std::make_unique<apbench::AtomicPublishedList>());
        lists.push_back(std::make_unique<CallbackList<float, float, float>>());
        if (i % 10 == 0) {  // a few states have a listener
            previous.back()->Add(i);
            lists.back()->Add([](float, float, float) {});
        }
    }
    Compare(
        bench,
        [&] {
            int listened = 0;
            for (const auto& l : previous) listened += !l->empty();
            benchmark::DoNotOptimize(listened);
        },
        [&] {
            int listened = 0;
            for (const auto& l : lists) listened += !l->empty();
            benchmark::DoNotOptimize(listened);
        });
}
BENCHMARK(BM_ListenerEmptinessCheck);

// Four states chained A > B > C > D > A by name.
std::unique_ptr<StateMachineData> Chain() {
    auto data = std::make_unique<StateMachineData>();
    data->name = "Chain";
    const char* names[] = {"Attack_Combo_1", "Attack_Combo_2", "Attack_Combo_3", "Attack_Recover"};
    for (const char* name : names) {
        auto state = std::make_unique<StateData>();
        state->stateName = name;
        state->nextType = NextType::ToState;
        data->AddState(std::move(state));
    }
    for (int i = 0; i < 4; ++i) data->stateDatas[i]->nextStateData = data->stateDatas[(i + 1) % 4];
    data->ValidateData();
    return data;
}

// The end of a state: which state follows? Before: the next state's name through the machine's
// name index; after: the target matched once at load.
void BM_NextStateAtTheEndOfAState(benchmark::State& bench) {
    engine::Debug::SetStderrSink(false);
    auto data = Chain();
    StateMachine machine(nullptr);
    machine.data = data.get();
    machine.LoadData();
    std::vector<State*> visits;
    for (int i = 0; i < kOps; ++i) visits.push_back(machine.states[static_cast<std::size_t>(i % 4)].get());
    Compare(
        bench,
        [&] {
            for (State* s : visits)
                benchmark::DoNotOptimize(machine.GetState(s->data->nextStateData->stateName));
        },
        [&] {
            for (State* s : visits) benchmark::DoNotOptimize(s->GetNextState());
        });
}
BENCHMARK(BM_NextStateAtTheEndOfAState);

class PooledAction : public BaseAction {
public:
    const BaseActionData* actionData() const override { return nullptr; }
};

// The release of an action at state exit. Before: its pool looked up by its class; after: the
// pool the instance came from.
void BM_ReleaseToPool(benchmark::State& bench) {
    std::vector<std::unique_ptr<BaseAction>> taken;
    taken.reserve(kOps);
    auto takeAll = [&] {
        for (int i = 0; i < kOps; ++i) taken.push_back(BaseAction::Pop<PooledAction>());
    };
    takeAll();
    for (auto& a : taken) BaseAction::Push(std::move(a));
    taken.clear();
    double beforeNs = 0;
    double afterNs = 0;
    long long rounds = 0;
    for (auto _ : bench) {
        takeAll();
        const auto t0 = Clock::now();
        for (auto& a : taken) {
            const BaseAction& instance = *a;
            RecyclePoolBase::Find(std::type_index(typeid(instance)))->Push(std::move(a));
        }
        const auto t1 = Clock::now();
        taken.clear();
        takeAll();
        const auto t2 = Clock::now();
        for (auto& a : taken) BaseAction::Push(std::move(a));
        const auto t3 = Clock::now();
        taken.clear();
        beforeNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        afterNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
        ++rounds;
    }
    const double ops = static_cast<double>(rounds) * kOps;
    bench.counters["before_ns"] = beforeNs / ops;
    bench.counters["after_ns"] = afterNs / ops;
    bench.counters["speedup"] = afterNs > 0 ? beforeNs / afterNs : 0;
}
BENCHMARK(BM_ReleaseToPool);

}  // namespace

BENCHMARK_MAIN();
