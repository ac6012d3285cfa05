// Cameras and the display they draw to: the screen size, a camera's projection, and the
// conversions between world points, screen pixels and rays (presentation only; the simulation
// never reads a camera).
#pragma once

#include "engine/component.h"
#include "engine/matrix4x4.h"
#include "engine/rect.h"
#include "engine/vector2.h"
#include "engine/vector3.h"

namespace engine {

/// The display: its size in pixels. Headless runs and tests set it; the default is 1280 x 720.
class Screen {
public:
    static int width();
    static int height();
    /// Throws ArgumentOutOfRangeException for a size below 1 x 1 or above 16384 on a side.
    static void SetResolution(int width, int height);
};

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// The plane of points p with Dot(normal, p) + distance == 0.
struct Plane {
    Vector3 normal = Vector3::up();
    float distance = 0.0f;

    Plane() = default;
    /// The plane through `point` facing `normal` (normalised here).
    Plane(Vector3 normal, Vector3 point);
    /// True when the ray meets the plane in front of its origin; `enter` is the distance along
    /// the ray. A ray parallel to the plane never meets it (enter 0).
    bool Raycast(const Ray& ray, float& enter) const;
};

class Camera : public Component {
public:
    /// The first enabled camera on an active node tagged "MainCamera", in scene order; nullptr
    /// when there is none.
    static Camera* main();

    bool orthographic = false;
    /// Half the view height in world units (orthographic).
    float orthographicSize = 5.0f;
    /// Vertical field of view in degrees (perspective).
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    /// Part of the screen drawn to, as fractions of its size (default: all of it).
    Rect rect{0.0f, 0.0f, 1.0f, 1.0f};
    float depth = 0.0f;

    /// The viewport in screen pixels.
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    /// World to camera space (right-handed: the camera looks down -z there).
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;
    Matrix4x4 projectionMatrix() const;

    /// Screen pixels (origin bottom-left) and depth: z is the distance in front of the camera along
    /// its forward axis, negative for a point behind it (whose x and y then come out mirrored, as
    /// the projection divides by a negative w).
    Vector3 WorldToScreenPoint(Vector3 world) const;
    /// The world point at screen pixels x, y and depth z in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    /// Viewport coordinates: 0..1 across the camera's pixel rectangle, z as for screen points.
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    /// The ray from the near plane through the screen point (z is ignored).
    Ray ScreenPointToRay(Vector3 screen) const;
    /// Where the ray through the screen point meets the horizontal plane at `groundHeight`; false
    /// when it looks away from it.
    bool ScreenPointToGround(Vector2 screen, Vector3& hit, float groundHeight = 0.0f) const;
    /// The camera's heading on the ground plane: its Euler y angle in degrees.
    float yaw() const;

    void VisitFields(FieldVisitor& v) override;
    void OnValidate() override;
};

}  // namespace engine
