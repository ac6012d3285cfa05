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
    std::vector<std::function<void()>> frameEndTasks;
};

LoopState& State() {
    static LoopState state;
    return state;
}

using FrameList = std::vector<Ref<Component>> detail::UpdateLists::*;

// Calls `call` on the phase's list as it stands when the phase begins. Hooks may enable, disable,
// add or destroy components: that only notes the change, the list in hand is neither patched,
// rebuilt nor resized until the next phase begins, and each entry is checked again right before
// its call (a handle to a freed component reads as null).
// While no object has been freed since the lists were last rid of gone entries, every entry is
// alive and its handle is not looked up.
template <class F>
void ForEachUpdatable(FrameList which, F&& call) {
    const detail::UpdateLists& lists = detail::CurrentUpdateLists();
    const std::vector<Ref<Component>>& list = lists.*which;
    const std::uint64_t liveWhileFreed = lists.liveWhileFreed;
    for (std::size_t i = 0, n = list.size(); i < n; ++i) {
        Component* c = detail::ObjectsFreed() == liveWhileFreed ? list[i].unchecked() : list[i].get();
        if (c == nullptr || !c->isActiveAndEnabled() || c->destroyRequested()) continue;
        try {
            call(*c);
        } catch (const std::exception& e) {
            Debug::LogException(e);
        }
    }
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
        ForEachUpdatable(&detail::UpdateLists::fixedUpdate, [](Component& c) { c.FixedUpdate(); });
        detail::ResumeRoutines(WaitKind::FixedUpdate);
    }
    Lifecycle::RunPendingStarts();
    ForEachUpdatable(&detail::UpdateLists::update, [](Component& c) { c.Update(); });
    detail::RunDueInvokes();
    detail::ResumeRoutines(WaitKind::NextFrame);
    ForEachUpdatable(&detail::UpdateLists::lateUpdate, [](Component& c) { c.LateUpdate(); });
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
