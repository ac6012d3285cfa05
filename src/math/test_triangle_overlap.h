// TestTriangleOverlap: a scene component for trying the triangle overlap test by hand. When the
// editor draws outlines and all six references are set, it tests the triangles a b c and x y z on
// the ground plane, stores the answer in `hit` and draws both outlines, green when they overlap and
// red when not.
#pragma once

#include "engine/component.h"
#include "engine/node.h"
#include "engine/ref.h"

class TestTriangleOverlap : public engine::Component {
public:
    // Authored values: the first triangle's corners, then the second's.
    engine::Ref<engine::Node> a, b, c;
    engine::Ref<engine::Node> x, y, z;
    /// The last answer of the outline hook.
    bool hit = false;

    /// The editor's outline hook; does nothing while no outline sink is installed.
    void OnDrawGizmos();
    void VisitFields(engine::FieldVisitor& v) override;
};
