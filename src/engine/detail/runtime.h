// Internal state shared by the object model, the routines and the player loop.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/coroutine.h"
#include "engine/ref.h"

namespace engine {

class Component;
class Node;
class Object;
class Scene;

/// The lifecycle transitions; every hook call goes through a guard that logs exceptions.
struct Lifecycle {
    /// Runs Awake and OnEnable below `node` (in tree order) for components not yet in that state.
    static void Activate(Node& node);
    /// Runs OnDisable below `node` and stops the routines of its components.
    static void Deactivate(Node& node);
    /// Awake (first time) and OnEnable for one component on an active node.
    static void Bring(Component& c);
    static void EnableComponent(Component& c);
    static void DisableComponent(Component& c);
    /// Disable and destroy hooks, then detach and free.
    static void DestroyNow(Object& object);
    /// Runs Start of components that became active, in the order they did.
    static void RunPendingStarts();
    /// Queues an object for destruction at the end of the frame (or later with a delay).
    static void QueueDestroy(Object& object, float delay);
    /// Marks an object (and a node's subtree) as going: it gets no more hooks this frame.
    static void MarkGoing(Object& object);
    /// Destroys queued objects whose time has come, including those queued while doing so.
    static void ProcessDestroyQueue();
    /// All components in scene order whose hooks may run now (started, enabled, active), one list
    /// per per-frame hook, each holding only the components whose class overrides that hook.
    static void CollectUpdatable(std::vector<Ref<Component>>& fixedUpdate,
                                 std::vector<Ref<Component>>& update,
                                 std::vector<Ref<Component>>& lateUpdate);
    /// Started, live, not going, on a node the full walk enters: what CollectUpdatable lists.
    static bool Updatable(const Component& c);
    /// Updatable but for its node: started, live and not going.
    static bool UpdatableOnItsNode(const Component& c);
    /// The per-frame hooks the component's class overrides (looked up once).
    static std::uint8_t FrameHooksOf(Component& c);
    /// Bumped by every change that can alter what CollectUpdatable returns: a component started,
    /// enabled, disabled or going; a node activated, deactivated, going, added, moved or reordered;
    /// a scene loaded or unloaded. The player loop brings its lists up to date only when it changed.
    static std::uint64_t updatableGeneration;
    /// Bumped with it by every change that may take a component off the lists; an addition alone
    /// (AdditionNoted: a start, an enable, an activation, a node appended) leaves it, and the lists
    /// are then not searched for entries to drop.
    static std::uint64_t removableGeneration;
    static void UpdatableChanged() {
        ++updatableGeneration;
        ++removableGeneration;
    }
    static void AdditionNoted() { ++updatableGeneration; }
    /// An addition the update lists take in place: a component that may have become updatable, or
    /// a node whose subtree may hold such components. Removals need no note (the lists drop
    /// entries that are no longer updatable).
    static void NoteUpdatable(Component& c);
    static void NoteUpdatable(Node& node);
    /// A change of tree order (siblings reordered, a node moved to another parent or scene): the
    /// update lists are rebuilt by a full walk.
    static void NoteOrderChanged();
    static void Reset();
    /// While suspended, added components and activated nodes wait for ResumeAfterBuild.
    static int suspendDepth;
};

/// Access to the ownership lists of scenes and nodes.
struct SceneAccess {
    static std::deque<std::unique_ptr<Node>>& Roots(Scene& scene);
    /// Moves a root node (with its subtree) to the end of another scene's roots.
    static void MoveRoot(Node& root, Scene& to);
    /// Takes ownership of `node` out of its parent or scene; it is then owned by the caller.
    static std::unique_ptr<Node> Detach(Node& node);
    static void AppendRoot(Scene& scene, std::unique_ptr<Node> node);
    static void AppendChild(Node& parent, std::unique_ptr<Node> node);
    static void MarkTemplateRoot(Node& node);
    static std::unique_ptr<Node> NewNode(std::string name);
};

namespace detail {

// Frame routines.
CoroutineHandle StartRoutine(Component& owner, Coroutine routine);
void StopRoutine(std::uint64_t id);
void StopRoutinesOf(const Component& owner);
bool RoutineRunning(std::uint64_t id);
/// Resumes routines whose wait of that kind is over. NextFrame, Seconds, SecondsRealtime and
/// Until are one phase (after Update).
void ResumeRoutines(WaitKind phase);
void ResetRoutines();
/// Number of engine objects freed so far (it only grows): a pass over handles that were all live
/// when it last read this can tell that none of them has gone since. Inline: the routine pass
/// reads it for every entry.
extern std::uint64_t g_objectsFreed;
inline std::uint64_t ObjectsFreed() {
    return g_objectsFreed;
}

// Delayed calls.
void ScheduleInvoke(Component& owner, std::string name, float delay, float rate);
void CancelInvokes(const Component& owner, const std::string* name);
bool HasInvokes(const Component& owner, const std::string* name);
void RunDueInvokes();
void ResetInvokes();

// Clock state, advanced by the player loop.
void BeginFrameClock(float realDelta);
bool NextFixedStep();
void EndFixedSteps();
void ResetClocks();

// The components each per-frame hook runs on, in tree order.
struct UpdateLists {
    std::vector<Ref<Component>> fixedUpdate;
    std::vector<Ref<Component>> update;
    std::vector<Ref<Component>> lateUpdate;
    /// While ObjectsFreed() equals this, every entry's component is alive: the count when the
    /// lists were last rid of every entry that had gone (each one added since was alive).
    std::uint64_t liveWhileFreed = ~std::uint64_t{0};
};
/// The lists as of now (what Lifecycle::CollectUpdatable gives): unchanged when nothing changed
/// since the last call, else patched in place from the changes noted since, or rebuilt. The
/// caller may walk a list while hooks run: nothing changes it until the next call.
UpdateLists& CurrentUpdateLists();

// Player-loop extension points: subsystems of the engine (resources, preferences) clear their
// state on PlayerLoop::Reset and run work at the end of each frame.
std::vector<std::function<void()>>& ResetHandlers();
void AtFrameEnd(std::function<void()> task);
/// Called at the very end of every frame, in registration order (kept across Reset).
std::vector<std::function<void()>>& FrameEndHandlers();

}  // namespace detail
}  // namespace engine
