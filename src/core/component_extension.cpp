/*
 * Writes a layer to one node or to its whole subtree, with the named form resolving its name first
 * and then using the numeric one.
 */
#include "core/component_extension.h"

#include <string>

#include "engine/layer_mask.h"
#include "engine/log.h"

void ComponentExtension::SetLayer(engine::Node* node, int layer, bool includeChildren) {
    Live(node)->set_layer(layer);
    if (!includeChildren) return;
    // Passing true carries the recursion down to the leaves.
    for (const auto& child : node->children()) SetLayer(child.get(), layer, true);
}

void ComponentExtension::SetLayer(engine::Node* node, std::string_view layerName, bool includeChildren) {
    // Checked first, so an empty receiver throws even when the name is unknown.
    Live(node);
    const int layer = engine::LayerMask::NameToLayer(layerName);
    if (layer < 0) {
        engine::Debug::LogError("SetLayer: no layer named '" + std::string(layerName) + "'");
        return;
    }
    SetLayer(node, layer, includeChildren);
}
