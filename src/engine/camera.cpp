/*
 * Converts points between world, viewport and screen space, and turns screen positions into rays
 * and ground hits. Results are recomputed on each call from the camera's fields, its transform and
 * the one shared screen size, so nothing has to be refreshed after a change. World points go
 * forward through the view and projection matrices, while ScreenToWorldPoint undoes the projection
 * by hand and feeds the ray functions. Aspect and the viewport conversions all rest on pixelRect.
 */
#include "engine/camera.h"

#include <cmath>
#include <string>

#include "engine/detail/runtime.h"
#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/mathf.h"
#include "engine/node.h"
#include "engine/transform.h"
#include "engine/type_registry.h"

namespace engine {
namespace {

constexpr int kMaxScreenSide = 16384;

struct ScreenState {
    int width = 1280;
    int height = 720;
};

ScreenState& ScreenSize() {
    static ScreenState state;
    // The static initialiser adds the reset handler once, on first use, however often the size is
    // read; the handler puts back the default size.
    static const bool registered = [] {
        detail::ResetHandlers().push_back([] { state = ScreenState(); });
        return true;
    }();
    (void)registered;
    return state;
}

}  // namespace

int Screen::width() {
    return ScreenSize().width;
}

int Screen::height() {
    return ScreenSize().height;
}

void Screen::SetResolution(int width, int height) {
    // Checked before either side is written, so a rejected size leaves the previous one in place.
    if (width < 1 || height < 1 || width > kMaxScreenSide || height > kMaxScreenSide)
        throw ArgumentOutOfRangeException("screen size " + std::to_string(width) + " x " +
                                          std::to_string(height) + " is outside 1.." +
                                          std::to_string(kMaxScreenSide));
    ScreenSize().width = width;
    ScreenSize().height = height;
}

// The distance uses the member normal, already normalised because it is declared first. A normal
// of (0, 2, 0) through (0, 3, 0) becomes (0, 1, 0) with distance -3.
Plane::Plane(Vector3 n, Vector3 point) : normal(n.normalized()), distance(-Vector3::Dot(normal, point)) {}

// Solves Dot(normal, origin + direction * t) + distance = 0 for t. From a height of 10 straight
// down to the plane y = 0, along is -1 and height is -10, so enter is 10.
bool Plane::Raycast(const Ray& ray, float& enter) const {
    const float along = Vector3::Dot(ray.direction, normal);
    const float height = -Vector3::Dot(ray.origin, normal) - distance;
    if (std::fabs(along) < 1e-6f) {
        enter = 0.0f;
        return false;
    }
    enter = height / along;
    // A plane behind the origin leaves a negative enter and returns false, as does an origin lying
    // exactly on the plane.
    return enter > 0.0f;
}

Camera* Camera::main() {
    for (Camera* camera : Object::FindObjectsOfType<Camera>())
        if (camera->isActiveAndEnabled() && camera->node().CompareTag("MainCamera")) return camera;
    return nullptr;
}

Rect Camera::pixelRect() const {
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    const float x0 = Mathf::Clamp01(rect.x) * w;
    const float y0 = Mathf::Clamp01(rect.y) * h;
    // Both edges are clamped rather than the width, so a rect hanging off the screen is cut. With
    // x = -0.5 and width 1 on 1280 pixels, the result runs from 0 to 640.
    const float x1 = Mathf::Clamp01(rect.x + rect.width) * w;
    const float y1 = Mathf::Clamp01(rect.y + rect.height) * h;
    return Rect::MinMaxRect(x0, y0, Mathf::Max(x0, x1), Mathf::Max(y0, y1));
}

int Camera::pixelWidth() const {
    return Mathf::RoundToInt(pixelRect().width);
}

int Camera::pixelHeight() const {
    return Mathf::RoundToInt(pixelRect().height);
}

float Camera::aspect() const {
    const Rect r = pixelRect();
    // An empty viewport reports 1, which keeps the division by zero out of the projection.
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
    const Transform& t = transform();
    // The transform looks along +z but camera space looks down -z, so z is flipped first. Unit
    // scale keeps the node's own scale out of the view.
    return Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one()) * Matrix4x4::Scale({1.0f, 1.0f, -1.0f});
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    return cameraToWorldMatrix().inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    if (orthographic) {
        const float halfHeight = orthographicSize;
        const float halfWidth = orthographicSize * aspect();
        return Matrix4x4::Ortho(-halfWidth, halfWidth, -halfHeight, halfHeight, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    const Vector4 clip = projectionMatrix() * Vector4(view, 1.0f);
    // A point in the camera's own plane has no projection; it is placed at the centre rather
    // than at an infinity.
    const float w = clip.w != 0.0f ? clip.w : 1.0f;
    const float x = clip.w != 0.0f ? clip.x / w : 0.0f;
    const float y = clip.w != 0.0f ? clip.y / w : 0.0f;
    // Maps -1..1 to 0..1, and negates z so that points in front get a positive depth.
    return {(x + 1.0f) * 0.5f, (y + 1.0f) * 0.5f, -view.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    const Rect r = pixelRect();
    return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    const Rect r = pixelRect();
    return {r.width > 0.0f ? (screen.x - r.x) / r.width : 0.0f,
            r.height > 0.0f ? (screen.y - r.y) / r.height : 0.0f, screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Vector3 viewport = ScreenToViewportPoint(screen);
    const float nx = viewport.x * 2.0f - 1.0f;
    const float ny = viewport.y * 2.0f - 1.0f;
    const float depth = screen.z;
    float halfHeight = orthographicSize;
    // In perspective the visible half height grows with depth: at 60 degrees and depth 10 it is 10
    // * tan(30°), about 5.77. An orthographic view has the same half height at any depth.
    if (!orthographic) halfHeight = depth * Mathf::Tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    const Vector3 view{nx * halfHeight * aspect(), ny * halfHeight, -depth};
    return cameraToWorldMatrix().MultiplyPoint3x4(view);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    const Vector3 origin = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    if (orthographic) return {origin, transform().forward().normalized()};
    // A second point one unit deeper under the same pixel gives the perspective direction; in an
    // orthographic view all rays run parallel to forward.
    const Vector3 far = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane + 1.0f});
    return {origin, (far - origin).normalized()};
}

bool Camera::ScreenPointToGround(Vector2 screen, Vector3& hit, float groundHeight) const {
    const Ray ray = ScreenPointToRay({screen.x, screen.y, 0.0f});
    const Plane ground(Vector3::up(), {0.0f, groundHeight, 0.0f});
    float enter = 0.0f;
    // On failure hit keeps the caller's value.
    if (!ground.Raycast(ray, enter)) return false;
    hit = ray.GetPoint(enter);
    return true;
}

float Camera::yaw() const {
    return transform().eulerAngles().y;
}

void Camera::VisitFields(FieldVisitor& v) {
    v.Field("orthographic", orthographic);
    v.Field("orthographicSize", orthographicSize);
    v.Field("fieldOfView", fieldOfView);
    v.Field("nearClipPlane", nearClipPlane);
    v.Field("farClipPlane", farClipPlane);
    v.Field("rect", rect);
    v.Field("depth", depth);
}

void Camera::OnValidate() {
    // The conditions are written as negated comparisons so that NaN, which fails every comparison,
    // is rejected too.
    if (!(fieldOfView > 0.0f && fieldOfView < 180.0f))
        throw ArgumentException("fieldOfView must lie between 0 and 180 degrees");
    if (!(orthographicSize > 0.0f) || !std::isfinite(orthographicSize))
        throw ArgumentException("orthographicSize must be positive");
    if (!(nearClipPlane > 0.0f) || !(farClipPlane > nearClipPlane) || !std::isfinite(farClipPlane))
        throw ArgumentException("the clip planes need 0 < nearClipPlane < farClipPlane");
}

FRAY_REGISTER_TYPE(Camera, "Camera", "Rendering/Camera");

}  // namespace engine
