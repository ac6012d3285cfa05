/*
 * Runs delayed tasks as coroutines, on frame time or on logic time. Each start call gets a
 * DelayedRun from Track and hands it with the task to a routine, which adds up its own time and
 * asks the run whether it is still live before it calls Enter, Do or Exit. Cancelling does not
 * stop a coroutine: it sets a flag on the run, and the routine ends when it next resumes. The list
 * of runs is shared by all managers.
 */
#include "actionplayer/tasks/delayed_task_manager.h"

#include <algorithm>
#include <cmath>

#include "core/logic_pool.h"
#include "core/logic_time.h"
#include "engine/exception.h"
#include "engine/guard.h"
#include "engine/node.h"
#include "engine/time.h"
#include "variables/cast_cache.h"

namespace ActionPlayer {

namespace {

// Holds the runs weakly, so the list never keeps one alive; Track sweeps out the expired entries.
std::vector<std::weak_ptr<DelayedRun>>& Runs() {
    static std::vector<std::weak_ptr<DelayedRun>> runs;
    return runs;
}

// A delay that is not a number would make a routine that never ends: it counts as 0.
float Delay(float seconds) {
    return std::isnan(seconds) ? 0.0f : seconds;
}

// With delays 1 and 3, t = 1.5 gives 0.5 / 2 = 0.25. The routines call this only while t is below
// exitDelay and after the enter wait, so the divisor is above 0.
float Progress(float t, float enterDelay, float exitDelay) {
    const float p = (t - enterDelay) / (exitDelay - enterDelay);
    return p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
}

// Frame time: the engine's scaled frame delta.
float FrameDelta() {
    return engine::Time::deltaTime();
}

// A failing task call is logged and ends its routine there; it never reaches the logic tick (which
// would end the tick for every unit) or the caller that scheduled it.
template <class Call>
bool Step(Call&& call) {
    // False tells a durational routine to stop: after a failing Enter or Do it ends without
    // calling Exit.
    return engine::GuardedCall("a delayed task", std::forward<Call>(call));
}

// --- logic-time routines ---

LogicRoutine InstantOnLogicTime(InstantTaskPtr task, std::shared_ptr<DelayedRun> run, float delay) {
    // The parameters are taken by value, so the coroutine frame keeps the task and the run across
    // each wait. For a delay of 0.05 and ticks of 0.02, t goes 0.02, 0.04, 0.06 and the task runs
    // on the third resume.
    float t = 0.0f;
    while (t < delay) {
        co_yield nullptr;
        if (!run->live()) co_return;
        t += LogicTime::logicDeltaTime();
    }
    // With a delay of 0 or less the loop is skipped, so this is the only live check.
    if (run->live()) Step([&] { task->Do(run->table()); });
}

LogicRoutine InstantOnLogicFrames(InstantTaskPtr task, std::shared_ptr<DelayedRun> run, std::int32_t frame) {
    // Counts resumes, not seconds, so the length of a tick does not matter.
    std::int32_t i = 0;
    while (i < frame) {
        co_yield nullptr;
        if (!run->live()) co_return;
        ++i;
    }
    if (run->live()) Step([&] { task->Do(run->table()); });
}

LogicRoutine DurationalOnLogicTime(DurationalTaskPtr task, std::shared_ptr<DelayedRun> run, float enterDelay,
                                   float exitDelay) {
    float t = 0.0f;
    while (t < enterDelay) {
        co_yield nullptr;
        if (!run->live()) co_return;
        t += LogicTime::logicDeltaTime();
    }
    if (!run->live() || !Step([&] { task->Enter(run->table()); })) co_return;
    // Read once, after Enter: a later change of the answer has no effect on this run.
    const bool update = task->needUpdate();
    for (;;) {
        // Enter, Do or anything during the wait may have cancelled the run; it then ends here
        // without Exit.
        if (!run->live()) co_return;
        // Tested before Do, so no closing update at progress 1 is sent. With delays 1 and 2 and
        // ticks of 0.25, Do gets 0, 0.25, 0.5 and 0.75, then Exit runs at t = 2.
        if (t >= exitDelay) {
            Step([&] { task->Exit(run->table()); });
            co_return;
        }
        if (update && !Step([&] { task->Do(run->table(), Progress(t, enterDelay, exitDelay)); })) co_return;
        co_yield nullptr;
        t += LogicTime::logicDeltaTime();
    }
}

// --- frame-time routines ---

engine::Coroutine InstantOnFrameTime(InstantTaskPtr task, std::shared_ptr<DelayedRun> run, float delay) {
    float t = 0.0f;
    while (t < delay) {
        co_await engine::NextFrame{};
        if (!run->live()) co_return;
        t += FrameDelta();
    }
    if (run->live()) Step([&] { task->Do(run->table()); });
}

// The frame-time twin of DurationalOnLogicTime, with the same order of checks; a change to one
// usually belongs in both.
engine::Coroutine DurationalOnFrameTime(DurationalTaskPtr task, std::shared_ptr<DelayedRun> run,
                                        float enterDelay, float exitDelay) {
    float t = 0.0f;
    while (t < enterDelay) {
        co_await engine::NextFrame{};
        if (!run->live()) co_return;
        t += FrameDelta();
    }
    if (!run->live() || !Step([&] { task->Enter(run->table()); })) co_return;
    const bool update = task->needUpdate();
    for (;;) {
        if (!run->live()) co_return;
        if (t >= exitDelay) {
            Step([&] { task->Exit(run->table()); });
            co_return;
        }
        if (update && !Step([&] { task->Do(run->table(), Progress(t, enterDelay, exitDelay)); })) co_return;
        co_await engine::NextFrame{};
        t += FrameDelta();
    }
}

// A unit handed out by the logic pool gets a watch on its node, so that its return to the pool
// cancels what was scheduled on it.
void WatchIfPooled(IVariableTable* table) {
    auto* unit = variables::CachedDynamicCast<LogicBehaviour>(table);
    // The alive test must come before node() is used on the unit.
    if (unit == nullptr || !engine::IsAlive(unit) || LogicPool::instance() == nullptr) return;
    if (!LogicPoolExtension::IsPoolObject(unit)) return;
    engine::Node& node = unit->node();
    auto* watch = node.GetComponent<DelayedTaskPoolWatch>();
    if (watch == nullptr) watch = node.AddComponent<DelayedTaskPoolWatch>();
    // Each table is listed once, however many tasks are scheduled on it.
    if (std::find(watch->tables.begin(), watch->tables.end(), table) == watch->tables.end())
        watch->tables.push_back(table);
}

}  // namespace

// m_tracked records that the table was an engine object, so an empty m_object later means it was
// destroyed. For any other table the run cannot notice its end and relies on Cancel or the loss of
// the manager.
DelayedRun::DelayedRun(IVariableTable* table, engine::Object* owner) : m_table(table), m_owner(owner) {
    if (auto* object = variables::CachedDynamicCast<engine::Object>(table)) {
        m_object = object;
        m_tracked = true;
    }
}

// The run is listed before its routine takes the first step, so a cancel made during that step
// already finds it.
std::shared_ptr<DelayedRun> DelayedTaskManager::Track(IVariableTable* variableTable) {
    auto run = std::make_shared<DelayedRun>(variableTable, this);
    auto& runs = Runs();
    std::erase_if(runs, [](const std::weak_ptr<DelayedRun>& r) { return r.expired(); });
    runs.push_back(run);
    WatchIfPooled(variableTable);
    return run;
}

// Compares addresses and sets flags only, so the list does not change while it is walked.
void DelayedTaskManager::CancelTasksOf(const IVariableTable* variableTable) {
    for (const auto& weak : Runs()) {
        if (const auto run = weak.lock(); run && run->table() == variableTable) run->Cancel();
    }
}

std::size_t DelayedTaskManager::pendingCount() {
    std::size_t n = 0;
    for (const auto& weak : Runs()) {
        if (const auto run = weak.lock(); run && run->live()) ++n;
    }
    return n;
}

DelayedTaskManager& DelayedTaskManager::Require() {
    DelayedTaskManager* manager = instance();
    if (manager == nullptr)
        throw engine::NullReferenceException("DelayedTaskManager: no manager in the scene");
    return *manager;
}

void DelayedTaskManager::StartDelayTask(InstantTaskPtr task, IVariableTable* variableTable, float delay) {
    // Leaves before Track, so a null task adds neither a run nor a watch.
    if (!task) return;
    StartCoroutine(InstantOnFrameTime(std::move(task), Track(variableTable), Delay(delay)));
}

void DelayedTaskManager::StartLogicDelayTask(InstantTaskPtr task, IVariableTable* variableTable,
                                             float delay) {
    if (!task) return;
    StartLogicCoroutine(InstantOnLogicTime(std::move(task), Track(variableTable), Delay(delay)));
}

// The argument type picks the overload: 2 waits two ticks, 2.0f waits two seconds.
void DelayedTaskManager::StartLogicDelayTask(InstantTaskPtr task, IVariableTable* variableTable,
                                             std::int32_t frame) {
    if (!task) return;
    StartLogicCoroutine(InstantOnLogicFrames(std::move(task), Track(variableTable), frame));
}

// Both delays count from this call, not from each other: 1 and 3 give a window of two seconds. If
// exitDelay is not above enterDelay, Enter and Exit run in the same step with no Do.
void DelayedTaskManager::StartDurationalDelayTask(DurationalTaskPtr task, IVariableTable* variableTable,
                                                  float enterDelay, float exitDelay) {
    if (!task) return;
    StartCoroutine(
        DurationalOnFrameTime(std::move(task), Track(variableTable), Delay(enterDelay), Delay(exitDelay)));
}

void DelayedTaskManager::StartDurationalDelayLogicTask(DurationalTaskPtr task, IVariableTable* variableTable,
                                                       float enterDelay, float exitDelay) {
    if (!task) return;
    StartLogicCoroutine(
        DurationalOnLogicTime(std::move(task), Track(variableTable), Delay(enterDelay), Delay(exitDelay)));
}

// The tables stay listed, so the watch also serves the unit's next life.
void DelayedTaskPoolWatch::OnDisable() {
    for (IVariableTable* table : tables) DelayedTaskManager::CancelTasksOf(table);
}

}  // namespace ActionPlayer
