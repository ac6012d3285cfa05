/*
 * Turns cylinders, sectors, query shapes and colliders into wire lines and boxes sent to
 * engine::Gizmos. The public routines return at once while Gizmos is inactive. Query shapes and
 * colliders first push a placement onto the shared outline matrix, then draw in local coordinates,
 * partly through the cylinder and sector routines. MatrixScope objects put the matrix back as they
 * go out of scope, and the collider routine also saves and restores the shared colour.
 */
#include "debug/gizmos_extension.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/logic_transform.h"
#include "engine/gizmos.h"
#include "engine/matrix4x4.h"
#include "engine/node.h"
#include "engine/quaternion.h"
#include "engine/transform.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "physics/gp_query_shape.h"

using engine::Gizmos;
using engine::Matrix4x4;
using engine::Vector3;

namespace {

constexpr float kDeg2Rad = 0.017453292f;
// 11.25 degrees, so the 32 steps of kCircleSegments make exactly 360; changing one without the
// other leaves the cylinder's rim uneven or overlapping.
constexpr float kSegmentDegrees = 180.0f / 16.0f;

// Ground direction of a heading in degrees (editor drawing: the platform's trigonometry will do).
Vector3 Heading(float degrees) {
    const float r = degrees * kDeg2Rad;
    return {std::sin(r), 0.0f, std::cos(r)};
}

// Restores the outline matrix when a drawing routine that placed its own frame returns.
class MatrixScope {
public:
    // Multiplying on the right applies local inside the frame already set, so scopes nest: an
    // inner one is placed relative to the outer and must end first.
    explicit MatrixScope(const Matrix4x4& local) : saved_(Gizmos::matrix()) {
        Gizmos::set_matrix(saved_ * local);
    }
    ~MatrixScope() { Gizmos::set_matrix(saved_); }
    MatrixScope(const MatrixScope&) = delete;
    MatrixScope& operator=(const MatrixScope&) = delete;

private:
    Matrix4x4 saved_;
};

// Only yaw is applied and the scale is one, so heights and radii keep their size under this
// matrix.
Matrix4x4 Placement(Vector3 position, float heading) {
    return Matrix4x4::TRS(position, engine::Quaternion::Euler(0.0f, heading, 0.0f),
                          Vector3(1.0f, 1.0f, 1.0f));
}

// A ground outline (x, z points) at the bottom and top of a band, joined at every point.
void DrawBandOutline(const std::vector<engine::Vector2>& points, float centerY, float height, bool closed) {
    const float bottom = centerY - height * 0.5f, top = centerY + height * 0.5f;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3 b(points[i].x, bottom, points[i].y), t(points[i].x, top, points[i].y);
        Gizmos::DrawLine(b, t);
        // The last point links back to the first only when closed with at least three points; with
        // two, the closing edge would retrace the one already drawn. A single point gives just its
        // vertical line, and an empty list draws nothing.
        if (i + 1 < n || (closed && n > 2)) {
            const engine::Vector2& q = points[(i + 1) % n];
            Gizmos::DrawLine(b, Vector3(q.x, bottom, q.y));
            Gizmos::DrawLine(t, Vector3(q.x, top, q.y));
        }
    }
}

}  // namespace

void GizmosExtension::DrawCylinderY(Vector3 position, float radius, float height) {
    if (!Gizmos::active()) return;
    const Vector3 down(0.0f, -height * 0.5f, 0.0f), up(0.0f, height * 0.5f, 0.0f);
    Vector3 rim[kCircleSegments];
    for (int k = 0; k < kCircleSegments; ++k) rim[k] = position + Heading(k * kSegmentDegrees) * radius;
    for (int k = 0; k < kCircleSegments; ++k) {
        const Vector3& a = rim[k];
        // The modulo joins the last rim point to the first, closing the circle.
        const Vector3& b = rim[(k + 1) % kCircleSegments];
        Gizmos::DrawLine(a + down, b + down);
        Gizmos::DrawLine(a + up, b + up);
    }
    for (int k = 0; k < kCircleSegments; ++k) Gizmos::DrawLine(rim[k] + down, rim[k] + up);
}

void GizmosExtension::DrawSectorVolumeY(Vector3 position, float radius, float height, float angleWidth,
                                        float angle) {
    if (!Gizmos::active()) return;
    const float width = std::clamp(angleWidth, 0.0f, 360.0f);
    // An opening of 90 degrees gives 8 segments and 100 gives 9, as 8.89 rounds up. The minimum of
    // 1 keeps a zero opening from dividing by zero in the arc loop.
    const int segments = std::max(1, static_cast<int>(std::ceil(width / kSegmentDegrees)));
    // The opening is centred on angle: 90 degrees around 0 runs from -45 to 45.
    const float start = angle - width * 0.5f;
    // One more point than segments, because both ends of the arc are stored.
    std::vector<Vector3> arc(static_cast<std::size_t>(segments) + 1);
    for (int i = 0; i <= segments; ++i)
        arc[static_cast<std::size_t>(i)] = position + Heading(start + width * i / segments) * radius;
    for (const float dy : {-height * 0.5f, height * 0.5f}) {
        const Vector3 lift(0.0f, dy, 0.0f);
        Gizmos::DrawLine(position + lift, arc.front() + lift);
        for (int i = 0; i < segments; ++i)
            Gizmos::DrawLine(arc[static_cast<std::size_t>(i)] + lift,
                             arc[static_cast<std::size_t>(i) + 1] + lift);
        Gizmos::DrawLine(arc.back() + lift, position + lift);
    }
    const Vector3 down(0.0f, -height * 0.5f, 0.0f), up(0.0f, height * 0.5f, 0.0f);
    // At a full 360 degrees the arc's ends coincide, so their two verticals overlap.
    for (const Vector3& p : {position, arc.front(), arc.back()}) Gizmos::DrawLine(p + down, p + up);
}

void GizmosExtension::DrawQueryShape(const GPQueryShape& shape, Vector3 position, float rotation,
                                     IVariableTable* varTable) {
    if (!Gizmos::active()) return;
    const int type = static_cast<int>(shape.type);
    // Returns before any shape value is read from varTable.
    if (type < 0 || type > 2) return;
    const engine::Vector2 center = (*shape.center)(varTable);
    const float height = (*shape.height)(varTable);
    // The centre is a ground pair, so its y becomes the local z, while the height centre supplies
    // the vertical coordinate.
    const Vector3 local(center.x, (*shape.heightCenter)(varTable), center.y);
    // Stays in force until the function returns, which is why the cases below pass local rather
    // than a world position.
    const MatrixScope frame(Placement(position, rotation));
    switch (shape.type) {
        case GPQueryShapeType::Box: {
            // Nested in frame, so the yaws add up: rotation 30 and angle 15 draw the box at 45.
            // The box itself is centred on the origin because the matrix already carries its
            // offset.
            const MatrixScope turn(Placement(local, (*shape.angle)(varTable)));
            Gizmos::DrawWireCube(Vector3(0.0f, 0.0f, 0.0f),
                                 Vector3((*shape.sizeX)(varTable), height, (*shape.sizeY)(varTable)));
            break;
        }
        case GPQueryShapeType::Circle:
            DrawCylinderY(local, (*shape.radius)(varTable), height);
            break;
        case GPQueryShapeType::Sector:
            // Tighter than the 360 limit inside DrawSectorVolumeY: an opening of 270 is drawn as
            // 180.
            DrawSectorVolumeY(local, (*shape.radius)(varTable), height,
                              std::clamp((*shape.angleWidth)(varTable), 0.0f, 180.0f),
                              (*shape.angle)(varTable));
            break;
    }
}

void GizmosExtension::DrawColliderOutline(const GPCollider& collider, bool selected) {
    if (!Gizmos::active() || !collider.active()) return;
    Vector3 position;
    float heading = 0.0f;
    const LogicTransform* pose = nullptr;
    // The body's own LogicTransform reference comes first, then a lookup on the body's node; if
    // both give null, the engine transform below is used.
    if (collider.body != nullptr) {
        pose = collider.body->logicTransform.get();
        if (pose == nullptr) pose = collider.body->node().GetComponent<LogicTransform>();
    }
    if (pose != nullptr) {
        position = pose->position();
        heading = pose->plainRotation();
    } else {
        const engine::Transform& t = collider.transform();
        position = t.position();
        heading = t.eulerAngles().y;
    }
    // The colour has no scope object, so a return added before the restoring call at the end would
    // leave the collider's colour set for later drawing.
    const engine::Color saved = Gizmos::color();
    Gizmos::set_color(selected ? GPCollider::s_gizmosSelectedColor : GPCollider::s_gizmosColor);
    {
        const MatrixScope frame(Placement(position, heading));
        switch (collider.colliderType) {
            case GPColliderType::Box: {
                // Offset and angle sit inside the collider's frame, so the box turns about its own
                // centre rather than the body's position.
                const MatrixScope turn(Placement(collider.localCenter(), collider.angle));
                Gizmos::DrawWireCube(Vector3(0.0f, 0.0f, 0.0f),
                                     Vector3(collider.size.x, collider.m_height, collider.size.y));
                break;
            }
            case GPColliderType::Circle:
                DrawCylinderY(collider.localCenter(), collider.radius, collider.m_height);
                break;
            case GPColliderType::Polygon:
                // Vertices are taken directly in the collider's frame, without localCenter or
                // angle, and the band is centred on m_heightCenter.
                DrawBandOutline(collider.vertices, collider.m_heightCenter, collider.m_height, true);
                break;
            case GPColliderType::Edge:
                // Unlike a polygon, an edge chain closes only when loop is set.
                DrawBandOutline(collider.vertices, collider.m_heightCenter, collider.m_height, collider.loop);
                break;
        }
    }
    Gizmos::set_color(saved);
}
