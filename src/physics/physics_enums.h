// Names of the physics enumerations in authored data (body types, collider shapes, query shapes).
#pragma once

#include "engine/field_visitor.h"
#include "physics/gp_collider.h"
#include "physics/gp_query_shape.h"
#include "physics/native/native_box2d.h"

namespace NativeBox2D {
FRAY_ENUM(BodyType, {BodyType::STATIC_BODY, "Static"}, {BodyType::KINEMATIC_BODY, "Kinematic"},
          {BodyType::DYNAMIC_BODY, "Dynamic"});
}  // namespace NativeBox2D

FRAY_ENUM(GPColliderType, {GPColliderType::Box, "Box"}, {GPColliderType::Circle, "Circle"},
          {GPColliderType::Polygon, "Polygon"}, {GPColliderType::Edge, "Edge"});
FRAY_ENUM(GPQueryShapeType, {GPQueryShapeType::Box, "Box"}, {GPQueryShapeType::Circle, "Circle"},
          {GPQueryShapeType::Sector, "Sector"});
