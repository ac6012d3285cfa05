// The per-frame update lists, kept between frames and patched in place.
//
// A list holds, in tree order, the components whose class overrides its hook and that are
// updatable now (started, live, not going, on a node whose every ancestor is active and not going,
// under a root of a loaded scene). Changes are handled by kind:
// - removals (disabled, deactivated, going, destroyed, unloaded) are dropped in one pass over the
//   lists; no walk of the scenes. The pass runs only when such a change happened since the last
//   look (Lifecycle::removableGeneration): additions alone leave every entry updatable;
// - additions (a component started or enabled, a node activated or added) are noted as they
//   happen; the noted component, or the updatable components of the noted node's subtree, are
//   inserted at their tree-order position, found by a binary search on the list;
// - a change of order (siblings reordered, a node moved to another parent or scene), a reset or
//   too many additions at once fall back to a full walk (Lifecycle::CollectUpdatable).
// Only the relative order of nodes that stay in place is relied on, and nothing but a change of
// order can alter it: a node added or removed moves no other node before or after another one.
#include <algorithm>

#include "engine/detail/runtime.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/type_registry.h"

namespace engine {
namespace {

// Above this many noted additions the lists are rebuilt instead (a scene load, a large spawn).
constexpr std::size_t kMaxNoted = 256;

struct ListState {
    detail::UpdateLists lists;
    std::uint64_t generation = 0;
    std::uint64_t removable = 0;  // Lifecycle::removableGeneration when last brought up to date
    bool built = false;
    bool fullRebuild = true;
    std::vector<Ref<Component>> notedComponents;
    std::vector<Ref<Node>> notedNodes;
};

// Constant-initialised: no guard on each phase's look.
constinit ListState g_state;

ListState& State() {
    return g_state;
}

bool Overflowing(ListState& s) {
    if (s.fullRebuild) return true;
    if (s.notedComponents.size() + s.notedNodes.size() < kMaxNoted) return false;
    s.fullRebuild = true;
    s.notedComponents.clear();
    s.notedNodes.clear();
    return true;
}

// A node whose every ancestor (itself included) is active and not going, under a root of a
// scene: the nodes the full walk enters.
bool WalkedNode(const Node& node) {
    const Node* n = &node;
    for (;; n = n->parent()) {
        if (!n->activeSelf() || n->destroyRequested()) return false;
        if (n->parent() == nullptr) break;
    }
    return n->scene() != nullptr;
}

// Position of a scene in the full walk: kept objects first, then the loaded scenes in load order.
int SceneOrder(const Scene* scene) {
    if (scene == &SceneManager::KeptObjectsScene()) return -1;
    for (int i = 0, n = SceneManager::sceneCount(); i < n; ++i)
        if (&SceneManager::GetSceneAt(i) == scene) return i;
    return SceneManager::sceneCount();
}

// Which of `a` and `b` (distinct, in one list of nodes) comes first.
template <class List>
bool FirstIn(const List& list, const Node* a, const Node* b) {
    for (auto& p : list) {
        if (p.get() == a) return true;
        if (p.get() == b) return false;
    }
    return false;
}

void AncestorsRootFirst(const Node* n, std::vector<const Node*>& out) {
    out.clear();
    for (; n != nullptr; n = n->parent()) out.push_back(n);
    std::reverse(out.begin(), out.end());
}

// Tree order of the full walk: the roots of the scenes in turn, each node's components in their
// order before its children, the children in their order.
bool WalkedBefore(const Component& a, const Component& b) {
    if (&a == &b) return false;
    const Node* na = &a.node();
    const Node* nb = &b.node();
    if (na == nb) {
        for (auto& c : na->components()) {
            if (c.get() == &a) return true;
            if (c.get() == &b) return false;
        }
        return false;
    }
    static std::vector<const Node*> chainA;
    static std::vector<const Node*> chainB;
    AncestorsRootFirst(na, chainA);
    AncestorsRootFirst(nb, chainB);
    if (chainA.front() != chainB.front()) {
        const Scene* sa = chainA.front()->scene();
        const Scene* sb = chainB.front()->scene();
        if (sa != sb) return SceneOrder(sa) < SceneOrder(sb);
        return FirstIn(sa->roots(), chainA.front(), chainB.front());
    }
    std::size_t d = 1;
    while (d < chainA.size() && d < chainB.size() && chainA[d] == chainB[d]) ++d;
    if (d == chainA.size()) return true;   // a's node is an ancestor of b's
    if (d == chainB.size()) return false;  // b's node is an ancestor of a's
    return FirstIn(chainA[d - 1]->children(), chainA[d], chainB[d]);
}

void Insert(std::vector<Ref<Component>>& list, Component& c) {
    auto at = std::lower_bound(
        list.begin(), list.end(), &c,
        [](const Ref<Component>& entry, Component* added) { return WalkedBefore(*entry.get(), *added); });
    if (at != list.end() && at->get() == &c) return;
    list.insert(at, Ref<Component>(&c));
}

void Add(detail::UpdateLists& lists, Component& c) {
    // The class's hooks first: they are known once per component, the updatable test walks the
    // node's ancestors.
    const std::uint8_t hooks = Lifecycle::FrameHooksOf(c);
    if (hooks == 0 || !Lifecycle::Updatable(c)) return;
    if (hooks & hooks::kFixedUpdate) Insert(lists.fixedUpdate, c);
    if (hooks & hooks::kUpdate) Insert(lists.update, c);
    if (hooks & hooks::kLateUpdate) Insert(lists.lateUpdate, c);
}

// WalkedNode for the nodes of one compaction, which reads and changes nothing else: list
// neighbours in tree order mostly share their parent, whose answer is kept for the next one.
class WalkedNodes {
public:
    bool Of(const Node& node) {
        if (!node.activeSelf() || node.destroyRequested()) return false;
        const Node* parent = node.parent();
        if (parent == nullptr) return node.scene() != nullptr;
        if (parent != lastParent_) {
            lastParent_ = parent;
            lastWalked_ = WalkedNode(*parent);
        }
        return lastWalked_;
    }

private:
    const Node* lastParent_ = nullptr;
    bool lastWalked_ = false;
};

void Compact(std::vector<Ref<Component>>& list) {
    WalkedNodes walked;
    std::erase_if(list, [&walked](const Ref<Component>& entry) {
        const Component* c = entry.get();
        return c == nullptr || !Lifecycle::UpdatableOnItsNode(*c) || !walked.Of(c->node());
    });
}

void Patch(ListState& s) {
    detail::UpdateLists& lists = s.lists;
    // Only additions since the last look: every entry is still updatable.
    if (s.removable != Lifecycle::removableGeneration) {
        const std::uint64_t freed = detail::ObjectsFreed();
        Compact(lists.fixedUpdate);
        Compact(lists.update);
        Compact(lists.lateUpdate);
        lists.liveWhileFreed = freed;
    }
    for (auto& ref : s.notedNodes) {
        Node* root = ref.get();
        if (root == nullptr || !WalkedNode(*root)) continue;
        std::vector<Node*> stack{root};
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            for (auto& c : n->components()) Add(lists, *c);
            for (auto it = n->children().rbegin(); it != n->children().rend(); ++it)
                if ((*it)->activeSelf() && !(*it)->destroyRequested()) stack.push_back(it->get());
        }
    }
    for (auto& ref : s.notedComponents)
        if (Component* c = ref.get()) Add(lists, *c);
}

}  // namespace

bool Lifecycle::UpdatableOnItsNode(const Component& c) {
    return c.live_ && c.started_ && !c.destroyRequested();
}

bool Lifecycle::Updatable(const Component& c) {
    return UpdatableOnItsNode(c) && WalkedNode(c.node());
}

std::uint8_t Lifecycle::FrameHooksOf(Component& c) {
    if (!c.frameHooksKnown_) {
        const TypeInfo* info = TypeRegistry::Find(typeid(c));
        c.frameHooks_ = info != nullptr ? info->frameHooks : hooks::kAll;
        c.frameHooksKnown_ = true;
    }
    return c.frameHooks_;
}

void Lifecycle::NoteUpdatable(Component& c) {
    AdditionNoted();
    ListState& s = State();
    if (Overflowing(s)) return;
    if (FrameHooksOf(c) == 0) return;
    s.notedComponents.emplace_back(&c);
}

void Lifecycle::NoteUpdatable(Node& node) {
    AdditionNoted();
    ListState& s = State();
    if (Overflowing(s)) return;
    s.notedNodes.emplace_back(&node);
}

void Lifecycle::NoteOrderChanged() {
    UpdatableChanged();
    ListState& s = State();
    s.fullRebuild = true;
    s.notedComponents.clear();
    s.notedNodes.clear();
}

namespace detail {

UpdateLists& CurrentUpdateLists() {
    ListState& s = State();
    if (s.built && s.generation == Lifecycle::updatableGeneration) return s.lists;
    if (!s.built || s.fullRebuild) {
        const std::uint64_t freed = detail::ObjectsFreed();
        Lifecycle::CollectUpdatable(s.lists.fixedUpdate, s.lists.update, s.lists.lateUpdate);
        s.lists.liveWhileFreed = freed;
    } else
        Patch(s);
    s.notedComponents.clear();
    s.notedNodes.clear();
    s.fullRebuild = false;
    s.built = true;
    // Read last: looking up the kept objects' scene may create it, which counts as a change.
    s.generation = Lifecycle::updatableGeneration;
    s.removable = Lifecycle::removableGeneration;
    return s.lists;
}

}  // namespace detail
}  // namespace engine
