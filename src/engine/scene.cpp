/*
 * Holds the process-wide list of loaded scenes and passes ownership of node trees between scenes,
 * parent nodes and callers. SceneAccess takes a node out of the list that owns it or puts it into
 * another, and tells Lifecycle of the change. Unloading destroys a scene's roots while the scene
 * is still listed, and takes it off the list afterwards. Adopting a built scene attaches the roots
 * first, then runs creation hooks, then calls the listeners. Loads asked for during a frame wait
 * in a queue until ProcessPendingLoads drains it.
 */
#include "engine/scene.h"

#include <algorithm>

#include "engine/detail/runtime.h"
#include "engine/exception.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/text_escape.h"

namespace engine {
namespace {

struct SceneState {
    std::vector<std::unique_ptr<Scene>> loaded;
    // Held apart from `loaded`, so a Single load, sceneCount and the lookups by index or name pass
    // it by.
    std::unique_ptr<Scene> kept;
    Scene* active = nullptr;
    int nextHandle = 1;
    std::vector<std::pair<std::uint64_t, SceneManager::SceneLoaded>> listeners;
    std::uint64_t nextListener = 1;
    std::vector<std::function<void()>> pendingLoads;
};

SceneState& State() {
    static SceneState state;
    return state;
}

// The limit of 64 rounds ends the loop even when a hook adds a new root in each round.
void DestroyRoots(Scene& scene) {
    // Destroy hooks may add roots; loop until the scene is empty.
    for (int guard = 0; guard < 64 && scene.rootCount() > 0; ++guard) {
        // References rather than bare pointers, because a hook run for one root may destroy
        // another root of this round; that one then reads as null and is passed over.
        std::vector<Ref<Node>> roots;
        for (Node* n : scene.GetRootGameObjects()) roots.emplace_back(n);
        for (auto& r : roots)
            if (Node* n = r.get()) Lifecycle::DestroyNow(*n);
    }
}

}  // namespace

Scene::Scene(std::string name, std::string path, int handle)
    : name_(std::move(name)), path_(std::move(path)), handle_(handle) {}

Scene::~Scene() {
    roots_.clear();
}

// A fresh list, so a caller can walk it while hooks add or remove roots. The pointers do not keep
// the nodes alive.
std::vector<Node*> Scene::GetRootGameObjects() const {
    std::vector<Node*> out;
    out.reserve(roots_.size());
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

std::deque<std::unique_ptr<Node>>& SceneAccess::Roots(Scene& scene) {
    return scene.roots_;
}

std::unique_ptr<Node> SceneAccess::NewNode(std::string name) {
    return std::unique_ptr<Node>(new Node(std::move(name)));
}

// Hands ownership to the caller: dropping the result destroys the node. The parent is looked at
// first, since a child has no scene_ of its own. The result is null when no list owns the node, as
// with the root of a tree not yet attached.
std::unique_ptr<Node> SceneAccess::Detach(Node& node) {
    auto take = [&node](auto& list) -> std::unique_ptr<Node> {
        auto it = std::find_if(list.begin(), list.end(), [&node](auto& p) { return p.get() == &node; });
        if (it == list.end()) return nullptr;
        std::unique_ptr<Node> owned = std::move(*it);
        list.erase(it);
        return owned;
    };
    Lifecycle::UpdatableChanged();
    std::unique_ptr<Node> owned;
    if (node.parent_ != nullptr)
        owned = take(node.parent_->children_);
    else if (node.scene_ != nullptr)
        owned = take(node.scene_->roots_);
    node.parent_ = nullptr;
    node.scene_ = nullptr;
    node.transform_.Touch();
    return owned;
}

void SceneAccess::AppendRoot(Scene& scene, std::unique_ptr<Node> node) {
    Lifecycle::AdditionNoted();  // a node appended takes no other off the lists
    node->parent_ = nullptr;
    node->scene_ = &scene;
    node->transform_.Touch();
    // Taken before the move, which leaves `node` null.
    Node& added = *node;
    scene.roots_.push_back(std::move(node));
    // activeSelf is enough here: a root has no parent that could switch it off.
    if (added.activeSelf()) Lifecycle::NoteUpdatable(added);
}

void SceneAccess::AppendChild(Node& parent, std::unique_ptr<Node> node) {
    Lifecycle::AdditionNoted();
    node->parent_ = &parent;
    node->scene_ = nullptr;
    node->transform_.Touch();
    // Below a parent the node is part of a larger tree, so it no longer counts as the root of a
    // template.
    node->templateRoot_ = false;
    Node& added = *node;
    parent.children_.push_back(std::move(node));
    // A subtree built outside the scenes (a template, a copy being made) can hold nothing updatable.
    if (added.activeInHierarchy()) Lifecycle::NoteUpdatable(added);
}

void SceneAccess::MarkTemplateRoot(Node& node) {
    node.templateRoot_ = true;
}

void SceneAccess::MoveRoot(Node& root, Scene& to) {
    Lifecycle::NoteOrderChanged();
    std::unique_ptr<Node> owned = Detach(root);
    if (owned) AppendRoot(to, std::move(owned));
}

Scene& SceneManager::CreateScene(std::string_view name) {
    SceneState& s = State();
    // Scene's constructor is private and SceneManager is a friend, so std::make_unique could not
    // call it. Handles count up from 1 and are not reused.
    s.loaded.push_back(std::unique_ptr<Scene>(new Scene(std::string(name), {}, s.nextHandle++)));
    Lifecycle::UpdatableChanged();
    Scene& scene = *s.loaded.back();
    if (s.active == nullptr) s.active = &scene;
    return scene;
}

void SceneManager::UnloadScene(Scene& scene) {
    SceneState& s = State();
    if (&scene == s.kept.get())
        throw InvalidOperationException("the scene of kept objects cannot be unloaded");
    auto it = std::find_if(s.loaded.begin(), s.loaded.end(), [&scene](auto& p) { return p.get() == &scene; });
    if (it == s.loaded.end())
        throw ArgumentException("scene '" + EscapeControlBytes(scene.name()) + "' is not loaded");
    if (scene.unloading_) return;  // asked again from one of its own destroy hooks
    scene.unloading_ = true;
    DestroyRoots(scene);
    // Searched again, because destroy hooks may have created or unloaded scenes, which invalidates
    // the earlier iterator.
    it = std::find_if(s.loaded.begin(), s.loaded.end(), [&scene](auto& p) { return p.get() == &scene; });
    std::unique_ptr<Scene> owned = std::move(*it);
    s.loaded.erase(it);
    Lifecycle::UpdatableChanged();
    owned->loaded_ = false;
    if (s.active == owned.get()) s.active = s.loaded.empty() ? nullptr : s.loaded.front().get();
}

Scene& SceneManager::GetActiveScene() {
    SceneState& s = State();
    if (s.active == nullptr) return CreateScene("Untitled");
    return *s.active;
}

// The scene of kept objects is refused too, as it is not in `loaded`.
void SceneManager::SetActiveScene(Scene& scene) {
    SceneState& s = State();
    for (auto& p : s.loaded)
        if (p.get() == &scene) {
            s.active = &scene;
            return;
        }
    throw ArgumentException("scene '" + EscapeControlBytes(scene.name()) + "' is not loaded");
}

int SceneManager::sceneCount() {
    return static_cast<int>(State().loaded.size());
}

Scene& SceneManager::GetSceneAt(int index) {
    SceneState& s = State();
    if (index < 0 || index >= sceneCount()) throw ArgumentOutOfRangeException("scene index out of range");
    return *s.loaded[static_cast<std::size_t>(index)];
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
    for (auto& p : State().loaded)
        if (p->name() == name) return p.get();
    return nullptr;
}

Scene& SceneManager::KeptObjectsScene() {
    SceneState& s = State();
    if (!s.kept) {
        s.kept.reset(new Scene("DontDestroyOnLoad", {}, -1));
        Lifecycle::UpdatableChanged();
    }
    return *s.kept;
}

std::uint64_t SceneManager::AddSceneLoadedListener(SceneLoaded listener) {
    SceneState& s = State();
    // The first listener is stored under 1 and gets 1 back, which leaves 2 for the next.
    s.listeners.emplace_back(s.nextListener, std::move(listener));
    return s.nextListener++;
}

void SceneManager::RemoveSceneLoadedListener(std::uint64_t id) {
    std::erase_if(State().listeners, [id](auto& e) { return e.first == id; });
}

Scene& SceneManager::AdoptLoadedScene(std::string name, std::string path,
                                      std::vector<std::unique_ptr<Node>> roots, LoadSceneMode mode) {
    SceneState& s = State();
    // The new roots are already built when this runs, so a file that fails to build has thrown
    // before any old scene is touched.
    if (mode == LoadSceneMode::Single) {
        while (!s.loaded.empty()) UnloadScene(*s.loaded.back());
    }
    s.loaded.push_back(std::unique_ptr<Scene>(new Scene(std::move(name), std::move(path), s.nextHandle++)));
    Lifecycle::UpdatableChanged();
    Scene& scene = *s.loaded.back();
    if (mode == LoadSceneMode::Single || s.active == nullptr) s.active = &scene;
    for (auto& r : roots) SceneAccess::AppendRoot(scene, std::move(r));
    // Creation hooks run after the whole scene is in place, in file order.
    std::vector<Ref<Node>> refs;
    // The creation hooks of one root may destroy another, so the roots are held by reference and
    // checked before each call.
    for (Node* n : scene.GetRootGameObjects()) refs.emplace_back(n);
    for (auto& r : refs)
        if (Node* n = r.get(); n != nullptr && n->activeInHierarchy()) Lifecycle::Activate(*n);
    // A copy, so listeners may add or remove listeners meanwhile; one removed during the round is
    // still called in it.
    auto listeners = s.listeners;
    for (auto& l : listeners) {
        try {
            l.second(scene, mode);
        } catch (const std::exception& e) {
            Debug::LogException(e);
        }
    }
    return scene;
}

void SceneManager::ProcessPendingLoads() {
    // Loads requested by hooks of a load run in the same pass.
    for (std::size_t i = 0; i < State().pendingLoads.size(); ++i) {
        // Copied out, because load() may queue another load, and the growing vector would move the
        // function while it runs.
        auto load = State().pendingLoads[i];
        try {
            load();
        } catch (const std::exception& e) {
            Debug::LogException(e);
        }
    }
    State().pendingLoads.clear();
}

void SceneManager::QueueLoad(std::function<void()> load) {
    State().pendingLoads.push_back(std::move(load));
}

// Queued loads are dropped first. The scene of kept objects is emptied but stays allocated for
// later use.
void SceneManager::UnloadAll() {
    State().pendingLoads.clear();
    SceneState& s = State();
    while (!s.loaded.empty()) UnloadScene(*s.loaded.back());
    if (s.kept) DestroyRoots(*s.kept);
    s.active = nullptr;
}

}  // namespace engine
