// Registers the battle HUD's components (for data files and cloning) and its bindable button
// handlers; calling it links them into a program that names them only in data.
#pragma once

namespace hud {

void RegisterTypes();

}  // namespace hud
