// The UI's resources by path under the assets folder, loaded once and owned here:
//  - textures: "<path>.png", decoded to RGBA8;
//  - sprites: "<path>" is the whole PNG as one sprite, "<path>#<name>" a sprite of the sheet
//    "<path>.sprites.json";
//  - fonts: "<path>.font.json", a font description.
// Paths go through the engine's resource path check and must stay inside the assets folder. A
// missing file reads as nullptr (with the reason in `error`); a file that cannot be used throws a
// located DataError.
#pragma once

#include <string>
#include <string_view>

#include "engine/ui/font.h"
#include "engine/ui/sprite.h"
#include "engine/ui/texture.h"

namespace ui {

class AssetStore {
public:
    static Texture* LoadTexture(std::string_view path, std::string* error = nullptr);
    static SpriteSheet* LoadSheet(std::string_view path, std::string* error = nullptr);
    /// "<path>" or "<path>#<name>".
    static Sprite* LoadSprite(std::string_view reference, std::string* error = nullptr);
    static Font* LoadFont(std::string_view path, std::string* error = nullptr);
    /// Frees everything loaded (also on PlayerLoop::Reset).
    static void UnloadAll();

    /// Folder below which a font description's "systemFont" is found (default /usr/share/fonts).
    static void SetSystemFontRoot(std::string root);
};

}  // namespace ui
