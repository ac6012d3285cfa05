/*
 * Builds the node tree, works out which nodes are active and finds nodes by name. Parents own
 * their children, while the scene pointer and the template flag are set on roots, so scene(),
 * isTemplate() and activeInHierarchy() climb the parent_ links. New nodes and components are
 * linked in before Lifecycle starts them, so their callbacks already see their place in the tree.
 */
#include "engine/node.h"

#include "engine/detail/runtime.h"
#include "engine/exception.h"
#include "engine/scene.h"

namespace engine {

Node::Node(std::string name) : Object(std::move(name)) {}

Node::~Node() {
    // Children and components go first, while this node is still whole.
    children_.clear();
    components_.clear();
}

Node* Node::Create(std::string name, Node* parent) {
    if (parent != nullptr && !IsAlive(parent)) throw NullReferenceException("parent node is destroyed");
    if (parent != nullptr && parent->isTemplate())
        throw InvalidOperationException("cannot add nodes to a loaded template");
    auto owned = SceneAccess::NewNode(std::move(name));
    // Taken before the move below empties owned; from then on the parent or the scene owns the
    // node.
    Node* node = owned.get();
    if (parent != nullptr)
        SceneAccess::AppendChild(*parent, std::move(owned));
    else
        SceneAccess::AppendRoot(SceneManager::GetActiveScene(), std::move(owned));
    if (node->activeInHierarchy()) Lifecycle::Activate(*node);
    return node;
}

Node* Node::CreateIn(Scene& scene, std::string name) {
    auto owned = SceneAccess::NewNode(std::move(name));
    Node* node = owned.get();
    SceneAccess::AppendRoot(scene, std::move(owned));
    if (node->activeInHierarchy()) Lifecycle::Activate(*node);
    return node;
}

Scene* Node::scene() const {
    const Node* n = this;
    while (n->parent_ != nullptr) n = n->parent_;
    return n->scene_;
}

bool Node::isTemplate() const {
    const Node* n = this;
    while (n->parent_ != nullptr) n = n->parent_;
    return n->templateRoot_;
}

bool Node::activeInHierarchy() const {
    const Node* n = this;
    for (; n->parent_ != nullptr; n = n->parent_)
        if (!n->activeSelf_) return false;
    // The loop leaves out the root, whose flag is tested here. A template root has no scene, so
    // nothing below it counts as active.
    return n->activeSelf_ && n->scene_ != nullptr;
}

void Node::SetActive(bool value) {
    if (activeSelf_ == value) return;
    // Read before the flag changes. Under an inactive parent both was and now are false, so
    // neither Activate nor Deactivate runs, though Lifecycle is still told of the flag.
    const bool was = activeInHierarchy();
    activeSelf_ = value;
    if (value)
        Lifecycle::NoteUpdatable(*this);
    else
        Lifecycle::UpdatableChanged();
    const bool now = activeInHierarchy();
    if (!was && now) Lifecycle::Activate(*this);
    if (was && !now) Lifecycle::Deactivate(*this);
}

Component* Node::AttachComponent(std::unique_ptr<Component> component) {
    if (component == nullptr) throw ArgumentNullException("component");
    if (destroyRequested()) throw InvalidOperationException("cannot add a component to a destroyed node");
    Component* raw = component.get();
    raw->node_ = this;
    components_.push_back(std::move(component));
    // With a non-zero suspendDepth or an inactive node, the component is attached but not started
    // here.
    if (Lifecycle::suspendDepth == 0 && activeInHierarchy()) Lifecycle::Bring(*raw);
    return raw;
}

Node* Node::Find(std::string_view path) const {
    Transform* t = transform_.Find(path);
    return t != nullptr ? &t->node() : nullptr;
}

Node* Node::FindInScenes(std::string_view name) {
    // "Arena/Door" splits into the root name "Arena" and the path "Door"; without a slash, first
    // is the whole name and goes unused.
    const std::size_t slash = name.find('/');
    const std::string_view first = name.substr(0, slash);
    for (Node* root : AllSceneRoots()) {
        if (slash != std::string_view::npos) {
            if (root->name() == first && root->activeInHierarchy())
                if (Node* n = root->Find(name.substr(slash + 1)); n != nullptr && n->activeInHierarchy())
                    return n;
            continue;
        }
        std::vector<const Node*> stack{root};
        while (!stack.empty()) {
            const Node* n = stack.back();
            stack.pop_back();
            // Skips the whole subtree, since the children are never pushed.
            if (!n->activeSelf_) continue;
            if (n->name() == name) return const_cast<Node*>(n);
            // Pushed in reverse so that the first child is popped first: children A, B go on as B,
            // A, and all of A's subtree is searched before B.
            for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it) stack.push_back(it->get());
        }
    }
    return nullptr;
}

std::vector<Node*> AllSceneRoots() {
    std::vector<Node*> roots;
    auto add = [&roots](Scene& s) {
        for (auto& r : s.roots()) roots.push_back(r.get());
    };
    add(SceneManager::KeptObjectsScene());
    for (int i = 0; i < SceneManager::sceneCount(); ++i) add(SceneManager::GetSceneAt(i));
    return roots;
}

}  // namespace engine
