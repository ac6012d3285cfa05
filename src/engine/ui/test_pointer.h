// Pointer input for tests, through the same path as real input: press, move and release by screen
// position, then step() runs the input step and one frame on the manual clock.
#pragma once

#include <string>

#include "engine/node.h"
#include "engine/vector2.h"

namespace ui {

class TestPointer {
public:
    static void press(int pointerId, engine::Vector2 position);
    static void move(int pointerId, engine::Vector2 position);
    static void release(int pointerId, engine::Vector2 position);
    /// The input step, then one frame of `delta` seconds.
    static void step(float delta = 1.0f / 60.0f);
    /// Path ("Canvas/Panel/Button") of the node whose graphic takes a hit at the pixel, "" for none.
    static std::string hit_test(engine::Vector2 position);
    /// The screen pixel at the centre of the node's rectangle.
    static engine::Vector2 screen_point(const engine::Node& node);
};

}  // namespace ui
