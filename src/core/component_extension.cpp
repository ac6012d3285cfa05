#include "core/component_extension.h"

void ComponentExtension::SetLayer(engine::Node* node, int layer, bool includeChildren) {
    Live(node)->set_layer(layer);
    if (!includeChildren) return;
    for (const auto& child : node->children()) SetLayer(child.get(), layer, true);
}
