// Editor outlines of the physics layer's vertical volumes (cylinders, sector volumes, query areas,
// collider shapes), drawn through engine::Gizmos in its current colour and matrix. Angles follow
// the game's heading: 0 faces +z and positive angles turn toward +x. Nothing is drawn while no
// outline sink is installed.
#pragma once

#include "engine/vector3.h"

class GPCollider;
class IVariableTable;
struct GPQueryShape;

struct GizmosExtension {
    static constexpr int kCircleSegments = 32;

    /// Circles of `radius` (32 segments each) at position.y - height/2 and position.y + height/2,
    /// joined by 32 vertical lines at k * 11.25 degrees (k = 0 to 31) around the vertical through
    /// position.
    static void DrawCylinderY(engine::Vector3 position, float radius, float height);
    /// The outline of a sector (opening angleWidth clamped to [0, 360] degrees, middle direction
    /// `angle` degrees, apex at position) at position.y - height/2 and at position.y + height/2,
    /// joined by vertical lines at the apex and at both ends of the arc. The arc has one segment per
    /// 11.25 degrees of opening or part of it (at least one), as fine as the cylinder's circles.
    static void DrawSectorVolumeY(engine::Vector3 position, float radius, float height, float angleWidth,
                                  float angle);

    /// The query area of `shape` placed as GPQueryShape::Query would place it at position turned by
    /// rotation degrees: a box as a wire box turned by (rotation + angle), a circle as a cylinder of
    /// the band, a sector (opening clamped to [0, 180] as the query does) as a sector volume of the
    /// band. A type value outside 0 to 2 draws nothing. Values are read from varTable.
    static void DrawQueryShape(const GPQueryShape& shape, engine::Vector3 position, float rotation,
                               IVariableTable* varTable);

    /// The outline of an active collider in GPCollider::s_gizmosColor (s_gizmosSelectedColor when
    /// selected), placed by its body's logic position and heading, or by the object's engine
    /// position and yaw when there is no body or no LogicTransform. An inactive collider draws
    /// nothing.
    static void DrawColliderOutline(const GPCollider& collider, bool selected);
};
