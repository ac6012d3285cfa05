// Builds node trees from scene and template files, and clones trees.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Node;
class Object;

namespace detail {

/// A loaded template: a root outside every scene, with its file ids kept for instance references.
std::unique_ptr<Node> LoadTemplateFile(const std::filesystem::path& file, const std::string& resourcePath);

struct BuiltTree {
    std::vector<std::unique_ptr<Node>> roots;
};

/// Builds the roots of a scene or template file. Nothing is activated. Throws DataError.
BuiltTree BuildTree(const nlohmann::json& data, const std::string& file, std::vector<std::string>* warnings);

struct Clone {
    std::unique_ptr<Node> root;
    std::map<const Object*, Object*> mapping;  // original -> copy
};
/// Copies `original` and its subtree, detached and not activated. References into the subtree point
/// into the copy. Throws InvalidOperationException for a component class that is not registered.
Clone CloneTree(const Node& original);

}  // namespace detail
}  // namespace engine
