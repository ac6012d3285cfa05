// Builds node trees from scene and template files, and clones trees.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/json_path.h"
#include "engine/serializer.h"

namespace engine {

class Node;
class Object;

namespace detail {

/// A loaded template: a root outside every scene, with its file ids kept for instance references.
std::unique_ptr<Node> LoadTemplateFile(const std::filesystem::path& file, const std::string& resourcePath);

/// A template instance of a built file, as findings about the objects it brought name it.
struct InstanceOrigin {
    std::string resource;                       // the template's resource path
    const Node* root = nullptr;                 // the instance's root in the built tree
    std::map<const Object*, std::int64_t> ids;  // object of the instance -> the template's id
};

/// Where a built node or component was authored in its file (kept in the collecting mode).
struct Origin {
    JsonPath path;                                   // its own JSON path, or its template instance's
    const nlohmann::json* data = nullptr;            // its JSON object in the file; null inside an instance
    std::shared_ptr<const InstanceOrigin> instance;  // set for the objects an instance brought
};

/// A place for a finding: the JSON path in the file, and for an object a template instance
/// brought, a note naming it inside the template.
struct Location {
    std::string path;
    std::string note;  // "" or " (in template 'Prefabs/Spark': id 11, field label)"
};

struct BuiltTree {
    std::vector<std::unique_ptr<Node>> roots;
    /// Collecting mode only: every node and component built, and the overrides applied, by place.
    std::map<const Object*, Origin> origins;
    std::map<std::pair<const Object*, std::string>, JsonPath> overrides;

    /// Where a finding about `object` belongs; `field`, when not empty, is a pointer relative to
    /// the object ("frameCount", "actionData/start").
    Location Locate(const Object& object, std::string_view field = {}) const;
};

struct BuildOptions {
    /// Unknown fields while loading; logged as warnings when null.
    std::vector<std::string>* warnings = nullptr;
    /// The collecting mode (validation): every fault and warning is added here and building goes
    /// on with the next field, component and node; a faulty part takes no value (a node or a
    /// component that cannot be made is left out, a field keeps its default). Without it the
    /// first fault throws a DataError.
    std::vector<DataFault>* faults = nullptr;
    /// Called once every field is read and every reference resolved, before any OnValidate.
    std::function<void(const BuiltTree&)> fieldsRead;
};

/// Builds the roots of a scene or template file. Nothing is activated. Throws DataError (except in
/// the collecting mode).
BuiltTree BuildTree(const nlohmann::json& data, const std::string& file, const BuildOptions& options);
BuiltTree BuildTree(const nlohmann::json& data, const std::string& file, std::vector<std::string>* warnings);

struct Clone {
    std::unique_ptr<Node> root;
    std::map<const Object*, Object*> mapping;  // original -> copy
};
/// How CloneTree copies the components' fields: directly (CopyFieldsDirect, through JSON where
/// the direct copy declines), or always through their JSON, the reference the direct copy is
/// checked against.
enum class CloneFields { Direct, ThroughJson };
/// Copies `original` and its subtree, detached and not activated. References into the subtree point
/// into the copy. Throws InvalidOperationException for a component class that is not registered.
Clone CloneTree(const Node& original, CloneFields how = CloneFields::Direct);

}  // namespace detail
}  // namespace engine
