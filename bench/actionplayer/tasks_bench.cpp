// 1,000 machines whose states set, keep and modify variables of their unit every frame, stepped by
// hand at 32 Hz: time per task call and heap allocations per tick (the steady state should allocate
// nothing).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "actionplayer/player.h"
#include "actionplayer/state_data.h"
#include "actionplayer/state_machine.h"
#include "actionplayer/state_machine_data.h"
#include "actionplayer/tasks/modify_task.h"
#include "actionplayer/tasks/task_actions.h"
#include "actionplayer/tasks/variable_tasks.h"
#include "engine/component.h"
#include "engine/log.h"
#include "variables/numeric_mod_table.h"
#include "variables/variable_catalog.h"

namespace {

// Raised by the replaced operator new below and read only as a difference around the timed loop,
// so allocations during setup, calibration and warm-up stay out of the reported figure.
std::atomic<long long> g_allocations{0};

}  // namespace

// Counting allocator of this benchmark binary (malloc and free underneath).
void* operator new(std::size_t size) {
    // Relaxed order is enough: the counter is a plain tally and no other memory is published
    // through it.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for exhaustion here, while operator new must
    // return a non-null pointer even for size 0; hence at least one byte is requested.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
// The compiler may call this sized form instead of the plain one, so both are replaced to pair
// free with the malloc above.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace ActionPlayer;

/// A unit's variables: a speed that is modified, a counter that is kept and a value that is set.
class BenchUnit : public engine::Component, public IVariableTable {
public:
    std::string name() const override { return "unit"; }
    NumericModTable* modTable() override { return &mods; }
    float speed = 6.5f;
    float value = 0.0f;
    std::int32_t counter = 0;
    bool stunned = false;
    // Holds the address of its own unit, so a unit must stay where it was built; Machine therefore
    // keeps it behind a unique_ptr and moves only the pointer.
    NumericModTable mods{this};
};

// Each expansion is an accessor without state of its own: the table passed in is taken as a
// BenchUnit and one member is read or written. Member also becomes the variable's name, so
// SpeedVar reports "speed".
#define BENCH_VAR(Class, Type, Member)                                                                  \
    class Class final : public Variable<Type> {                                                         \
    public:                                                                                             \
        Type GetValue(IVariableTable* t) const override { return variables::As<BenchUnit>(t)->Member; } \
        void SetValue(IVariableTable* t, Type v) override { variables::As<BenchUnit>(t)->Member = v; }  \
        std::string variableName() const override { return #Member; }                                   \
        std::type_index variableTableType() const override { return typeid(BenchUnit); }                \
    };
BENCH_VAR(SpeedVar, float, speed)
BENCH_VAR(ValueVar, float, value)
BENCH_VAR(CounterVar, std::int32_t, counter)
BENCH_VAR(StunnedVar, bool, stunned)
#undef BENCH_VAR

long long g_taskCalls = 0;

/// Counts the calls of the task it wraps (the calibration machine only).
class CountedInstant : public SingletonInstantTask {
public:
    explicit CountedInstant(InstantTaskPtr t) : inner(std::move(t)) {}
    InstantTaskPtr inner;
    void Do(IVariableTable* table) override {
        ++g_taskCalls;
        inner->Do(table);
    }
};
// Enter, Do and Exit count as one call each, so a task that is entered, updated five times and
// exited adds 7.
class CountedDurational : public SingletonDurationalTask {
public:
    explicit CountedDurational(DurationalTaskPtr t) : inner(std::move(t)) {}
    DurationalTaskPtr inner;
    // Forwarded so that the wrapped task is driven just as the bare one would be; otherwise the
    // calibrated count would not fit the timed machines.
    bool needUpdate() const override { return inner->needUpdate(); }
    void Enter(IVariableTable* table) override {
        ++g_taskCalls;
        inner->Enter(table);
    }
    void Do(IVariableTable* table, float t) override {
        ++g_taskCalls;
        inner->Do(table, t);
    }
    void Exit(IVariableTable* table) override {
        ++g_taskCalls;
        inner->Exit(table);
    }
};

// T comes from the argument's type, which must match the task's value type: hence 1.0f for floats
// and std::int32_t{3} for the counter.
template <class T>
ValuePtr<T> Const(T v) {
    return std::make_shared<typename Struct<T>::Const>(v);
}

// Two states A > B > A of 16 frames at 32 fps; each holds a set task every frame, a keep task with
// updates over the whole state and a modify task (add, scale and a kept flag) over its first half.
std::unique_ptr<StateMachineData> MakeData(bool counted) {
    auto data = std::make_unique<StateMachineData>();
    data->name = counted ? "Counted" : "Bench";
    for (const char* name : {"A", "B"}) {
        auto state = std::make_unique<StateData>();
        state->stateName = name;
        // 16 frames at 32 per second last 0.5 s, which is 16 steps of kStep.
        state->frameCount = 16;
        state->frameRate = 32;
        state->nextType = NextType::ToState;

        auto set = std::make_shared<SetFloat>();
        set->target = Struct<float>::Ref(std::make_shared<ValueVar>());
        set->value = Const(1.0f);
        auto setAction = std::make_unique<InstantTaskActionData>();
        setAction->actionData.start = 0;
        setAction->actionData.end = 16;
        setAction->update = true;
        // The explicit InstantTaskPtr on both arms gives the conditional one type; shared pointers
        // to two unrelated task classes would not convert to each other.
        setAction->task =
            counted ? InstantTaskPtr(std::make_shared<CountedInstant>(set)) : InstantTaskPtr(set);
        state->AddAction(std::move(setAction));

        auto keep = std::make_shared<KeepInt>();
        keep->target = Struct<std::int32_t>::Ref(std::make_shared<CounterVar>());
        keep->value = Const(std::int32_t{3});
        keep->resetValue = Const(std::int32_t{0});
        keep->update = true;
        auto keepAction = std::make_unique<DurationalTaskActionData>();
        keepAction->actionData.start = 0;
        keepAction->actionData.end = 16;
        keepAction->task =
            counted ? DurationalTaskPtr(std::make_shared<CountedDurational>(keep)) : DurationalTaskPtr(keep);
        state->AddAction(std::move(keepAction));

        auto modify = std::make_shared<ModifyTask>();
        modify->targetTable =
            Class<IVariableTable*>::Ref(VariableCatalog::Instance().Create("GetSelfScriptVariable"));
        auto add = std::make_shared<ModifyAddFloat>();
        add->targetVariable = Struct<float>::Ref(std::make_shared<SpeedVar>());
        add->modifyValue = Const(2.0f);
        auto scale = std::make_shared<ModifyScaleFloat>();
        scale->targetVariable = Struct<float>::Ref(std::make_shared<SpeedVar>());
        scale->modifyValue = Const(1.5f);
        auto stun = std::make_shared<ModifyKeepBool>();
        stun->targetVariable = Struct<bool>::Ref(std::make_shared<StunnedVar>());
        stun->modifyValue = Const(true);
        // Add and scale both target speed, through separate SpeedVar objects that reach the same
        // member; the third item targets stunned.
        modify->modifyItems = {add, scale, stun};
        auto modifyAction = std::make_unique<DurationalTaskActionData>();
        modifyAction->actionData.start = 0;
        // Ending at frame 8 of 16 makes the modification start and finish within each state, so a
        // cycle times its entry and removal twice as well as its updates.
        modifyAction->actionData.end = 8;
        modifyAction->task = counted ? DurationalTaskPtr(std::make_shared<CountedDurational>(modify))
                                     : DurationalTaskPtr(modify);
        state->AddAction(std::move(modifyAction));

        data->AddState(std::move(state));
    }
    // The links can be set only once both states are in the list, and they are in place before
    // ValidateData runs.
    data->stateDatas[0]->nextStateData = data->stateDatas[1];
    data->stateDatas[1]->nextStateData = data->stateDatas[0];
    data->ValidateData();
    return data;
}

// Members are destroyed in reverse order, so the player goes before the unit that its userData
// points to.
struct Machine {
    std::unique_ptr<BenchUnit> unit = std::make_unique<BenchUnit>();
    std::unique_ptr<Player> player = std::make_unique<Player>();
};

// The player keeps a raw pointer to data, so the caller must keep data alive longer than the
// machine. The fields are filled in before ResetPlayer, after which callers use stateMachine().
Machine MakeMachine(StateMachineData& data) {
    Machine m;
    m.player->data = &data;
    m.player->userData = m.unit.get();
    m.player->updateMode = PlayMode::Manual;
    m.player->ResetPlayer();
    return m;
}

// 1/32 is exact in binary floating point, so 16 steps add up to exactly 0.5 s and state changes
// don't drift against the step count.
constexpr float kStep = 1.0f / 32.0f;
constexpr int kCycle = 32;  // steps of one A > B cycle

// Counts the task calls of one cycle on a wrapped machine, then times 1,000 machines with bare
// tasks and multiplies, so that counting costs nothing in the measured loop.
void BM_TaskMachinesAt32Hz(benchmark::State& bench) {
    engine::Debug::SetStderrSink(false);
    constexpr int kMachines = 1000;

    // Calibration: the task calls of one whole cycle, counted on a machine of the same shape.
    auto countedData = MakeData(true);
    Machine counted = MakeMachine(*countedData);
    // The first cycle includes the machine's start, so it is run uncounted; the counter is then
    // cleared and the second, steady cycle is measured.
    for (int s = 0; s < kCycle; ++s) counted.player->stateMachine()->Update(kStep);
    g_taskCalls = 0;
    for (int s = 0; s < kCycle; ++s) counted.player->stateMachine()->Update(kStep);
    // An average over the cycle, since steps differ in their calls: 160 calls in 32 steps would
    // give 5 per step.
    const double callsPerMachineStep = static_cast<double>(g_taskCalls) / kCycle;

    auto data = MakeData(false);
    std::vector<Machine> machines;
    machines.reserve(kMachines);
    for (int i = 0; i < kMachines; ++i) {
        machines.push_back(MakeMachine(*data));
        // Offsets the machines by 0 to 31 steps (machine 33 gets 1), so each tick has a similar
        // mix of entries, updates and exits instead of all machines changing state together.
        for (int s = 0; s < i % kCycle; ++s) machines.back().player->stateMachine()->Update(kStep);
    }
    // Warm every pool, run record and modification record: two whole cycles.
    for (int s = 0; s < 2 * kCycle; ++s) {
        for (auto& m : machines) m.player->stateMachine()->Update(kStep);
    }
    const long long before = g_allocations.load();
    long long ticks = 0;
    for (auto _ : bench) {
        for (auto& m : machines) m.player->stateMachine()->Update(kStep);
        ++ticks;
    }
    // Taken before the counters are filled in, because inserting them can allocate.
    const long long allocations = g_allocations.load() - before;
    const double calls = callsPerMachineStep * kMachines * static_cast<double>(ticks);
    // As an inverted rate this is elapsed time divided by calls, in seconds, which the console
    // prints with a unit prefix such as n.
    bench.counters["ns_per_task"] =
        benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    bench.counters["tasks_per_tick"] = callsPerMachineStep * kMachines;
    // The divisor falls back to 1 so that a run without ticks doesn't divide by zero.
    bench.counters["allocs_per_tick"] =
        static_cast<double>(allocations) / static_cast<double>(ticks ? ticks : 1);
    // The units' variables are what the tasks produce: keep them observable.
    benchmark::DoNotOptimize(machines.front().unit->speed);
}
BENCHMARK(BM_TaskMachinesAt32Hz)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
