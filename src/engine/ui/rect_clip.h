// Clips the graphics below it to its rectangle (as drawn and for hits); graphics wholly outside
// are culled.
#pragma once

#include "engine/component.h"

namespace ui {

class RectClip : public engine::Component {};

}  // namespace ui
