// The resolve pass: after the late updates of each frame (the first render hook), every graphic
// rebuilds its mesh (quads, fill, glyphs, then its mesh modifiers), which is moved to canvas-world,
// faded by its groups, clipped or culled, and emitted into its canvas's draw list.
#pragma once

#include <vector>

#include "engine/ui/draw_list.h"

namespace ui {

class Resolver {
public:
    /// Builds the draw lists of every canvas now, in draw order, and keeps them as the last.
    static const std::vector<DrawList>& Resolve();
    /// The lists of the latest resolve pass (the renderer's input).
    static const std::vector<DrawList>& Last();
    /// Runs the pass in every frame from now on (until PlayerLoop::Reset). UI components call it
    /// when they first become enabled.
    static void Install();
};

}  // namespace ui
