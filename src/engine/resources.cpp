/*
 * Turns resource paths into cached objects and later frees those that nothing uses. A load checks
 * the path, looks in the store, tries the known suffixes below the root and builds the object that
 * the suffix calls for. All of this shares one store, which owns the objects and maps them back to
 * their paths. Unloading marks from retained resources and scene nodes, follows reference fields
 * through the resources reached, and frees the rest. Requests made inside a frame are queued and
 * completed together by a handler at the frame's end.
 */
#include "engine/resources.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "engine/asset.h"
#include "engine/component.h"
#include "engine/data_asset_reader.h"
#include "engine/detail/runtime.h"
#include "engine/detail/scene_builder.h"
#include "engine/exception.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/serializer.h"
#include "engine/text_escape.h"
#include "engine/transform.h"
#include "engine/type_registry.h"

#ifndef FRAY_DEFAULT_ASSETS_DIR
// A relative fallback, so it resolves against the working directory of the process.
#define FRAY_DEFAULT_ASSETS_DIR "assets"
#endif

namespace engine {
namespace fs = std::filesystem;
namespace {

// Compound suffixes first: "x.prefab.json" is a template, not a text asset.
const char* const kTemplateSuffix = ".prefab.json";
const char* const kAssetSuffix = ".asset.json";
// FindFile tries these in order, after the template and data asset suffixes, so "a.txt" hides
// "a.csv" when both exist.
const char* const kTextSuffixes[] = {".txt", ".csv", ".json", ".bytes", ".xml"};

// The map named loaded owns the objects; paths and retained only use their addresses as keys. An
// object's entry in paths must go no later than the object, or a new object at the same address
// would be taken for a resource.
struct Store {
    std::map<std::string, std::unique_ptr<Object>, std::less<>> loaded;
    std::map<const Object*, std::string> paths;
    std::set<std::string> loading;  // guards against templates that contain themselves
    std::map<const Object*, int> retained;
    std::vector<AsyncOperation> pendingUnloads;
    fs::path root;
    bool registered = false;
    bool frameEndRegistered = false;
};

// The first call also registers UnloadAll as a reset handler. The flag lives in the store and is
// not cleared by UnloadAll, so the handler is added once.
Store& State() {
    static Store store;
    if (!store.registered) {
        store.registered = true;
        detail::ResetHandlers().push_back([] { Resources::UnloadAll(); });
    }
    return store;
}

bool EndsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Resource path of a file below the root, or empty for files that are not resources.
std::string ResourcePathOf(const std::string& relative) {
    // Scene files also end in ".json" and would otherwise pass as text: "Demo.scene.json" would
    // become the resource "Demo.scene".
    if (EndsWith(relative, ".scene.json")) return {};
    for (std::string_view suffix : {std::string_view(kTemplateSuffix), std::string_view(kAssetSuffix)})
        if (EndsWith(relative, suffix)) return relative.substr(0, relative.size() - suffix.size());
    for (std::string_view suffix : kTextSuffixes)
        if (EndsWith(relative, suffix)) return relative.substr(0, relative.size() - suffix.size());
    return {};
}

// Binary mode keeps the bytes as they are on disk, with no line ending conversion.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw IOException("cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The suffix alone picks the loader, and whatever is neither a template nor a data asset becomes a
// TextAsset. The compound suffixes have to be tested first because both also end in ".json". Data
// and text assets are named after the last segment of the path, without folder or suffix.
std::unique_ptr<Object> LoadFile(const fs::path& file, const std::string& path) {
    const std::string name = file.filename().string();
    const std::string display = file.string();
    if (EndsWith(name, kTemplateSuffix)) return detail::LoadTemplateFile(file, path);
    if (EndsWith(name, kAssetSuffix)) {
        return ReadDataAsset(ReadJsonFile(file.string(), display), display,
                             fs::path(path).filename().string());
    }
    auto text = std::make_unique<TextAsset>(ReadText(file));
    text->set_name(fs::path(path).filename().string());
    return text;
}

// Every object an authored object's reference fields name, found by writing its fields with a
// reference encoder that records the targets instead of encoding them.
void CollectReferences(Authored& source, std::vector<Object*>& out) {
    // The written output is thrown away; only the calls to encodeRef matter. Reusing the
    // serializer means that a reference counts as a use exactly when WriteFields would write it.
    WriteOptions options;
    options.encodeRef = [&out](Object* target) {
        out.push_back(target);
        return nlohmann::json();
    };
    WriteFields(source, options);
}

// Recurses through the children because a template is stored as its root node only, while its
// references may sit on a component at any depth.
void CollectNodeTree(const Node& node, std::vector<Object*>& out) {
    for (const auto& component : node.components()) CollectReferences(*component, out);
    const Transform& t = node.transform();
    for (int i = 0; i < t.childCount(); ++i) CollectNodeTree(t.GetChild(i).node(), out);
}

}  // namespace

struct AsyncOperation::State {
    bool done = false;
    std::vector<std::function<void()>> callbacks;
};

AsyncOperation::AsyncOperation() : state_(std::make_shared<State>()) {}

bool AsyncOperation::isDone() const {
    return state_->done;
}

// An empty callback is ignored. When the operation is already done, the callback runs inside this
// call and its exceptions reach the caller, unlike those caught in Complete.
void AsyncOperation::OnCompleted(std::function<void()> callback) const {
    if (!callback) return;
    if (state_->done) {
        callback();
        return;
    }
    state_->callbacks.push_back(std::move(callback));
}

// Repeated calls do nothing. The done flag is set before the callbacks run, so one that registers
// another callback has it run at once instead of adding to a list that is no longer read.
void AsyncOperation::Complete() const {
    if (state_->done) return;
    state_->done = true;
    std::vector<std::function<void()>> callbacks;
    callbacks.swap(state_->callbacks);
    for (auto& callback : callbacks) {
        try {
            callback();
        } catch (const std::exception& e) {
            // A throwing callback is logged so that the remaining ones still run.
            Debug::LogException(e);
        }
    }
}

// Judges the text alone and never touches the disk; symbolic links are left to FileInsideRoot.
bool IsSafeResourcePath(std::string_view path, std::string* reason) {
    auto refuse = [reason](const char* why) {
        if (reason != nullptr) *reason = why;
        return false;
    };
    if (path.empty()) return refuse("the path is empty");
    if (path.find('\0') != std::string_view::npos) return refuse("the path contains a NUL character");
    if (path.find('\\') != std::string_view::npos) return refuse("the path contains a backslash");
    if (path.front() == '/') return refuse("the path is absolute");
    // Catches drive prefixes such as "C:", which would replace the root when joined to it on
    // Windows.
    if (path.size() >= 2 && path[1] == ':') return refuse("the path is absolute");
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Whole segments are compared, so "a/../b" is refused while "a..b" passes.
        if (part == "..") return refuse("the path contains '..'");
        if (part.empty() && slash != std::string_view::npos) return refuse("the path has an empty segment");
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

// The path may come from data, so its control bytes are escaped before it enters the message.
void CheckResourcePath(std::string_view path) {
    std::string reason;
    if (!IsSafeResourcePath(path, &reason))
        throw ArgumentException("refused resource path '" + EscapeControlBytes(path) + "': " + reason);
}

// A folder given to SetRoot wins, then a non-empty environment variable, then the built-in
// default. The variable is read on each call without an override, so nothing here caches it.
fs::path Resources::root() {
    Store& s = State();
    if (!s.root.empty()) return s.root;
    if (const char* env = std::getenv("FRAY_ASSETS_DIR"); env != nullptr && *env != '\0')
        return fs::path(env);
    return fs::path(FRAY_DEFAULT_ASSETS_DIR);
}

// The cache is left alone: a path that is already loaded keeps returning its object from the
// earlier root until it is unloaded.
void Resources::SetRoot(fs::path root) {
    State().root = std::move(root);
}

namespace {

// True when `inner` lies inside `outer` (both canonical): `outer`'s components are a prefix.
bool IsInside(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        // A path ending in a separator has an empty last component, which has no counterpart in
        // the inner path and must not fail the match.
        if (o->empty() && std::next(o) == outer.end()) break;  // a trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return i != inner.end();
}

}  // namespace

fs::path Resources::FileInsideRoot(const std::string& relativeFile, std::string* reason) {
    const fs::path base = root();
    const fs::path file = base / relativeFile;
    std::error_code ec;
    // A missing file returns empty with the reason untouched; callers use that to tell "not found"
    // from "refused".
    if (!fs::is_regular_file(file, ec)) return {};
    // Both sides are resolved before comparing, so an assets folder that is itself a symbolic link
    // still works.
    const fs::path realRoot = fs::weakly_canonical(base, ec);
    if (ec) return {};
    const fs::path real = fs::weakly_canonical(file, ec);
    if (ec || !IsInside(real, realRoot)) {
        if (reason != nullptr) *reason = "a symbolic link leads out of the assets folder";
        return {};
    }
    // Returns the path as joined to the root, not the resolved one, so messages show the
    // configured location.
    return file;
}

fs::path Resources::FindFile(std::string_view path, std::string* reason) {
    CheckResourcePath(path);
    const std::string p(path);
    std::vector<std::string> candidates{p + kTemplateSuffix, p + kAssetSuffix};
    for (const char* suffix : kTextSuffixes) candidates.push_back(p + suffix);
    // The first usable file wins. A refused candidate does not end the search, so the reason can
    // be set even though a later suffix succeeds; it means something only when the result is
    // empty.
    for (const std::string& c : candidates) {
        fs::path file = FileInsideRoot(c, reason);
        if (!file.empty()) return file;
    }
    return {};
}

Object* Resources::LoadObject(std::string_view path, std::string* error) {
    CheckResourcePath(path);
    Store& s = State();
    // A cached object is returned without looking at the disk, so later changes to its file are
    // not noticed.
    if (auto it = s.loaded.find(path); it != s.loaded.end()) return it->second.get();
    std::string refused;
    const fs::path file = FindFile(path, &refused);
    if (file.empty()) {
        if (error != nullptr)
            *error = refused.empty() ? "no resource '" + std::string(path) + "' under " + root().string()
                                     : "refused resource '" + std::string(path) + "': " + refused;
        return nullptr;
    }
    const std::string key(path);
    // The object enters the cache only after LoadFile returns. A template that asks for its own
    // path while being built therefore misses the cache and is stopped here instead of recursing
    // without end.
    if (s.loading.count(key) != 0) throw DataError(file.string(), "", "the template contains itself");
    s.loading.insert(key);
    std::unique_ptr<Object> object;
    try {
        object = LoadFile(file, key);
    } catch (...) {
        // The mark has to go on failure too, or every later attempt would report a template that
        // contains itself.
        s.loading.erase(key);
        throw;
    }
    s.loading.erase(key);
    Object* raw = object.get();
    // The raw pointer stays valid after the move because only ownership passes to the store.
    s.paths[raw] = key;
    s.loaded.emplace(key, std::move(object));
    return raw;
}

std::vector<Object*> Resources::LoadAllObjects(std::string_view folder) {
    if (!folder.empty()) CheckResourcePath(folder);
    const fs::path base = root();
    const fs::path dir = folder.empty() ? base : base / std::string(folder);
    std::vector<std::string> paths;
    std::error_code ec;
    if (fs::is_directory(dir, ec)) {
        // The error code overloads end the walk on a directory error instead of throwing, so the
        // files found up to then are still loaded. Exceptions from loading them do propagate.
        for (auto it = fs::recursive_directory_iterator(dir, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            const std::string relative = fs::relative(it->path(), base, ec).generic_string();
            const std::string resource = ResourcePathOf(relative);
            // A file name on disk can break the path rules, for example with a backslash on Linux.
            // Such files are skipped because LoadObject would throw and abort the whole listing.
            if (!resource.empty() && IsSafeResourcePath(resource)) paths.push_back(resource);
        }
    }
    std::sort(paths.begin(), paths.end());
    // "a.txt" and "a.json" both map to "a", which loads as one object and must be listed once.
    // Sorting first brings the duplicates together.
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    std::vector<Object*> out;
    for (const std::string& p : paths)
        if (Object* o = LoadObject(p)) out.push_back(o);
    return out;
}

// The pointer is only compared as a key and not dereferenced.
std::string Resources::PathOf(const Object* object) {
    Store& s = State();
    auto it = s.paths.find(object);
    return it != s.paths.end() ? it->second : std::string();
}

void Resources::UnloadAll() {
    Store& s = State();
    // The lookup tables are emptied before the objects are freed, so destructors that call PathOf
    // or Release find no entry for an object on its way out. Handles that outlive this call
    // release nothing later.
    s.paths.clear();
    s.retained.clear();
    s.loaded.clear();
    // Nothing is left to release, so the operations that waited for a release are done.
    std::vector<AsyncOperation> pending;
    // The list is swapped out first because a completion callback may request another unload,
    // which would change it during the loop.
    pending.swap(s.pendingUnloads);
    for (const AsyncOperation& op : pending) op.Complete();
}

void Resources::Retain(const Object* resource) {
    Store& s = State();
    // Only the loaded object itself is counted, not a node or component inside a template.
    // SweepUnused relies on this and takes the keys of retained as resources without a lookup.
    if (resource == nullptr || s.paths.count(resource) == 0) return;
    ++s.retained[resource];
}

void Resources::Release(const Object* resource) {
    Store& s = State();
    auto it = s.retained.find(resource);
    if (it == s.retained.end()) return;
    // Entries are removed at zero, so the counts left in the map are positive, and a surplus
    // Release finds nothing to lower.
    if (--it->second <= 0) s.retained.erase(it);
}

int Resources::RetainCount(const Object* resource) {
    Store& s = State();
    auto it = s.retained.find(resource);
    return it != s.retained.end() ? it->second : 0;
}

AsyncOperation Resources::UnloadUnusedAssets() {
    Store& s = State();
    AsyncOperation op;
    // Outside a frame no end-of-frame handler is due to run, so waiting for one could leave the
    // operation open.
    if (!PlayerLoop::inFrame()) {
        SweepUnused();
        op.Complete();
        return op;
    }
    // The handler stays registered once added and returns early in frames without requests.
    if (!s.frameEndRegistered) {
        s.frameEndRegistered = true;
        // At the very end of the frame: after the deferred destroys and scene loads, so objects
        // that went this frame no longer hold anything.
        detail::FrameEndHandlers().push_back([] { FinishPendingUnloads(); });
    }
    // Each request gets its own operation, but one sweep serves all those queued in the same
    // frame.
    s.pendingUnloads.push_back(op);
    return op;
}

void Resources::FinishPendingUnloads() {
    Store& s = State();
    if (s.pendingUnloads.empty()) return;
    // Requests made while this release runs (from destructors) wait for the next frame's end.
    std::vector<AsyncOperation> pending;
    pending.swap(s.pendingUnloads);
    try {
        SweepUnused();
    } catch (...) {
        // Waiting code is released even when the sweep throws, or it would wait forever on
        // operations no longer in the queue.
        for (const AsyncOperation& p : pending) p.Complete();
        throw;
    }
    for (const AsyncOperation& p : pending) p.Complete();
}

// A mark and sweep over whole resources. Uses are gathered first, from the retained entries and
// the scene nodes, then followed from resource to resource; freeing starts only once that has
// finished without an error.
void Resources::SweepUnused() {
    Store& s = State();
    // The loaded resource an object belongs to: itself, or the template that holds it.
    auto owner = [&s](Object* o) -> const Object* {
        if (o == nullptr) return nullptr;
        // A loaded resource is its own owner. A node or component is traced to the root of its
        // hierarchy, which is a loaded object only for templates; plain scene objects give null
        // and mark nothing.
        if (s.paths.count(o) != 0) return o;
        const Node* node = dynamic_cast<Node*>(o);
        if (node == nullptr)
            if (auto* c = dynamic_cast<Component*>(o)) node = &c->node();
        if (node == nullptr) return nullptr;
        const Object* root = &node->transform().root().node();
        return s.paths.count(root) != 0 ? root : nullptr;
    };
    std::set<const Object*> used;
    std::vector<const Object*> work;
    // A resource is queued only when first marked, so resources that name each other do not loop.
    auto mark = [&](const std::vector<Object*>& targets) {
        for (Object* target : targets)
            if (const Object* r = owner(target); r != nullptr && used.insert(r).second) work.push_back(r);
    };
    std::vector<Object*> found;
    try {
        // Handles act as roots: their resources stay, and so does everything those name.
        for (const auto& [resource, count] : s.retained)
            if (count > 0 && used.insert(resource).second) work.push_back(resource);
        for (Node* node : Object::FindObjectsOfType<Node>(true)) {
            // A node whose destruction is queued (by a delay, or inside this frame) is going.
            if (node->destroyRequested()) continue;
            found.clear();
            // A component can be on its way out while its node stays, so it is tested separately.
            for (const auto& component : node->components())
                if (!component->destroyRequested()) CollectReferences(*component, found);
            mark(found);
        }
        // Follows indirect uses. If a scene component names data asset A, and a field of A names a
        // node inside template B, the node leads to the root of B, which is queued and searched in
        // turn.
        while (!work.empty()) {
            const Object* resource = work.back();
            work.pop_back();
            found.clear();
            // Only needed because the field writer takes non-const objects; the resource is read,
            // not changed.
            auto* mutableResource = const_cast<Object*>(resource);
            if (auto* node = dynamic_cast<Node*>(mutableResource)) {
                CollectNodeTree(*node, found);
            } else if (auto* authored = dynamic_cast<Authored*>(mutableResource)) {
                CollectReferences(*authored, found);
            }
            mark(found);
        }
    } catch (const std::exception& e) {
        // Without the whole picture nothing may go: a resource freed while still named would vanish
        // under its user.
        Debug::LogError(std::string("UnloadUnusedAssets kept every resource: ") + e.what());
        // Returning normally lets the callers complete their operations although nothing was
        // freed.
        return;
    }
    // Paths are collected first because erasing would invalidate the iteration, and destructors
    // may change the map as well.
    std::vector<std::string> unused;
    for (const auto& [path, object] : s.loaded)
        if (used.count(object.get()) == 0) unused.push_back(path);
    for (const std::string& path : unused) {
        // Looked up again because freeing an earlier resource may have removed this one.
        auto it = s.loaded.find(path);
        if (it == s.loaded.end()) continue;
        // Take the object out of the store before freeing it, so code run by its destruction sees a
        // consistent store.
        std::unique_ptr<Object> object = std::move(it->second);
        s.loaded.erase(it);
        // No retained entry needs erasing here, since a positive count would have marked the
        // resource as used.
        s.paths.erase(object.get());
        object.reset();
    }
}

}  // namespace engine
