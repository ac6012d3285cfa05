// Resources by path under the assets folder ($FRAY_ASSETS_DIR, else the build's assets folder):
// templates (<path>.prefab.json), data assets (<path>.asset.json) and text assets. Loaded objects
// are cached and owned by the store.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace engine {

/// True when `path` is a safe relative resource path: not empty, not absolute, no "..", no
/// backslash, no NUL, no empty segment. `reason` receives the refusal.
bool IsSafeResourcePath(std::string_view path, std::string* reason = nullptr);
/// Throws ArgumentException with a clear message for an unsafe resource path. Code that takes a
/// path from data (files, network, settings) calls this before touching the file system.
void CheckResourcePath(std::string_view path);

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
    /// File of the resource at `path`, empty when none exists. Checks the path.
    static std::filesystem::path FindFile(std::string_view path);

    static std::filesystem::path root();
    /// Overrides the assets folder (tests, tools); an empty path restores the default.
    static void SetRoot(std::filesystem::path root);
    /// Frees every loaded resource (tests and shutdown).
    static void UnloadAll();
};

}  // namespace engine
