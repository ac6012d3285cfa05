// Icon textures of the HUD: hero faces and heads by actor name, suffix and skin, and equipment
// icons. A missing file reads as nullptr.
#pragma once

#include <string_view>

namespace ui {
class Texture;
}

namespace hud {

/// The hero's 2D resource `<suffix>` ("Icon", "TiltIcon") for the skin.
ui::Texture* LoadHeroTexture(std::string_view actorName, std::string_view suffix, int skinIndex = 0);
/// "UIRes/EquipIcon/<icon>".
ui::Texture* LoadEquipIcon(std::string_view icon);

}  // namespace hud
