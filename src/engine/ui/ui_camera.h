// The one orthographic camera of every screen canvas: half the screen height tall, centred on the
// screen, looking along +z, so that its world x and y are screen pixels. Kept across scene loads.
#pragma once

#include "engine/camera.h"

namespace ui {

/// The UI camera, made on first use and fitted to the current screen size on every call.
engine::Camera& UiCamera();

}  // namespace ui
