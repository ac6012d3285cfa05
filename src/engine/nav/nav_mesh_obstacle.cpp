#include "engine/nav/nav_mesh_obstacle.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "engine/nav/detail/nav_registry.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/node.h"
#include "engine/transform.h"
#include "engine/type_registry.h"

namespace engine {

void NavMeshObstacle::VisitFields(FieldVisitor& v) {
    v.Field("shape", shape);
    v.Field("center", center);
    v.Field("size", size);
    v.Field("radius", radius);
    v.Field("height", height);
    v.Field("carvingMoveThreshold", carvingMoveThreshold);
}

NavObstacleShape NavMeshObstacle::WorldShape() const {
    const Transform& t = transform();
    const Vector3 scale = t.lossyScale();
    NavObstacleShape out;
    out.center = t.TransformPoint(center);
    if (shape == NavMeshObstacleShape::Cylinder) {
        out.kind = NavObstacleShape::Kind::Cylinder;
        out.radius = std::fabs(radius) * std::max(std::fabs(scale.x), std::fabs(scale.z));
        out.height = std::fabs(height * scale.y);
        return out;
    }
    out.kind = NavObstacleShape::Kind::Box;
    out.size = Vector3(std::fabs(size.x * scale.x), std::fabs(size.y * scale.y), std::fabs(size.z * scale.z));
    // The local x axis turned by a yaw h points to (cos h, 0, -sin h).
    const Vector3 axis = t.rotation() * Vector3::right();
    if (axis.x != 0.0f || axis.z != 0.0f)
        out.yaw = static_cast<float>(std::atan2(-static_cast<double>(axis.z), static_cast<double>(axis.x)) *
                                     180.0 / std::numbers::pi);
    return out;
}

NavMeshObstacle::Inputs NavMeshObstacle::CurrentInputs() const {
    auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    return {static_cast<std::uint32_t>(shape),
            bits(center.x),
            bits(center.y),
            bits(center.z),
            bits(size.x),
            bits(size.y),
            bits(size.z),
            bits(radius),
            bits(height),
            bits(carvingMoveThreshold)};
}

void NavMeshObstacle::OnEnable() {
    looked_ = false;
    carved_ = WorldShape();
    navdetail::EnabledObstacles().Add(this);
    for (NavMeshSurface* surface : navdetail::EnabledSurfaces().Items()) surface->AttachObstacle(*this);
}

void NavMeshObstacle::OnDisable() {
    navdetail::EnabledObstacles().Remove(this);
    for (NavMeshSurface* surface : navdetail::EnabledSurfaces().Items()) surface->DetachObstacle(*this);
}

bool NavMeshObstacle::NeedsRecarve(const NavObstacleShape& now) const {
    // A value that stays NaN is no change: a broken transform is reported once, not every frame.
    auto differs = [](float a, float b) { return !(a == b) && !(std::isnan(a) && std::isnan(b)); };
    auto moved = [&](Vector3 a, Vector3 b) {
        return differs(a.x, b.x) || differs(a.y, b.y) || differs(a.z, b.z);
    };
    if (now.kind != carved_.kind || moved(now.size, carved_.size) || differs(now.radius, carved_.radius) ||
        differs(now.height, carved_.height))
        return true;
    if (moved(now.center, carved_.center) &&
        !(Vector3::Distance(now.center, carved_.center) <= carvingMoveThreshold))
        return true;
    if (now.kind != NavObstacleShape::Kind::Box || !differs(now.yaw, carved_.yaw)) return false;
    float turn = std::fabs(std::fmod(now.yaw - carved_.yaw, 360.0f));
    turn = std::min(turn, 360.0f - turn);
    return !(turn <= 1.0f);
}

void NavMeshObstacle::Update() {
    // WorldShape reads only these fields and the local poses from the node to its root. When
    // neither has changed since the last look, the shape is the one that look found, and the
    // answer is that the carve stays: either it stayed then, or it was taken from that shape.
    const std::uint64_t pose = transform().chainPoseStamp();
    const Inputs inputs = CurrentInputs();
    if (looked_ && pose == lookedPose_ && inputs == lookedInputs_) return;
    looked_ = true;
    lookedPose_ = pose;
    lookedInputs_ = inputs;
    const NavObstacleShape now = WorldShape();
    if (!NeedsRecarve(now)) return;
    carved_ = now;
    for (NavMeshSurface* surface : navdetail::EnabledSurfaces().Items()) surface->AttachObstacle(*this);
}

FRAY_REGISTER_TYPE(NavMeshObstacle, "NavMeshObstacle", "Navigation/NavMeshObstacle");

}  // namespace engine
