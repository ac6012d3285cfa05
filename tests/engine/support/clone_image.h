// The whole content of a cloned tree as one JSON value, for comparing two clones field by field:
// each node's name, state and local pose, and each component's class, enabled flag and every
// authored field. A reference into the tree reads as the position of its target in the tree, a
// reference out of it as the target's address.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/serializer.h"
#include "engine/transform.h"
#include "engine/type_registry.h"

namespace enginetest {

inline void ListTree(const engine::Node& node, std::vector<const engine::Object*>& out) {
    out.push_back(&node);
    for (const auto& c : node.components()) out.push_back(c.get());
    for (const auto& child : node.children()) ListTree(*child, out);
}

inline nlohmann::json CloneImage(const engine::Node& root) {
    std::vector<const engine::Object*> objects;
    ListTree(root, objects);
    std::map<const engine::Object*, std::size_t> position;
    for (std::size_t i = 0; i < objects.size(); ++i) position[objects[i]] = i;
    engine::WriteOptions write;
    write.encodeRef = [&position](engine::Object* target) {
        auto it = position.find(target);
        return it != position.end() ? nlohmann::json{{"in", it->second}}
                                    : nlohmann::json{{"out", reinterpret_cast<std::uintptr_t>(target)}};
    };
    nlohmann::json image = nlohmann::json::array();
    for (const engine::Object* object : objects) {
        if (const auto* node = dynamic_cast<const engine::Node*>(object)) {
            const engine::Transform& t = node->transform();
            const engine::Vector3 p = t.localPosition(), s = t.localScale();
            const engine::Quaternion q = t.localRotation();
            image.push_back({{"node", node->name()},
                             {"active", node->activeSelf()},
                             {"layer", node->layer()},
                             {"tag", node->tag()},
                             {"pose", {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z}}});
            continue;
        }
        auto* component = const_cast<engine::Component*>(dynamic_cast<const engine::Component*>(object));
        image.push_back({{"component", engine::TypeRegistry::NameOf(typeid(*component))},
                         {"enabled", component->enabled()},
                         {"fields", engine::WriteFields(*component, write)}});
    }
    return image;
}

}  // namespace enginetest
