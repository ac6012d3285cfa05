/*
 * Loads template files into detached node trees and caches them by path. Load looks in the cache
 * first; on a miss it reads the JSON, rewrites the rect blocks on a copy, builds the tree and
 * stores its single root. The cache is one static store, which the engine's reset handlers empty
 * through UnloadAll.
 */
#include "engine/ui/ui_template.h"

#include <map>
#include <memory>

#include "engine/data_error.h"
#include "engine/detail/runtime.h"
#include "engine/detail/scene_builder.h"
#include "engine/exception.h"
#include "engine/json_parse.h"
#include "engine/resources.h"
#include "engine/serializer.h"
#include "engine/ui/rect.h"
#include "engine/ui/registration.h"

namespace ui {
namespace {

using nlohmann::json;

struct Store {
    std::map<std::string, std::unique_ptr<engine::Node>, std::less<>> loaded;
};

// The reset handler is pushed once, on the first call, so a run that never touches templates
// registers nothing.
Store& State() {
    static Store store;
    static const bool registered = [] {
        engine::detail::ResetHandlers().push_back([] { UiTemplates::UnloadAll(); });
        return true;
    }();
    (void)registered;
    return store;
}

struct RectBlock : engine::Authored {
    engine::Vector2 anchorMin{0.5f, 0.5f};
    engine::Vector2 anchorMax{0.5f, 0.5f};
    engine::Vector2 pivot{0.5f, 0.5f};
    engine::Vector2 pos;
    engine::Vector2 size{100.0f, 100.0f};
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("anchorMin", anchorMin);
        v.Field("anchorMax", anchorMax);
        v.Field("pivot", pivot);
        v.Field("pos", pos);
        v.Field("size", size);
    }
};

// Reads the block into a throwaway RectBlock, only to find faults while the path still points at
// "rect". The first reading warning is thrown as an error here.
void CheckBlock(const json& block, const std::string& file, const engine::JsonPath& at) {
    if (!block.is_object()) throw engine::DataError(file, at, "expected a rect block {\"anchorMin\", ...}");
    RectBlock values;
    std::vector<std::string> warnings;
    engine::ReadOptions options;
    options.warnings = &warnings;
    engine::ReadFields(values, block, file, at, options);
    if (!warnings.empty()) throw engine::DataError(file, at, warnings.front());
    try {
        Rect::CheckAuthored(values.anchorMin, values.anchorMax, values.pivot, values.pos, values.size);
    } catch (const engine::ArgumentException& e) {
        const std::string text = e.what();
        // The text up to its first '.' becomes the last key of the path: a message starting
        // "size.x" is located at "size" inside the block. Without a '.' the whole text is the key.
        throw engine::DataError(file, at.Key(text.substr(0, text.find('.'))), text);
    }
}

void Expand(json& node, const std::string& file, const engine::JsonPath& at) {
    if (!node.is_object()) return;  // the tree builder reports it
    if (auto block = node.find("rect"); block != node.end()) {
        if (node.contains("template"))
            throw engine::DataError(
                file, at.Key("rect"),
                "a template instance keeps its template's rect; change it with \"overrides\"");
        CheckBlock(*block, file, at.Key("rect"));
        // Copied before the erase below, which invalidates the iterator.
        json component = *block;
        component["$type"] = "UI.Rect";
        node.erase(block);
        // Indexing adds a null entry when the node has no components, which the next line turns
        // into an empty list.
        json& components = node["components"];
        if (components.is_null()) components = json::array();
        if (!components.is_array())
            throw engine::DataError(file, at.Key("components"), "expected a list of components");
        components.insert(components.begin(), std::move(component));
    }
    if (auto children = node.find("children"); children != node.end() && children->is_array())
        for (std::size_t i = 0; i < children->size(); ++i)
            Expand((*children)[i], file, at.Key("children").Index(i));
}

}  // namespace

json ExpandRectBlocks(const json& document, const std::string& file) {
    json out = document;
    if (auto nodes = out.find("nodes"); nodes != out.end() && nodes->is_array())
        for (std::size_t i = 0; i < nodes->size(); ++i)
            Expand((*nodes)[i], file, engine::JsonPath().Key("nodes").Index(i));
    return out;
}

engine::Node* UiTemplates::Load(std::string_view path, std::string* error) {
    RegisterTypes();
    engine::CheckResourcePath(path);
    Store& s = State();
    // A cached template is returned without looking at the disk, so a changed file is seen only
    // after UnloadAll.
    if (auto it = s.loaded.find(path); it != s.loaded.end()) return it->second.get();
    std::string reason;
    const std::string relative = std::string(path) + ".prefab.json";
    const std::filesystem::path file = engine::Resources::FileInsideRoot(relative, &reason);
    // An empty path means either missing or refused; a filled reason tells the two apart.
    if (file.empty()) {
        if (error != nullptr)
            *error = reason.empty() ? "no template '" + std::string(path) + "' under " +
                                          engine::Resources::root().string()
                                    : "refused template '" + std::string(path) + "': " + reason;
        return nullptr;
    }
    const std::string display = file.string();
    const json expanded = ExpandRectBlocks(engine::ReadJsonFile(display, display), display);
    engine::detail::BuiltTree tree = engine::detail::BuildTree(expanded, display, nullptr);
    if (tree.roots.size() != 1)
        throw engine::DataError(display, "/nodes", "a template has exactly one root node");
    std::unique_ptr<engine::Node> root = std::move(tree.roots.front());
    engine::SceneAccess::MarkTemplateRoot(*root);
    engine::Node* raw = root.get();
    // Stored only after every step above succeeded, so a load that threw leaves no entry and the
    // next call tries again.
    s.loaded.emplace(std::string(path), std::move(root));
    return raw;
}

// Destroys the cached roots, so pointers handed out by Load must not be used afterwards.
void UiTemplates::UnloadAll() {
    State().loaded.clear();
}

}  // namespace ui
