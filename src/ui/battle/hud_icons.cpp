/*
 * Builds resource paths from names and loads their textures; an empty name returns nullptr before
 * any path is built, and the loader's error text is dropped, so callers see only the pointer.
 */
#include "ui/battle/hud_icons.h"

#include <string>

#include "engine/ui/asset_store.h"
#include "services/actor_info_index.h"

namespace hud {

ui::Texture* LoadHeroTexture(std::string_view actorName, std::string_view suffix, int skinIndex) {
    if (actorName.empty()) return nullptr;
    std::string error;
    return ui::AssetStore::LoadTexture(ActorInfoIndex::Get2DResPath(suffix, actorName, skinIndex), &error);
}

ui::Texture* LoadEquipIcon(std::string_view icon) {
    if (icon.empty()) return nullptr;
    std::string error;
    return ui::AssetStore::LoadTexture("UIRes/EquipIcon/" + std::string(icon), &error);
}

}  // namespace hud
