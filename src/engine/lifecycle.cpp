// Lifecycle transitions of components and nodes, and the deferred destroy queue.
#include <algorithm>

#include "engine/detail/runtime.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/scratch_vector.h"
#include "engine/time.h"
#include "engine/type_registry.h"

namespace engine {
namespace {

// The handle reads null once the object is gone, so an entry may outlive its object. The due time
// is on the Time::timeAsDouble() clock.
struct PendingDestroy {
    Ref<Object> object;
    double due = 0.0;
};

// Work put off until RunPendingStarts and ProcessDestroyQueue drain it. Hooks running during a
// drain may append to the same vectors.
struct LifecycleState {
    std::vector<Ref<Component>> pendingStarts;
    std::vector<PendingDestroy> destroyQueue;
};

LifecycleState& State() {
    static LifecycleState state;
    return state;
}

// A std::exception from a hook is logged and the transition carries on, so one failing component
// does not stop the others.
template <class F>
void Guarded(F&& hook) {
    try {
        hook();
    } catch (const std::exception& e) {
        Debug::LogException(e);
    }
}

// The flag is the component's own startQueued_, which keeps it to one entry until RunPendingStarts
// clears it.
void QueueStart(Component& c, bool& queued) {
    if (queued) return;
    queued = true;
    State().pendingStarts.emplace_back(&c);
}

// Visits the subtree in tree order through handles, so hooks may add, move or destroy objects.
template <class F>
void ForEachComponentBelow(Node& node, F&& visit) {
    // Snapshot first: a hook that adds or removes components would invalidate iteration over the
    // node's own list.
    ScratchVector<Ref<Component>> components;
    for (auto& c : node.components()) components->emplace_back(c.get());
    Ref<Node> self(&node);
    for (auto& ref : *components)
        if (Component* c = ref.get()) visit(*c);
    // A hook may have destroyed this node, so its children can be read only after the handle is
    // checked.
    if (!self) return;
    ScratchVector<Ref<Node>> children;
    for (auto& child : node.children()) children->emplace_back(child.get());
    // A child that an earlier hook destroyed or moved to another parent is skipped.
    for (auto& child : *children)
        if (Node* n = child.get(); n != nullptr && n->parent() == &node) ForEachComponentBelow(*n, visit);
}

}  // namespace

int Lifecycle::suspendDepth = 0;
std::uint64_t Lifecycle::updatableGeneration = 0;
std::uint64_t Lifecycle::removableGeneration = 0;

// Flags the object, and for a node its whole subtree, without running hooks or freeing anything.
// Bring, RunPendingStarts and CollectUpdatable then pass over flagged components.
void Lifecycle::MarkGoing(Object& object) {
    UpdatableChanged();
    object.destroyRequested_ = true;
    auto* node = dynamic_cast<Node*>(&object);
    if (node == nullptr) return;
    for (auto& c : node->components_) c->destroyRequested_ = true;
    for (auto& child : node->children_) MarkGoing(*child);
}

// Takes a component as far as its state allows: Awake once, even when disabled, then OnEnable,
// then a queued Start. Each flag is set before its hook, so a nested call or an exception cannot
// run that hook twice.
void Lifecycle::Bring(Component& c) {
    Ref<Component> ref(&c);
    if (!c.awakened_) {
        c.awakened_ = true;
        Guarded([&] { c.Awake(); });
        if (!ref) return;
    }
    // Tested after Awake, which may have disabled the component, deactivated its node or requested
    // its destruction.
    if (c.enabled_ && !c.live_ && !c.destroyRequested() && c.node().activeInHierarchy()) {
        c.live_ = true;
        NoteUpdatable(c);
        Guarded([&] { c.OnEnable(); });
        if (ref && !c.started_) QueueStart(c, c.startQueued_);
    }
}

void Lifecycle::Activate(Node& node) {
    NoteUpdatable(node);
    ForEachComponentBelow(node, [](Component& c) {
        // Checked per component, because a descendant may be inactive itself and an earlier hook
        // may have switched off part of the tree.
        if (c.node().activeInHierarchy()) Bring(c);
    });
}

// Routines stop even for components that were not live, whereas DisableComponent leaves routines
// running.
void Lifecycle::Deactivate(Node& node) {
    ForEachComponentBelow(node, [](Component& c) {
        if (c.live_) {
            c.live_ = false;
            UpdatableChanged();
            Guarded([&] { c.OnDisable(); });
        }
        detail::StopRoutinesOf(c);
    });
}

// Bring tests enabled_, so the caller must have set it already. Under an inactive node nothing
// happens until Activate reaches the component.
void Lifecycle::EnableComponent(Component& c) {
    if (c.node().activeInHierarchy()) Bring(c);
}

void Lifecycle::DisableComponent(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    UpdatableChanged();
    Guarded([&] { c.OnDisable(); });
}

void Lifecycle::RunPendingStarts() {
    auto& pending = State().pendingStarts;
    // Starts queued by a Start run in the same pass.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        // Take the pointer, not a reference to the entry: Start may grow the vector and move its
        // storage.
        Component* c = pending[i].get();
        if (c == nullptr) continue;
        // Cleared before the checks, so a component skipped for being disabled can be queued again
        // by its next Bring.
        c->startQueued_ = false;
        // An object already on its way out gets no further hooks, Start included.
        if (c->started_ || !c->live_ || c->destroyRequested()) continue;
        c->started_ = true;
        NoteUpdatable(*c);
        Guarded([&] { c->Start(); });
    }
    pending.clear();
}

// Without a delay the subtree is flagged at once; with one, the object runs on unflagged until
// due. A node given 3 seconds at time 10 is due at 13; a zero-delay call at 11 adds a second
// entry, and the first later finds a null handle.
void Lifecycle::QueueDestroy(Object& object, float delay) {
    if (object.destroyRequested_ && delay <= 0.0f) {
        // Already queued; a zero delay may still shorten a delayed request.
        for (auto& p : State().destroyQueue)
            if (p.object.get() == &object) p.due = std::min(p.due, Time::timeAsDouble());
        return;
    }
    if (delay <= 0.0f) MarkGoing(object);
    State().destroyQueue.push_back({Ref<Object>(&object), Time::timeAsDouble() + std::max(0.0f, delay)});
}

void Lifecycle::ProcessDestroyQueue() {
    auto& queue = State().destroyQueue;
    const double now = Time::timeAsDouble();
    std::vector<PendingDestroy> later;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        // Copied because hooks inside DestroyNow may queue more objects and reallocate the vector.
        // Those entries are reached in this same pass, and ones not yet due move to the list kept
        // for later.
        PendingDestroy entry = queue[i];
        Object* object = entry.object.get();
        if (object == nullptr) continue;
        if (entry.due > now) {
            later.push_back(entry);
            continue;
        }
        DestroyNow(*object);
    }
    queue = std::move(later);
}

void Lifecycle::DestroyNow(Object& object) {
    if (object.destroying_) return;
    object.destroyRequested_ = true;
    UpdatableChanged();
    if (auto* c = dynamic_cast<Component*>(&object)) {
        Ref<Component> ref(c);
        DisableComponent(*c);
        // OnDisable may itself have destroyed the component.
        if (!ref) return;
        c->destroying_ = true;  // guards against a second destroy from its own hooks
        if (c->awakened_) Guarded([&] { c->OnDestroy(); });
        detail::StopRoutinesOf(*c);
        detail::CancelInvokes(*c, nullptr);
        // Searched only after the hooks, which may have changed the list. The component leaves the
        // list before its destructor runs.
        auto& list = c->node().components_;
        auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
        if (it != list.end()) {
            std::unique_ptr<Component> owned = std::move(*it);
            list.erase(it);
        }
        return;
    }
    auto* node = dynamic_cast<Node*>(&object);
    if (node == nullptr) return;  // assets are owned by the resource store and freed with it
    Ref<Node> ref(node);
    // OnDisable runs across the subtree before it is marked, and may destroy the node, hence the
    // handle check.
    if (node->activeInHierarchy()) Deactivate(*node);
    if (!ref) return;
    // Mark the whole subtree first: hooks see it as going, and a destroy requested from a hook
    // for any part of it does nothing (it is already on its way).
    MarkGoing(*node);
    // Gathers the subtree in tree order; children are pushed in reverse so the first is popped
    // first. With destroying_ set everywhere, a nested DestroyNow returns at once and cannot free
    // a component this list points to.
    std::vector<Component*> components;
    std::vector<Node*> stack{node};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        n->destroying_ = true;
        for (auto& c : n->components_) {
            c->destroying_ = true;
            components.push_back(c.get());
        }
        for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it) stack.push_back(it->get());
    }
    for (Component* c : components) {
        if (c->awakened_) Guarded([&] { c->OnDestroy(); });
        detail::StopRoutinesOf(*c);
        detail::CancelInvokes(*c, nullptr);
    }
    // Detach hands over ownership, so the nodes and components are freed only after the last
    // OnDestroy has run.
    std::unique_ptr<Node> owned = SceneAccess::Detach(*node);
    owned.reset();
}

// Refills the three lists in tree order; a component with several frame hooks enters several
// lists. An inactive or going node cuts off its whole subtree.
void Lifecycle::CollectUpdatable(std::vector<Ref<Component>>& fixedUpdate,
                                 std::vector<Ref<Component>>& update,
                                 std::vector<Ref<Component>>& lateUpdate) {
    fixedUpdate.clear();
    update.clear();
    lateUpdate.clear();
    std::vector<Node*> stack;
    for (Node* root : AllSceneRoots()) {
        if (!root->activeSelf() || root->destroyRequested()) continue;
        stack.assign(1, root);
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            for (auto& owned : n->components_) {
                Component* c = owned.get();
                if (!c->live_ || !c->started_ || c->destroyRequested()) continue;
                const std::uint8_t hooks = FrameHooksOf(*c);
                if (hooks & hooks::kFixedUpdate) fixedUpdate.emplace_back(c);
                if (hooks & hooks::kUpdate) update.emplace_back(c);
                if (hooks & hooks::kLateUpdate) lateUpdate.emplace_back(c);
            }
            for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it)
                if ((*it)->activeSelf() && !(*it)->destroyRequested()) stack.push_back(it->get());
        }
    }
}

// Drops queued starts and destroys without running their hooks.
void Lifecycle::Reset() {
    State().pendingStarts.clear();
    State().destroyQueue.clear();
    suspendDepth = 0;
    NoteOrderChanged();
}

}  // namespace engine
