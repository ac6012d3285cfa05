/*
 * Checks how a camera maps between world, screen and ground, and which camera counts as the main
 * one. The fixture fixes the screen at 1280 by 720, so the expected numbers follow from its centre
 * at (640, 360). BattleCamera() builds a tagged camera that looks down at the ground; the other
 * tests place their own. The rest covers the viewport rectangle and the refusal of bad screen
 * sizes and projection values.
 */
#include "engine/camera.h"

#include <gtest/gtest.h>

#include "engine/exception.h"
#include "engine/node.h"
#include "engine/quaternion.h"
#include "engine/transform.h"
#include "support/engine_fixture.h"

namespace {

using engine::Camera;
using engine::Node;
using engine::Quaternion;
using engine::Screen;
using engine::Vector2;
using engine::Vector3;

class CameraTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Set again for each test, because one of them changes the size and the others count on
        // 1280 by 720.
        Screen::SetResolution(1280, 720);
    }
    // A battle-style camera: above the ground, pitched down, turned by `yaw` degrees.
    Camera* BattleCamera(float yaw = 0.0f, bool orthographic = false) {
        // Each call adds another camera node and leaves the earlier ones in place, which the test
        // of Camera::main() makes use of.
        Node* node = Node::Create("Main Camera");
        node->set_tag("MainCamera");
        node->transform().set_position({0.0f, 10.0f, -10.0f});
        node->transform().set_rotation(Quaternion::Euler({45.0f, yaw, 0.0f}));
        Camera* camera = node->AddComponent<Camera>();
        camera->orthographic = orthographic;
        return camera;
    }
};

// Compares each axis by itself, so a failure names the one that is off. A tolerance of 0 asks for
// exact equality.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(CameraTest, ScreenPointsRoundTripThroughTheWorld) {
    for (bool orthographic : {false, true}) {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        Camera* camera = BattleCamera(30.0f, orthographic);
        for (Vector3 world : {Vector3{0, 0, 0}, Vector3{3, 1, 4}, Vector3{-6, 0, 12}, Vector3{2, -1, 2}}) {
            const Vector3 screen = camera->WorldToScreenPoint(world);
            EXPECT_GT(screen.z, 0.0f);
            // The z of a screen point is its depth, so feeding the result back unchanged is enough
            // to find the world point again.
            ExpectNear(camera->ScreenToWorldPoint(screen), world, 1e-3f);
        }
        engine::Object::DestroyImmediate(&camera->node());
    }
}

TEST_F(CameraTest, DepthIsTheDistanceAlongTheViewAndNegativeBehind) {
    Node* node = Node::Create("Camera");
    Camera* camera = node->AddComponent<Camera>();  // at the origin looking along +z
    const Vector3 ahead = camera->WorldToScreenPoint({1.0f, 0.5f, 5.0f});
    EXPECT_FLOAT_EQ(ahead.z, 5.0f);
    EXPECT_GT(ahead.x, 640.0f);
    EXPECT_GT(ahead.y, 360.0f);
    // The mirror point behind the camera projects to the mirrored side with a negative depth.
    const Vector3 behind = camera->WorldToScreenPoint({1.0f, 0.5f, -5.0f});
    EXPECT_FLOAT_EQ(behind.z, -5.0f);
    EXPECT_LT(behind.x, 640.0f);
    EXPECT_LT(behind.y, 360.0f);
    EXPECT_NEAR(behind.x - 640.0f, -(ahead.x - 640.0f), 1e-3f);
    // A point in the camera's own plane lands on the centre instead of an infinity.
    const Vector3 beside = camera->WorldToScreenPoint({3.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(beside.x, 640.0f);
    EXPECT_FLOAT_EQ(beside.z, 0.0f);
}

TEST_F(CameraTest, OrthographicUiCameraMapsWorldToPixels) {
    Node* node = Node::Create("UI Camera");
    node->transform().set_position({640.0f, 360.0f, -100.0f});
    Camera* camera = node->AddComponent<Camera>();
    camera->orthographic = true;
    // This is half the visible height: 360 covers the 720 pixels, and the aspect makes the half
    // width 640. One world unit is then one pixel, and a camera at (640, 360) puts the world
    // origin at pixel (0, 0).
    camera->orthographicSize = 360.0f;
    ExpectNear(camera->WorldToScreenPoint({0.0f, 0.0f, 0.0f}), {0.0f, 0.0f, 100.0f}, 1e-3f);
    ExpectNear(camera->WorldToScreenPoint({1280.0f, 720.0f, 0.0f}), {1280.0f, 720.0f, 100.0f}, 1e-3f);
    // A depth of 100 from the camera at z = -100 lands on z = 0.
    ExpectNear(camera->ScreenToWorldPoint({200.0f, 50.0f, 100.0f}), {200.0f, 50.0f, 0.0f}, 1e-3f);
    // In an orthographic view the ray runs straight ahead, even for a pixel far from the centre.
    const engine::Ray ray = camera->ScreenPointToRay({200.0f, 50.0f, 0.0f});
    ExpectNear(ray.direction, {0.0f, 0.0f, 1.0f}, 1e-6f);
}

TEST_F(CameraTest, ScreenRayMeetsTheGroundWhereThePointProjects) {
    Camera* camera = BattleCamera(-20.0f);
    for (Vector2 screen : {Vector2{640, 360}, Vector2{100, 50}, Vector2{1200, 300}}) {
        Vector3 hit;
        ASSERT_TRUE(camera->ScreenPointToGround(screen, hit));
        EXPECT_NEAR(hit.y, 0.0f, 1e-4f);
        // Projecting the hit back has to give the pixel it came from, which also checks x and z of
        // the hit.
        const Vector3 back = camera->WorldToScreenPoint(hit);
        EXPECT_NEAR(back.x, screen.x, 0.05f);
        EXPECT_NEAR(back.y, screen.y, 0.05f);
    }
    // Straight ahead at 45 degrees down from (0, 10, -10) with no yaw: the ground origin.
    Camera* level = BattleCamera(0.0f);
    Vector3 centre;
    ASSERT_TRUE(level->ScreenPointToGround({640.0f, 360.0f}, centre));
    ExpectNear(centre, {0.0f, 0.0f, 0.0f}, 1e-3f);
    Vector3 raised;
    // The last argument raises the plane to y = 2. The ray drops 8 from y = 10 and, at 45 degrees,
    // moves 8 forward: -10 + 8 = -2.
    ASSERT_TRUE(level->ScreenPointToGround({640.0f, 360.0f}, raised, 2.0f));
    ExpectNear(raised, {0.0f, 2.0f, -2.0f}, 1e-3f);
}

TEST_F(CameraTest, RayLookingAwayFromTheGroundMissesIt) {
    Node* node = Node::Create("Camera");
    node->transform().set_position({0.0f, 5.0f, 0.0f});
    node->transform().set_rotation(Quaternion::Euler({-30.0f, 0.0f, 0.0f}));  // looking up
    Camera* camera = node->AddComponent<Camera>();
    // A recognizable value, to show that a miss leaves the output as it was.
    Vector3 hit{7.0f, 7.0f, 7.0f};
    EXPECT_FALSE(camera->ScreenPointToGround({640.0f, 360.0f}, hit));
    ExpectNear(hit, {7.0f, 7.0f, 7.0f}, 0.0f);
    // Parallel to the ground.
    node->transform().set_rotation(Quaternion::identity());
    // The centre ray is now level at y = 5 and never comes down to the plane.
    EXPECT_FALSE(camera->ScreenPointToGround({640.0f, 360.0f}, hit));
}

TEST_F(CameraTest, YawIsTheEulerHeading) {
    EXPECT_NEAR(BattleCamera(30.0f)->yaw(), 30.0f, 1e-3f);
    // A turn past 180 degrees is reported as 270, not as -90.
    EXPECT_NEAR(BattleCamera(270.0f)->yaw(), 270.0f, 1e-3f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    // Enabled but without the tag, so it does not count.
    Node::Create("Untagged")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* first = BattleCamera();
    Camera* second = BattleCamera();
    EXPECT_EQ(Camera::main(), first);
    // A camera drops out in two ways: its component is disabled, as here, or its node is inactive,
    // as below.
    first->set_enabled(false);
    EXPECT_EQ(Camera::main(), second);
    second->node().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, ViewportRectLimitsThePixelRect) {
    Camera* camera = BattleCamera();
    camera->rect = {0.5f, 0.0f, 0.5f, 0.5f};
    const engine::Rect r = camera->pixelRect();
    // The rect is in fractions of the screen: x and width are 0.5 * 1280 = 640, the height is 0.5
    // * 720 = 360.
    EXPECT_EQ(r, engine::Rect(640.0f, 0.0f, 640.0f, 360.0f));
    EXPECT_FLOAT_EQ(camera->aspect(), 640.0f / 360.0f);
    // The centre of the viewport is the centre of the view.
    const Vector3 ahead = camera->transform().position() + camera->transform().forward() * 5.0f;
    // The centre of that area is 640 + 320 = 960 across and 180 up.
    ExpectNear(camera->WorldToScreenPoint(ahead), {960.0f, 180.0f, 5.0f}, 1e-3f);
    // A rect reaching past the screen is cut to it.
    camera->rect = {0.75f, -1.0f, 1.0f, 3.0f};
    // Uncut, it would span x from 960 to 2240 and y from -720 to 1440. What is left on the screen
    // is 320 by 720.
    EXPECT_EQ(camera->pixelRect(), engine::Rect(960.0f, 0.0f, 320.0f, 720.0f));
}

TEST_F(CameraTest, ScreenSizeOutsideItsRangeIsRefused) {
    for (auto [w, h] : {std::pair{0, 720}, std::pair{1280, -1}, std::pair{20000, 720}})
        EXPECT_THROW(Screen::SetResolution(w, h), engine::ArgumentOutOfRangeException);
    // A refused size leaves the old one in force.
    EXPECT_EQ(Screen::width(), 1280);
    Screen::SetResolution(800, 600);
    EXPECT_EQ(Screen::height(), 600);
}

TEST_F(CameraTest, AuthoredProjectionIsChecked) {
    Camera* camera = BattleCamera();
    camera->fieldOfView = 0.0f;
    EXPECT_THROW(camera->OnValidate(), engine::ArgumentException);
    // Put right first, so that the next refusal can only come from the far plane.
    camera->fieldOfView = 60.0f;
    camera->farClipPlane = 0.1f;
    EXPECT_THROW(camera->OnValidate(), engine::ArgumentException);
    camera->farClipPlane = 100.0f;
    EXPECT_NO_THROW(camera->OnValidate());
}

}  // namespace
