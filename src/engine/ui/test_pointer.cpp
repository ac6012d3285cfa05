/*
 * Feeds made-up pointer events to the shared input router and tells a test where to aim them. A
 * pixel from screen_point can be checked with hit_test and passed to press, move or release; step
 * then has the router process its input before the frame runs.
 */
#include "engine/ui/test_pointer.h"

#include "engine/camera.h"
#include "engine/exception.h"
#include "engine/player_loop.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_router.h"
#include "engine/ui/rect.h"

namespace ui {

void TestPointer::press(int pointerId, engine::Vector2 position) {
    InputRouter::Instance().PointerDown(pointerId, position);
}

void TestPointer::move(int pointerId, engine::Vector2 position) {
    InputRouter::Instance().PointerMove(pointerId, position);
}

void TestPointer::release(int pointerId, engine::Vector2 position) {
    InputRouter::Instance().PointerUp(pointerId, position);
}

void TestPointer::step(float delta) {
    // Switched on ahead of the frame, so that the frame runs on the manual clock.
    engine::Time::UseManualClock(true);
    InputRouter::Instance().Process();
    engine::PlayerLoop::RunFrame(delta);
}

std::string TestPointer::hit_test(engine::Vector2 position) {
    const Graphic* g = InputRouter::Instance().HitTest(position);
    if (g == nullptr) return {};
    std::string path;
    // Climbs to the root, putting each parent's name in front: "Button", "Panel/Button",
    // "Canvas/Panel/Button".
    for (const engine::Node* n = &g->node(); n != nullptr; n = n->parent())
        path = path.empty() ? n->name() : n->name() + "/" + path;
    return path;
}

engine::Vector2 TestPointer::screen_point(const engine::Node& node) {
    const Rect* rect = node.GetComponent<Rect>();
    if (rect == nullptr) throw engine::ArgumentException("'" + node.name() + "' has no rectangle");
    const engine::Vector3 world = rect->TransformPoint(rect->FractionToLocal({0.5f, 0.5f}));
    const Canvas* canvas = Canvas::NearestAbove(node);
    // Only a world-space canvas needs the camera's projection. Otherwise, or when there is no main
    // camera, the world x and y are returned as the pixel.
    if (canvas != nullptr && canvas->effectiveRenderMode() == RenderMode::WorldSpace)
        if (const engine::Camera* camera = engine::Camera::main()) {
            const engine::Vector3 screen = camera->WorldToScreenPoint(world);
            return {screen.x, screen.y};
        }
    return {world.x, world.y};
}

}  // namespace ui
