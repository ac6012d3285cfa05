/*
 * Checks the debug drawing helpers by capturing the lines they emit and measuring their geometry.
 * A Recorder installs itself as the line sink, the helpers draw cylinders, sectors, query shapes
 * and collider outlines, and the tests then count lines and look for vertical edges at expected
 * points. Vertical edges serve as fingerprints because each one marks a corner of the footprint
 * together with the bottom of the height band. Colour, matrix and sink are global, so a Recorder
 * must exist before the drawing call.
 */
#include "debug/gizmos_extension.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/gizmos.h"
#include "physics/gp_query_shape.h"
#include "physics/physics_fixture.h"

namespace {

using engine::GizmoLine;
using engine::Gizmos;
using engine::Vector3;

// Absorbs float error from the trigonometry, yet is far smaller than the distances between the
// points compared.
constexpr float kEps = 1e-4f;

bool Near(Vector3 a, Vector3 b) {
    return std::fabs(a.x - b.x) < kEps && std::fabs(a.y - b.y) < kEps && std::fabs(a.z - b.z) < kEps;
}

// A line of zero length is not vertical, because the heights must differ by more than the
// tolerance.
bool IsVertical(const GizmoLine& l) {
    return std::fabs(l.from.x - l.to.x) < kEps && std::fabs(l.from.z - l.to.z) < kEps &&
           std::fabs(l.from.y - l.to.y) > kEps;
}

// Converts a heading to a ground point with sine on x and cosine on z, so heading 0 points along
// +z and 90 along +x.
Vector3 Ground(float headingDegrees, float radius) {
    const float r = headingDegrees * 0.017453292f;
    return {radius * std::sin(r), 0.0f, radius * std::cos(r)};
}

// Sets colour and matrix to known values first, so that tests can check that a helper restored
// them. The sink captures this object, so it must be removed before the lines are destroyed.
class Recorder {
public:
    Recorder() {
        Gizmos::set_color(engine::Color::white());
        Gizmos::set_matrix(engine::Matrix4x4::identity());
        Gizmos::SetSink([this](const GizmoLine& l) { lines.push_back(l); });
    }
    ~Recorder() { Gizmos::SetSink(nullptr); }
    // Takes the lower end whichever way the line was drawn, so the results do not depend on
    // drawing direction.
    std::vector<Vector3> VerticalBottoms() const {
        std::vector<Vector3> out;
        for (const GizmoLine& l : lines)
            if (IsVertical(l)) out.push_back(l.from.y < l.to.y ? l.from : l.to);
        return out;
    }
    bool HasVerticalAt(Vector3 bottom) const {
        for (const Vector3& b : VerticalBottoms())
            if (Near(b, bottom)) return true;
        return false;
    }
    std::vector<GizmoLine> lines;
};

// The 96 lines are two rings of 32 segments plus 32 verticals. The position is the centre: with y
// 2 and height 4 the rings lie at 0 and 4.
TEST(GizmosExtensionTest, CylinderHasTwoRingsOf32AndVerticalsEvery11Point25Degrees) {
    Recorder r;
    const Vector3 p(1, 2, 3);
    GizmosExtension::DrawCylinderY(p, 2.0f, 4.0f);
    ASSERT_EQ(r.lines.size(), 96u);
    int bottom = 0, top = 0;
    for (const GizmoLine& l : r.lines) {
        if (IsVertical(l)) continue;
        EXPECT_EQ(l.from.y, l.to.y);
        // Adds 1 when the comparison holds; a ring at another height would leave both totals
        // short.
        bottom += l.from.y == 0.0f;
        top += l.from.y == 4.0f;
        for (const Vector3 q : {l.from, l.to}) EXPECT_NEAR(std::hypot(q.x - 1.0f, q.z - 3.0f), 2.0f, kEps);
    }
    EXPECT_EQ(bottom, 32);
    EXPECT_EQ(top, 32);
    const std::vector<Vector3> verticals = r.VerticalBottoms();
    ASSERT_EQ(verticals.size(), 32u);
    // One vertical per 11.25 degrees closes the circle, as 32 * 11.25 = 360.
    for (int k = 0; k < 32; ++k)
        EXPECT_TRUE(r.HasVerticalAt(Vector3(1, 0, 3) + Ground(k * 11.25f, 2.0f))) << "k " << k;
}

// The arc takes one segment per started 11.25 degrees, at least one: 90 gives 8, and 12 gives 2.
// For 90 the total is 2 * (8 + 2) + 3 = 23 lines. Widths below 0 or above 360 are clamped.
TEST(GizmosExtensionTest, SectorVolumeOutlinesClampedOpeningWithThreeVerticals) {
    struct Case {
        float width;
        int segments;  // arc segments after clamping
    };
    const Case cases[] = {{90, 8}, {10, 1}, {12, 2}, {0, 1}, {-30, 1}, {360, 32}, {400, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Recorder r;
        // The position is the middle of the height band, so y 1 with height 2 puts the bottom at
        // 0, where the verticals are looked up.
        const Vector3 apex(0, 1, 0);
        GizmosExtension::DrawSectorVolumeY(apex, 2.0f, 2.0f, c.width, 90.0f);
        // Two outlines (apex, arc, back to apex) and three verticals.
        EXPECT_EQ(r.lines.size(), static_cast<std::size_t>(2 * (c.segments + 2) + 3));
        ASSERT_EQ(r.VerticalBottoms().size(), 3u);
        // The opening is split evenly about heading 90. At 0 and at 360 the two edge verticals
        // coincide but are still drawn separately, so the count stays 3.
        const float w = std::clamp(c.width, 0.0f, 360.0f);
        EXPECT_TRUE(r.HasVerticalAt(Vector3(0, 0, 0)));
        EXPECT_TRUE(r.HasVerticalAt(Ground(90.0f - w * 0.5f, 2.0f)));
        EXPECT_TRUE(r.HasVerticalAt(Ground(90.0f + w * 0.5f, 2.0f)));
    }
}

TEST(GizmosExtensionTest, QueryShapesAreDrawnWhereTheQueryPlacesThem) {
    {
        Recorder r;
        GPQueryShape sector(GPQueryShapeType::Sector);
        sector.center = GPConst(engine::Vector2(0.0f, 2.0f));
        sector.heightCenter = GPConst(1.0f);
        sector.height = GPConst(2.0f);
        GizmosExtension::DrawQueryShape(sector, Vector3(10, 5, 0), 0.0f, nullptr);
        // Apex at x 0, z 2 from the query position; band from 5 + 1 - 1 to 5 + 1 + 1.
        EXPECT_TRUE(r.HasVerticalAt(Vector3(10, 5, 2)));
        // Turning the query to heading 90 swings the centre offset (0, 2) from +z to +x, which
        // moves the apex from (10, 5, 2) to (12, 5, 0). The recorder keeps the lines of both
        // draws, so the band check below covers both.
        GizmosExtension::DrawQueryShape(sector, Vector3(10, 5, 0), 90.0f, nullptr);
        EXPECT_TRUE(r.HasVerticalAt(Vector3(12, 5, 0)));
        for (const GizmoLine& l : r.lines) EXPECT_TRUE(l.from.y >= 5.0f - kEps && l.from.y <= 7.0f + kEps);
    }
    {
        // A box turned by 90 covers what an unturned box of swapped sizes covers.
        auto corners = [](float sizeX, float sizeY, float angle) {
            Recorder r;
            GPQueryShape box(GPQueryShapeType::Box);
            box.sizeX = GPConst(sizeX);
            box.sizeY = GPConst(sizeY);
            box.angle = GPConst(angle);
            GizmosExtension::DrawQueryShape(box, Vector3(0, 0, 0), 0.0f, nullptr);
            std::vector<Vector3> points = r.VerticalBottoms();
            // Compares x after rounding to hundredths, since the turned corners carry small
            // trigonometric errors that could otherwise order two equal x values differently from
            // the plain box.
            std::sort(points.begin(), points.end(), [](Vector3 a, Vector3 b) {
                return std::round(a.x * 100) != std::round(b.x * 100) ? a.x < b.x : a.z < b.z;
            });
            return points;
        };
        const auto turned = corners(2, 1, 90), plain = corners(1, 2, 0);
        ASSERT_EQ(turned.size(), 4u);
        ASSERT_EQ(plain.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(Near(turned[i], plain[i])) << i;
        // Fixes the absolute placement too: sizes 1 and 2 give half extents 0.5 and 1, and the
        // default band starts at -0.5.
        EXPECT_TRUE(Near(plain[0], Vector3(-0.5f, -0.5f, -1.0f)));
    }
    {
        Recorder r;
        GizmosExtension::DrawQueryShape(GPQueryShape(GPQueryShapeType::Circle), Vector3(0, 0, 0), 0.0f,
                                        nullptr);
        EXPECT_EQ(r.lines.size(), 96u);
        // Emptied so that the next check sees only the shape type 3, which must draw nothing and
        // leave the matrix as it was.
        r.lines.clear();
        GizmosExtension::DrawQueryShape(GPQueryShape(static_cast<GPQueryShapeType>(3)), Vector3(0, 0, 0),
                                        0.0f, nullptr);
        EXPECT_TRUE(r.lines.empty());
        EXPECT_TRUE(Gizmos::matrix().isIdentity());
    }
}

class ColliderOutlineTest : public physics_test::PhysicsScene {};

TEST_F(ColliderOutlineTest, ShapesFollowTheLogicPoseInTheColliderColours) {
    GPBody* body = MakeBody("b", NativeBox2D::BodyType::STATIC_BODY, Vector3(5, 0, 0));
    // Turns the logic pose, which the outline must follow.
    body->node().GetComponent<LogicTransform>()->set_plainRotation(90.0f);
    physics_test::ColliderSpec spec;
    spec.type = GPColliderType::Box;
    spec.size = engine::Vector2(2.0f, 4.0f);
    GPCollider* box = AddCollider(body, spec);
    {
        Recorder r;
        GizmosExtension::DrawColliderOutline(*box, false);
        // A box has 4 bottom edges, 4 top edges and 4 verticals.
        ASSERT_EQ(r.lines.size(), 12u);
        EXPECT_EQ(r.lines[0].color, GPCollider::s_gizmosColor);
        // Heading 90 turns the box's z extent (4) onto world x.
        EXPECT_TRUE(r.HasVerticalAt(Vector3(7, 0, 1)));
        EXPECT_TRUE(r.HasVerticalAt(Vector3(3, 0, -1)));
        r.lines.clear();
        GizmosExtension::DrawColliderOutline(*box, true);
        ASSERT_FALSE(r.lines.empty());
        EXPECT_EQ(r.lines[0].color, GPCollider::s_gizmosSelectedColor);
        // The helper draws in its own colour and matrix, and must put back the values the Recorder
        // set.
        EXPECT_EQ(Gizmos::color(), engine::Color::white());
        EXPECT_TRUE(Gizmos::matrix().isIdentity());
        // An inactive collider draws nothing.
        box->m_active = false;
        r.lines.clear();
        GizmosExtension::DrawColliderOutline(*box, false);
        EXPECT_TRUE(r.lines.empty());
    }
    struct Case {
        GPColliderType type;
        bool loop;
        std::size_t lines;
    };
    // The three vertices give three verticals. A closed outline adds 3 edges at the bottom and 3
    // at the top, 9 in all; an open edge chain has only 2 + 2, so 7. The circle ignores the
    // vertices and draws the 96 lines of a cylinder.
    const Case cases[] = {{GPColliderType::Polygon, false, 9},
                          {GPColliderType::Edge, false, 7},
                          {GPColliderType::Edge, true, 9},
                          {GPColliderType::Circle, false, 96}};
    for (const Case& c : cases) {
        GPBody* other = MakeBody("o", NativeBox2D::BodyType::STATIC_BODY, Vector3(0, 0, 0));
        physics_test::ColliderSpec s;
        s.type = c.type;
        s.vertices = {{0, 0}, {1, 0}, {0, 1}};
        GPCollider* col = AddCollider(other, s);
        col->loop = c.loop;
        Recorder r;
        GizmosExtension::DrawColliderOutline(*col, false);
        EXPECT_EQ(r.lines.size(), c.lines) << static_cast<int>(c.type) << " loop " << c.loop;
        // Band of height 1 centred at 0.5: from 0 to 1.
        for (const GizmoLine& l : r.lines) EXPECT_TRUE(l.from.y > -kEps && l.from.y < 1.0f + kEps);
    }
}

}  // namespace
