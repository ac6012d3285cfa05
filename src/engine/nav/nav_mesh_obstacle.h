// A dynamic obstacle: while the component is enabled, its box or cylinder carves every enabled
// navigation surface (paths go around it, or find no way through). Breakable walls switch theirs
// off when they break and on when they rebuild.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/component.h"
#include "engine/field_visitor.h"
#include "engine/nav/nav_mesh_data.h"
#include "engine/vector3.h"

namespace engine {

enum class NavMeshObstacleShape { Box, Cylinder };
FRAY_ENUM(NavMeshObstacleShape, {NavMeshObstacleShape::Box, "Box"},
          {NavMeshObstacleShape::Cylinder, "Cylinder"});

class NavMeshObstacle : public Component {
public:
    NavMeshObstacleShape shape = NavMeshObstacleShape::Box;
    /// Centre of the shape in the node's local space.
    Vector3 center;
    /// Box: full size on the node's local axes.
    Vector3 size = Vector3::one();
    /// Cylinder: radius and height (scaled by the node's larger plane scale and its height scale).
    float radius = 0.5f;
    float height = 2.0f;
    /// A node that moves farther than this (in metres) carves again at its new place.
    float carvingMoveThreshold = 0.1f;

    void OnEnable() override;
    void OnDisable() override;
    /// Carves again when the node has moved or turned, or the shape's fields have changed.
    void Update() override;
    void VisitFields(FieldVisitor& v) override;

    /// The shape in world space: the node's position, turn about the up axis and scale applied.
    /// A node tilted off the upright carves its upright shape.
    NavObstacleShape WorldShape() const;
    /// The shape the surfaces carve now (the one taken at enabling or at the last re-carve).
    const NavObstacleShape& carvedShape() const { return carved_; }

private:
    // The fields WorldShape reads and the move threshold, bit for bit.
    using Inputs = std::array<std::uint32_t, 10>;
    Inputs CurrentInputs() const;
    bool NeedsRecarve(const NavObstacleShape& now) const;
    NavObstacleShape carved_;
    // What the last Update looked at: the same fields and node poses give the same shape, and the
    // same answer (the carve stays as it is).
    bool looked_ = false;
    std::uint64_t lookedPose_ = 0;
    Inputs lookedInputs_{};
};

}  // namespace engine
