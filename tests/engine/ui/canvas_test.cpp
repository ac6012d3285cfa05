/*
 * Checks what a canvas reports about itself: its root, scale, sorting order and size, and the
 * pixel area it covers. It also checks the shared UI camera, whose pixel rectangle a screen canvas
 * has in common. The first test relies on the fixture's starting screen of 1280 x 720, which a
 * scale of 2 turns into 640 x 360 canvas units.
 */
#include "engine/ui/canvas.h"

#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/ui_camera.h"
#include "support/ui_fixture.h"

namespace {

using ui::Canvas;

class CanvasTest : public uitest::UiTest {};

TEST_F(CanvasTest, NestedCanvasesShareTheRootScaleAndSorting) {
    engine::Node* root = MakeCanvas("Root", 4);
    auto* scaler = root->AddComponent<ui::CanvasScaler>();
    scaler->set_constantScaleFactor(2.0f);
    engine::Node* panel = MakeRect(root, "Panel", {0, 0}, {1, 1}, {}, {});
    // The panel stretches over the whole root, so anchors covering half its width give the nested
    // canvas 320 of the 640 units.
    engine::Node* nested = MakeRect(panel, "Nested", {0, 0}, {0.5f, 1}, {}, {});
    Canvas* inner = nested->AddComponent<Canvas>();
    EXPECT_FALSE(inner->isRootCanvas());
    EXPECT_EQ(inner->rootCanvas(), root->GetComponent<Canvas>());
    EXPECT_EQ(inner->scaleFactor(), 2.0f);
    EXPECT_EQ(inner->effectiveSortingOrder(), 4);
    // Until this flag is set the nested canvas reports the root's order, 4; afterwards its own
    // sortingOrder counts.
    inner->overrideSorting = true;
    inner->sortingOrder = 9;
    EXPECT_EQ(inner->effectiveSortingOrder(), 9);
    EXPECT_EQ(root->GetComponent<Canvas>()->size(), engine::Vector2(640, 360));
    EXPECT_EQ(inner->size(), engine::Vector2(320, 360));
    EXPECT_EQ(Canvas::NearestAbove(*MakeRect(nested, "Deep", {0, 0}, {0, 0}, {}, {})), inner);
    EXPECT_EQ(Canvas::NearestAbove(*engine::Node::Create("Loose")), nullptr);
}

TEST_F(CanvasTest, PixelRectIsTheUiCameraOrTheMainCamera) {
    engine::Screen::SetResolution(800, 400);
    const Canvas* screen = MakeCanvas()->GetComponent<Canvas>();
    EXPECT_EQ(screen->pixelRect(), engine::Rect(0, 0, 800, 400));
    EXPECT_EQ(ui::UiCamera().pixelRect(), screen->pixelRect());
    engine::Node* worldNode = MakeCanvas("World");
    Canvas* world = worldNode->GetComponent<Canvas>();
    world->renderMode = ui::RenderMode::WorldSpace;
    EXPECT_EQ(world->pixelRect(), engine::Rect(0, 0, 800, 400));  // no main camera: the screen
    engine::Node* cameraNode = engine::Node::Create("Main Camera");
    cameraNode->set_tag("MainCamera");
    auto* camera = cameraNode->AddComponent<engine::Camera>();
    // The viewport is given in fractions of the screen: 0.5 of 800 pixels by 1 of 400 makes 400 x
    // 400.
    camera->rect = {0, 0, 0.5f, 1};
    EXPECT_EQ(world->pixelRect(), engine::Rect(0, 0, 400, 400));
    // A world canvas keeps its authored size and its place in the world.
    world->node().transform().set_position({3, 0, 5});
    ui::Rect* r = worldNode->GetComponent<ui::Rect>();
    r->set_sizeDelta({2, 1});
    EXPECT_EQ(world->size(), engine::Vector2(2, 1));
    EXPECT_EQ(r->position(), engine::Vector3(3, 0, 5));
}

TEST_F(CanvasTest, UiCameraSeesPixelsAndFollowsTheScreen) {
    engine::Camera& camera = ui::UiCamera();
    EXPECT_TRUE(camera.orthographic);
    const engine::Vector3 p = camera.WorldToScreenPoint({100, 200, 0});
    EXPECT_NEAR(p.x, 100, 1e-3f);
    EXPECT_NEAR(p.y, 200, 1e-3f);
    engine::Screen::SetResolution(1000, 500);
    // Comparing addresses shows that a new resolution adjusts the existing camera, so references
    // to it stay usable.
    EXPECT_EQ(&ui::UiCamera(), &camera);
    const engine::Vector3 q = camera.WorldToScreenPoint({1000, 500, 0});
    EXPECT_NEAR(q.x, 1000, 1e-2f);
    EXPECT_NEAR(q.y, 500, 1e-2f);
    // Kept across scene loads, made anew after a reset.
    engine::PlayerLoop::Reset();
    // The camera is fetched again here because the reference above belongs to the one from before
    // the reset.
    EXPECT_TRUE(ui::UiCamera().orthographic);
}

}  // namespace
