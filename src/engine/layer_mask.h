// Layer names (0..31) and masks of layers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
    std::uint32_t value = 0;

    /// Layer number of a name, -1 when unknown. Built-in: Default 0, TransparentFX 1,
    /// Ignore Raycast 2, Water 4, UI 5.
    static int NameToLayer(std::string_view name);
    /// Name of a layer, empty when unnamed or out of range.
    static std::string LayerToName(int layer);
    /// Names a layer (8..31 are free for the game). Throws ArgumentOutOfRangeException.
    static void SetLayerName(int layer, std::string name);
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer & 1u) != 0; }
};

}  // namespace engine
