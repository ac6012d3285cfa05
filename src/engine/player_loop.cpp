#include "engine/player_loop.h"

#include <vector>

#include "engine/component.h"
#include "engine/detail/runtime.h"
#include "engine/exception.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace engine {
namespace {

struct Hook {
    std::uint64_t id;
    PlayerLoopPhase phase;
    std::function<void()> call;
};

struct LoopState {
    bool inFrame = false;
    std::vector<Hook> hooks;
    std::uint64_t nextHook = 1;
    std::vector<Ref<Component>> scratch;
    std::vector<std::function<void()>> frameEndTasks;
};

LoopState& State() {
    static LoopState state;
    return state;
}

template <class F>
void ForEachUpdatable(F&& call) {
    LoopState& s = State();
    std::vector<Ref<Component>> list;
    list.swap(s.scratch);
    Lifecycle::CollectUpdatable(list);
    for (auto& ref : list) {
        Component* c = ref.get();
        if (c == nullptr || !c->isActiveAndEnabled() || c->destroyRequested()) continue;
        try {
            call(*c);
        } catch (const std::exception& e) {
            Debug::LogException(e);
        }
    }
    list.clear();
    s.scratch.swap(list);
}

// A failing end-of-frame service is logged; the frame and the later services still complete.
void Guarded(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Debug::LogException(e);
    }
}

void RunHooks(PlayerLoopPhase phase) {
    std::vector<Hook> hooks = State().hooks;
    for (auto& h : hooks) {
        if (h.phase != phase) continue;
        try {
            h.call();
        } catch (const std::exception& e) {
            Debug::LogException(e);
        }
    }
}

struct FrameGuard {
    FrameGuard() { State().inFrame = true; }
    ~FrameGuard() {
        State().inFrame = false;
        detail::EndFixedSteps();
    }
};

}  // namespace

void PlayerLoop::RunFrame(float realDelta) {
    if (State().inFrame) throw InvalidOperationException("RunFrame called from inside a frame");
    FrameGuard guard;
    detail::BeginFrameClock(realDelta);
    Lifecycle::RunPendingStarts();
    while (detail::NextFixedStep()) {
        Lifecycle::RunPendingStarts();
        ForEachUpdatable([](Component& c) { c.FixedUpdate(); });
        detail::ResumeRoutines(WaitKind::FixedUpdate);
    }
    Lifecycle::RunPendingStarts();
    ForEachUpdatable([](Component& c) { c.Update(); });
    detail::RunDueInvokes();
    detail::ResumeRoutines(WaitKind::NextFrame);
    ForEachUpdatable([](Component& c) { c.LateUpdate(); });
    RunHooks(PlayerLoopPhase::Render);
    RunHooks(PlayerLoopPhase::PostRender);
    detail::ResumeRoutines(WaitKind::EndOfFrame);
    Lifecycle::ProcessDestroyQueue();
    SceneManager::ProcessPendingLoads();
    std::vector<std::function<void()>> tasks;
    tasks.swap(State().frameEndTasks);
    for (auto& t : tasks) Guarded(t);
    for (auto& handler : detail::FrameEndHandlers()) Guarded(handler);
}

bool PlayerLoop::inFrame() {
    return State().inFrame;
}

std::uint64_t PlayerLoop::AddHook(PlayerLoopPhase phase, std::function<void()> hook) {
    LoopState& s = State();
    s.hooks.push_back({s.nextHook, phase, std::move(hook)});
    return s.nextHook++;
}

void PlayerLoop::RemoveHook(std::uint64_t id) {
    std::erase_if(State().hooks, [id](const Hook& h) { return h.id == id; });
}

void PlayerLoop::Reset() {
    SceneManager::UnloadAll();
    detail::ResetRoutines();
    detail::ResetInvokes();
    Lifecycle::Reset();
    detail::ResetClocks();
    State().hooks.clear();
    State().frameEndTasks.clear();
    for (auto& reset : detail::ResetHandlers()) reset();
}

namespace detail {

std::vector<std::function<void()>>& ResetHandlers() {
    static std::vector<std::function<void()>> handlers;
    return handlers;
}

std::vector<std::function<void()>>& FrameEndHandlers() {
    static std::vector<std::function<void()>> handlers;
    return handlers;
}

void AtFrameEnd(std::function<void()> task) {
    State().frameEndTasks.push_back(std::move(task));
}

}  // namespace detail
}  // namespace engine
