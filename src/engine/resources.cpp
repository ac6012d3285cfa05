#include "engine/resources.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "engine/asset.h"
#include "engine/detail/runtime.h"
#include "engine/detail/scene_builder.h"
#include "engine/exception.h"
#include "engine/node.h"
#include "engine/serializer.h"
#include "engine/type_registry.h"

#ifndef FRAY_DEFAULT_ASSETS_DIR
#define FRAY_DEFAULT_ASSETS_DIR "assets"
#endif

namespace engine {
namespace fs = std::filesystem;
namespace {

// Compound suffixes first: "x.prefab.json" is a template, not a text asset.
const char* const kTemplateSuffix = ".prefab.json";
const char* const kAssetSuffix = ".asset.json";
const char* const kTextSuffixes[] = {".txt", ".csv", ".json", ".bytes", ".xml"};

struct Store {
    std::map<std::string, std::unique_ptr<Object>, std::less<>> loaded;
    std::map<const Object*, std::string> paths;
    std::set<std::string> loading;  // guards against templates that contain themselves
    fs::path root;
    bool registered = false;
};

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
    if (EndsWith(relative, ".scene.json")) return {};
    for (std::string_view suffix : {std::string_view(kTemplateSuffix), std::string_view(kAssetSuffix)})
        if (EndsWith(relative, suffix)) return relative.substr(0, relative.size() - suffix.size());
    for (std::string_view suffix : kTextSuffixes)
        if (EndsWith(relative, suffix)) return relative.substr(0, relative.size() - suffix.size());
    return {};
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw IOException("cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::unique_ptr<Object> LoadFile(const fs::path& file, const std::string& path) {
    const std::string name = file.filename().string();
    const std::string display = file.string();
    if (EndsWith(name, kTemplateSuffix)) return detail::LoadTemplateFile(file, path);
    if (EndsWith(name, kAssetSuffix)) {
        const nlohmann::json data = ReadJsonFile(file.string(), display);
        if (!data.is_object() || !data.contains("$type") || !data["$type"].is_string())
            throw DataError(display, "", "a data asset is an object with \"$type\"");
        const std::string type = data["$type"].get<std::string>();
        const TypeInfo* info = TypeRegistry::Find(type);
        if (info == nullptr) throw DataError(display, "/$type", "type '" + type + "' is not registered");
        if (info->kind != TypeKind::Asset)
            throw DataError(display, "/$type", "type '" + type + "' is not a data asset class");
        std::unique_ptr<Authored> created(info->create());
        auto* asset = dynamic_cast<Asset*>(created.get());
        created.release();
        std::unique_ptr<Asset> owned(asset);
        owned->set_name(fs::path(path).filename().string());
        ReadFields(*owned, data, display, "");
        try {
            owned->OnAfterLoad();
        } catch (const DataError&) {
            throw;
        } catch (const Exception& e) {
            throw DataError(display, "", e.what());
        }
        return owned;
    }
    auto text = std::make_unique<TextAsset>(ReadText(file));
    text->set_name(fs::path(path).filename().string());
    return text;
}

}  // namespace

bool IsSafeResourcePath(std::string_view path, std::string* reason) {
    auto refuse = [reason](const char* why) {
        if (reason != nullptr) *reason = why;
        return false;
    };
    if (path.empty()) return refuse("the path is empty");
    if (path.find('\0') != std::string_view::npos) return refuse("the path contains a NUL character");
    if (path.find('\\') != std::string_view::npos) return refuse("the path contains a backslash");
    if (path.front() == '/') return refuse("the path is absolute");
    if (path.size() >= 2 && path[1] == ':') return refuse("the path is absolute");
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == "..") return refuse("the path contains '..'");
        if (part.empty() && slash != std::string_view::npos) return refuse("the path has an empty segment");
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

void CheckResourcePath(std::string_view path) {
    std::string reason;
    if (!IsSafeResourcePath(path, &reason)) {
        std::string shown(path);
        std::replace(shown.begin(), shown.end(), '\0', '?');
        throw ArgumentException("refused resource path '" + shown + "': " + reason);
    }
}

fs::path Resources::root() {
    Store& s = State();
    if (!s.root.empty()) return s.root;
    if (const char* env = std::getenv("FRAY_ASSETS_DIR"); env != nullptr && *env != '\0')
        return fs::path(env);
    return fs::path(FRAY_DEFAULT_ASSETS_DIR);
}

void Resources::SetRoot(fs::path root) {
    State().root = std::move(root);
}

fs::path Resources::FindFile(std::string_view path) {
    CheckResourcePath(path);
    const fs::path base = root();
    const std::string p(path);
    std::vector<std::string> candidates{p + kTemplateSuffix, p + kAssetSuffix};
    for (const char* suffix : kTextSuffixes) candidates.push_back(p + suffix);
    std::error_code ec;
    const fs::path canonicalRoot = fs::weakly_canonical(base, ec);
    for (const std::string& c : candidates) {
        const fs::path file = base / c;
        if (!fs::is_regular_file(file, ec)) continue;
        // A link inside the store must not lead out of it.
        const fs::path real = fs::weakly_canonical(file, ec);
        const std::string realText = real.string(), rootText = canonicalRoot.string() + "/";
        if (ec || realText.compare(0, rootText.size(), rootText) != 0) continue;
        return file;
    }
    return {};
}

Object* Resources::LoadObject(std::string_view path, std::string* error) {
    CheckResourcePath(path);
    Store& s = State();
    if (auto it = s.loaded.find(path); it != s.loaded.end()) return it->second.get();
    const fs::path file = FindFile(path);
    if (file.empty()) {
        if (error != nullptr) *error = "no resource '" + std::string(path) + "' under " + root().string();
        return nullptr;
    }
    const std::string key(path);
    if (s.loading.count(key) != 0) throw DataError(file.string(), "", "the template contains itself");
    s.loading.insert(key);
    std::unique_ptr<Object> object;
    try {
        object = LoadFile(file, key);
    } catch (...) {
        s.loading.erase(key);
        throw;
    }
    s.loading.erase(key);
    Object* raw = object.get();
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
        for (auto it = fs::recursive_directory_iterator(dir, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            const std::string relative = fs::relative(it->path(), base, ec).generic_string();
            const std::string resource = ResourcePathOf(relative);
            if (!resource.empty() && IsSafeResourcePath(resource)) paths.push_back(resource);
        }
    }
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    std::vector<Object*> out;
    for (const std::string& p : paths)
        if (Object* o = LoadObject(p)) out.push_back(o);
    return out;
}

std::string Resources::PathOf(const Object* object) {
    Store& s = State();
    auto it = s.paths.find(object);
    return it != s.paths.end() ? it->second : std::string();
}

void Resources::UnloadAll() {
    Store& s = State();
    s.paths.clear();
    s.loaded.clear();
}

}  // namespace engine
