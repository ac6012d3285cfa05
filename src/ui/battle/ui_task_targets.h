// Lets the authored interface tasks write the UI tree's controls: graphics (colour), canvas groups
// (alpha), texts, images (sprite and fill), raw images (texture) and line renderers (tint).
#pragma once

namespace hud {

void InstallUITaskTargets();

}  // namespace hud
