// Resources by path under the assets folder ($FRAY_ASSETS_DIR, else the build's assets folder):
// templates (<path>.prefab.json), data assets (<path>.asset.json) and text assets. Loaded objects
// are cached and owned by the store. UnloadUnusedAssets frees the loaded resources that nothing
// uses any more: see its comment for what counts as a use.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "engine/ref.h"

namespace engine {

/// True when `path` is a safe relative resource path: not empty, not absolute, no "..", no
/// backslash, no NUL, no empty segment. `reason` receives the refusal.
bool IsSafeResourcePath(std::string_view path, std::string* reason = nullptr);
/// Throws ArgumentException with a clear message for an unsafe resource path. Code that takes a
/// path from data (files, network, settings) calls this before touching the file system.
void CheckResourcePath(std::string_view path);

/// Handle of work the engine finishes later; copies share the same operation. Wait on it with a
/// named wait, `WaitUntil done{[op] { return op.isDone(); }}; co_await std::move(done);`, or
/// register a completion callback. Not `co_await WaitUntil{[op] {...}}`: g++ 12 mishandles a
/// temporary wait whose lambda holds a copy with a destructor (as `op` does), and the program crashes.
class AsyncOperation {
public:
    AsyncOperation();
    bool isDone() const;
    /// 0 until done, then 1.
    float progress() const { return isDone() ? 1.0f : 0.0f; }
    /// Runs `callback` when the operation completes (at once when it already has).
    void OnCompleted(std::function<void()> callback) const;

private:
    friend class Resources;
    struct State;
    void Complete() const;
    std::shared_ptr<State> state_;
};

/// Shared ownership of a loaded resource: while any handle to it exists, UnloadUnusedAssets keeps
/// it. Reads as empty once the resource is gone (UnloadAll).
template <class T>
class ResourceHandle;

class Resources {
public:
    /// The resource at `path` as a T, or nullptr when there is none or it is not a T. Throws
    /// ArgumentException for an unsafe path and DataError for a file that cannot be used.
    template <class T>
    static T* Load(std::string_view path) {
        return dynamic_cast<T*>(LoadObject(path));
    }
    /// Every resource in `folder` and below that is a T, in path order ("" is the whole store).
    template <class T>
    static std::vector<T*> LoadAll(std::string_view folder) {
        std::vector<T*> out;
        for (Object* o : LoadAllObjects(folder))
            if (T* t = dynamic_cast<T*>(o)) out.push_back(t);
        return out;
    }
    /// The resource at `path`; nullptr (with `error` set when given) when no file matches.
    static Object* LoadObject(std::string_view path, std::string* error = nullptr);
    static std::vector<Object*> LoadAllObjects(std::string_view folder);
    /// Resource path of a loaded resource, empty for any other object.
    static std::string PathOf(const Object* object);
    /// File of the resource at `path`, empty when none exists or when its file is a symbolic link
    /// that leads out of the assets folder (`reason` then says so). Checks the path.
    static std::filesystem::path FindFile(std::string_view path, std::string* reason = nullptr);
    /// The file `relativeFile` below the assets folder ("Scenes/Demo.scene.json"), when it is a
    /// regular file whose real location, every symbolic link followed, is inside the real assets
    /// folder; empty otherwise, with `reason` set when the file exists but leads out. Every loader
    /// of a file kind under the assets folder finds its file through this.
    static std::filesystem::path FileInsideRoot(const std::string& relativeFile,
                                                std::string* reason = nullptr);

    static std::filesystem::path root();
    /// Overrides the assets folder (tests, tools); an empty path restores the default.
    static void SetRoot(std::filesystem::path root);
    /// Frees every loaded resource (tests and shutdown). Pending unload operations complete.
    static void UnloadAll();

    /// Starts releasing every loaded resource that nothing uses. A resource is in use when
    ///  - a ResourceHandle (or a Retain without its Release) holds it;
    ///  - an authored reference field of a component on a node of a loaded scene names it (or an
    ///    object inside it), unless that node is being destroyed;
    ///  - a resource in use names it the same way (a template's components, a data asset's fields).
    /// Code that keeps a raw pointer is not seen: keep loaded resources through a ResourceHandle, or
    /// through a Ref that is reloaded when it reads empty. Inside a frame the release runs at the very
    /// end of the frame (after its deferred destroys and scene loads) and the handle completes then;
    /// outside the player loop (headless tools,
    /// tests) it runs at once and the returned handle is already done.
    static AsyncOperation UnloadUnusedAssets();

    /// Counted shared ownership of a loaded resource; objects the store does not hold are ignored.
    static void Retain(const Object* resource);
    static void Release(const Object* resource);
    /// Handle count of a loaded resource (0 for anything else).
    static int RetainCount(const Object* resource);
    /// The resource at `path` held by a handle (empty when there is none or it is not a T).
    template <class T>
    static ResourceHandle<T> Acquire(std::string_view path);

private:
    static void SweepUnused();
    static void FinishPendingUnloads();
};

template <class T>
class ResourceHandle {
public:
    ResourceHandle() = default;
    explicit ResourceHandle(T* resource) : ref_(resource) { Resources::Retain(resource); }
    ResourceHandle(const ResourceHandle& other) : ref_(other.ref_) { Resources::Retain(ref_.get()); }
    ResourceHandle(ResourceHandle&& other) noexcept : ref_(other.ref_) { other.ref_.reset(); }
    ResourceHandle& operator=(ResourceHandle other) noexcept {
        std::swap(ref_, other.ref_);
        return *this;
    }
    ~ResourceHandle() { Resources::Release(ref_.get()); }

    T* get() const { return ref_.get(); }
    T* operator->() const { return ref_.operator->(); }
    explicit operator bool() const { return static_cast<bool>(ref_); }
    void reset() { *this = ResourceHandle(); }

private:
    Ref<T> ref_;
};

template <class T>
ResourceHandle<T> Resources::Acquire(std::string_view path) {
    return ResourceHandle<T>(Load<T>(path));
}

}  // namespace engine
