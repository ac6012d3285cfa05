/*
 * Reads the positions of six scene nodes into one array, tests the two triangles on x and z, and
 * draws them in the colour of the answer. Entries 0 to 2 are the first triangle and 3 to 5 the
 * second, an order that both the test and the drawing loop rely on.
 */
#include "math/test_triangle_overlap.h"

#include "engine/field_visitor.h"
#include "engine/gizmos.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "math/geometry.h"

namespace {

engine::Vector2 GroundPoint(const engine::Vector3& p) {
    return {p.x, p.z};
}

}  // namespace

void TestTriangleOverlap::OnDrawGizmos() {
    if (!engine::Gizmos::active()) return;
    engine::Node* corners[] = {a.get(), b.get(), c.get(), x.get(), y.get(), z.get()};
    // One unset reference ends the hook here, so hit keeps its former answer.
    for (engine::Node* node : corners)
        if (node == nullptr) return;
    engine::Vector3 p[6];
    for (int i = 0; i < 6; ++i) p[i] = corners[i]->transform().position();
    hit = Geometry::TriangleOverlapTriangle(GroundPoint(p[0]), GroundPoint(p[1]), GroundPoint(p[2]),
                                            GroundPoint(p[3]), GroundPoint(p[4]), GroundPoint(p[5]));
    const engine::Color saved = engine::Gizmos::color();
    engine::Gizmos::set_color(hit ? engine::Color(0.0f, 1.0f, 0.0f, 1.0f)
                                  : engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
    // t is 0, then 3: the index of a triangle's first corner. The lines join the full 3D
    // positions, not the flattened ones.
    for (int t = 0; t < 6; t += 3) {
        engine::Gizmos::DrawLine(p[t], p[t + 1]);
        engine::Gizmos::DrawLine(p[t + 1], p[t + 2]);
        engine::Gizmos::DrawLine(p[t + 2], p[t]);
    }
    engine::Gizmos::set_color(saved);
}

void TestTriangleOverlap::VisitFields(engine::FieldVisitor& v) {
    v.Field("a", a);
    v.Field("b", b);
    v.Field("c", c);
    v.Field("x", x);
    v.Field("y", y);
    v.Field("z", z);
}

FRAY_REGISTER_TYPE(TestTriangleOverlap, "TestTriangleOverlap", "Debug/TestTriangleOverlap");
