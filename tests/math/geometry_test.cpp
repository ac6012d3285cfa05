/*
 * Checks the 2D geometry routines: circle and line, segment and ray intersections, rebound angles,
 * clamping into a rectangle and triangle overlap. Most cases are typed tests that run once with
 * floats and once with F64, using a small adapter per number type to build inputs and read results
 * back as doubles. Output parameters are often preset to odd values, so that a routine which
 * forgot to reset them on a miss would be caught. The overlap tests use float vectors alone.
 */
#include "math/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "math/support/f64_test_support.h"

namespace {

using engine::Vector2;

// The float and the F64 overloads share their steps, so the cases run against both.
struct FloatForm {
    using Vec = Vector2;
    using Real = float;
    // The casts are needed because brace initialisation does not allow narrowing from double.
    static Vec V(double x, double y) { return {static_cast<float>(x), static_cast<float>(y)}; }
    static Real R(double v) { return static_cast<float>(v); }
    static double ToDouble(Real v) { return v; }
};

// The F64 adapter has to offer the same names as the float one, since the fixture reaches Vec,
// Real and the conversions through its template parameter.
struct FixedForm {
    using Vec = F64Vec2;
    using Real = F64;
    static Vec V(double x, double y) { return {F64(x), F64(y)}; }
    static Real R(double v) { return F64(v); }
    static double ToDouble(Real v) { return v.AsDouble(); }
};

// Makes the adapter's members available to each typed test. The test bodies depend on the template
// parameter, so they reach inherited functions through this-> and types through TestFixture.
template <class Form>
class GeometryBoth : public ::testing::Test {
protected:
    using Vec = typename Form::Vec;
    using Real = typename Form::Real;
    static Vec V(double x, double y) { return Form::V(x, y); }
    static Real R(double v) { return Form::R(v); }
    // Both components must be within the tolerance. The bound is inclusive, so a tolerance of 0
    // demands exact equality. Returning an AssertionResult puts the actual values into the failure
    // message.
    static ::testing::AssertionResult Near(const Vec& v, double x, double y, double tolerance = 1e-6) {
        const double dx = Form::ToDouble(v.x) - x, dy = Form::ToDouble(v.y) - y;
        if (std::fabs(dx) <= tolerance && std::fabs(dy) <= tolerance) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << Form::ToDouble(v.x) << ", " << Form::ToDouble(v.y)
                                             << ") vs (" << x << ", " << y << ")";
    }
    static ::testing::AssertionResult Near(Real v, double expected, double tolerance = 1e-6) {
        if (std::fabs(Form::ToDouble(v) - expected) <= tolerance) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << Form::ToDouble(v) << " vs " << expected;
    }
};

using Forms = ::testing::Types<FloatForm, FixedForm>;
class FormNames {
public:
    template <class T>
    static std::string GetName(int) {
        // Anything other than FloatForm is named F64, so a third adapter needs a name of its own
        // here.
        return std::is_same_v<T, FloatForm> ? "Float" : "F64";
    }
};
TYPED_TEST_SUITE(GeometryBoth, Forms, FormNames);

TYPED_TEST(GeometryBoth, CircleLineThroughTheCentre) {
    typename TestFixture::Vec a, b;
    EXPECT_TRUE(
        Geometry::CircleLineIntersectPoint(this->V(0, 0), this->R(1), this->V(-2, 0), this->V(2, 0), a, b));
    EXPECT_TRUE(this->Near(a, -1, 0));
    EXPECT_TRUE(this->Near(b, 1, 0));
    // The contact nearer lineA comes first whichever way the line runs.
    EXPECT_TRUE(
        Geometry::CircleLineIntersectPoint(this->V(0, 0), this->R(1), this->V(0, 3), this->V(0, -3), a, b));
    // The line starts above the circle, so the upper contact comes first.
    EXPECT_TRUE(this->Near(a, 0, 1));
    EXPECT_TRUE(this->Near(b, 0, -1));
}

TYPED_TEST(GeometryBoth, CircleLineTangentAndMiss) {
    typename TestFixture::Vec a, b;
    EXPECT_TRUE(
        Geometry::CircleLineIntersectPoint(this->V(0, 0), this->R(1), this->V(-2, 1), this->V(2, 1), a, b));
    // A tangent counts as a hit and fills both outputs with the one contact. The tolerance of 0
    // requires exactly (0, 1).
    EXPECT_TRUE(this->Near(a, 0, 1, 0));
    EXPECT_TRUE(this->Near(b, 0, 1, 0));
    // The preset shows that a miss resets both outputs to zero; a caller cannot keep earlier
    // contacts in them.
    a = b = this->V(9, 9);
    EXPECT_FALSE(
        Geometry::CircleLineIntersectPoint(this->V(0, 0), this->R(1), this->V(-2, 2), this->V(2, 2), a, b));
    EXPECT_TRUE(this->Near(a, 0, 0, 0));
    EXPECT_TRUE(this->Near(b, 0, 0, 0));
}

TYPED_TEST(GeometryBoth, CircleLineOfOnePointMeetsNothing) {
    typename TestFixture::Vec a = this->V(9, 9), b = this->V(9, 9);
    // Two equal points give no direction. The answer is false even though (1, 1) lies well inside
    // the radius of 5.
    EXPECT_FALSE(
        Geometry::CircleLineIntersectPoint(this->V(0, 0), this->R(5), this->V(1, 1), this->V(1, 1), a, b));
    EXPECT_TRUE(this->Near(a, 0, 0, 0));
    EXPECT_TRUE(this->Near(b, 0, 0, 0));
}

TYPED_TEST(GeometryBoth, CircleLineOffCentre) {
    typename TestFixture::Vec a, b;
    // Circle at (3, 1) with radius 2; the line x = 4 meets it at y = 1 -+ sqrt(3).
    EXPECT_TRUE(
        Geometry::CircleLineIntersectPoint(this->V(3, 1), this->R(2), this->V(4, -5), this->V(4, 5), a, b));
    // The line starts at y = -5, so the lower contact is the first one.
    EXPECT_TRUE(this->Near(a, 4, 1 - std::sqrt(3.0), 1e-5));
    EXPECT_TRUE(this->Near(b, 4, 1 + std::sqrt(3.0), 1e-5));
}

TYPED_TEST(GeometryBoth, SegmentsThatCross) {
    typename TestFixture::Vec p;
    EXPECT_TRUE(
        Geometry::SegmentIntersectPoint(this->V(0, 0), this->V(2, 2), this->V(0, 2), this->V(2, 0), p));
    EXPECT_TRUE(this->Near(p, 1, 1));
    // The vertical segment at x = 1 passes from y = -1 to 3 and meets the x axis at (1, 0).
    EXPECT_TRUE(
        Geometry::SegmentIntersectPoint(this->V(0, 0), this->V(4, 0), this->V(1, -1), this->V(1, 3), p));
    EXPECT_TRUE(this->Near(p, 1, 0));
}

TYPED_TEST(GeometryBoth, SegmentsThatDoNotCross) {
    struct Case {
        double ax, ay, bx, by, cx, cy, dx, dy;
    };
    // Contact at an end point and overlap along a line both count as no crossing. In the last two
    // rows the lines do meet, at (1.5, 1.5) and (1, 1), but outside one of the segments, so both
    // segments need their range checked.
    const Case cases[] = {
        {0, 0, 1, 1, 1, 1, 2, 0},      // touching at an end point
        {0, 0, 2, 0, 0, 1, 2, 1},      // parallel
        {0, 0, 2, 0, 1, 0, 3, 0},      // on one line
        {0, 0, 1, 1, 3, 0, 0, 3},      // the lines cross beyond ab
        {0, 0, 2, 2, 0, 2, 0.9, 1.1},  // the lines cross beyond cd
    };
    for (const Case& c : cases) {
        typename TestFixture::Vec p = this->V(7, 7);
        EXPECT_FALSE(Geometry::SegmentIntersectPoint(this->V(c.ax, c.ay), this->V(c.bx, c.by),
                                                     this->V(c.cx, c.cy), this->V(c.dx, c.dy), p))
            << c.ax << "," << c.ay << " " << c.bx << "," << c.by << " / " << c.cx << "," << c.cy;
        // A failed test overwrites p with zero, which is also a valid position, so callers must go
        // by the return value.
        EXPECT_TRUE(this->Near(p, 0, 0, 0));
    }
}

TYPED_TEST(GeometryBoth, RayAgainstSegment) {
    struct Case {
        double dirX, dirY, ax, ay, bx, by;
        bool hit;
        double px, py, scale;
    };
    // The scale is the factor on the direction that leads from the origin to the hit: direction
    // (2, 0) reaches x = 3 at 1.5. A miss gives the point (0, 0) and scale -1. A segment covering
    // the origin also gives (0, 0) but scale 0, so the point alone cannot tell the two apart. On
    // the ray's own line the nearer end is the hit. In the last row the line reaches x = 2 at y =
    // 2, above the segment's end at 1.
    const Case cases[] = {
        {1, 0, 2, -1, 2, 1, true, 2, 0, 2},     // straight through
        {-1, 0, 2, -1, 2, 1, false, 0, 0, -1},  // behind the origin
        {1, 0, 3, 0, 5, 0, true, 3, 0, 3},      // on the ray's line, ahead
        {1, 0, -5, 0, -3, 0, false, 0, 0, -1},  // on the ray's line, behind
        {1, 0, -1, 0, 2, 0, true, 0, 0, 0},     // on the line, covering the origin
        {1, 0, 0, 1, 5, 1, false, 0, 0, -1},    // parallel, off the line
        {2, 0, 3, -1, 3, 1, true, 3, 0, 1.5},   // the scale counts direction lengths
        {0, 0, 2, -1, 2, 1, false, 0, 0, -1},   // a zero direction is no ray
        {1, 1, 2, 0, 2, 1, false, 0, 0, -1},    // the line meets beyond the segment's end
    };
    for (const Case& c : cases) {
        typename TestFixture::Vec p = this->V(7, 7);
        typename TestFixture::Real scale = this->R(7);
        const bool hit = Geometry::RayIntersectSegmentPoint(
            this->V(0, 0), this->V(c.dirX, c.dirY), this->V(c.ax, c.ay), this->V(c.bx, c.by), p, scale);
        EXPECT_EQ(hit, c.hit) << c.ax << "," << c.ay << " dir " << c.dirX << "," << c.dirY;
        EXPECT_TRUE(this->Near(p, c.px, c.py)) << c.ax << "," << c.ay;
        EXPECT_TRUE(this->Near(scale, c.scale)) << c.ax << "," << c.ay;
        // The overload without a scale must agree on both the answer and the point.
        typename TestFixture::Vec q;
        EXPECT_EQ(Geometry::RayIntersectSegmentPoint(this->V(0, 0), this->V(c.dirX, c.dirY),
                                                     this->V(c.ax, c.ay), this->V(c.bx, c.by), q),
                  c.hit);
        EXPECT_TRUE(this->Near(q, c.px, c.py));
    }
}

TYPED_TEST(GeometryBoth, ReboundAngles) {
    // The result is twice the normal's angle plus 180 minus the incoming angle: 180 + 180 - 30 =
    // 330. The next case gives 800 + 180 + 10 = 990, so callers that need an angle within one turn
    // must wrap it themselves.
    EXPECT_TRUE(this->Near(Geometry::GetReboundAngle(this->R(30), this->R(90)), 330));
    EXPECT_TRUE(this->Near(Geometry::GetReboundAngle(this->R(-10), this->R(400)), 990));  // not wrapped
    // The segment runs along +x and its normal is taken at 90 degrees, to the left of its
    // direction, hence the same 330 as above.
    EXPECT_TRUE(
        this->Near(Geometry::GetReboundAngleOnSegment(this->R(30), this->V(0, 0), this->V(1, 0)), 330));
    // Outside a circle at (1, 0) seen from the centre (0, 0): the normal points along +x.
    EXPECT_TRUE(this->Near(Geometry::GetReboundAngleOnArc(this->R(170), this->V(1, 0), this->V(0, 0)), 10));
    // From the inside the normal points back to the centre (180 degrees), within the arc tangents' error.
    EXPECT_TRUE(this->Near(Geometry::GetReboundAngleOnArc(this->R(10), this->V(1, 0), this->V(0, 0), true),
                           530, 1e-3));
}

TYPED_TEST(GeometryBoth, ConstrainPointInsideRect) {
    struct Case {
        double sizeX, sizeY, px, py, ex, ey;
    };
    // A point outside is pulled along the line to the centre until it meets the border, not moved
    // to the nearest border point. For (3, 1) and half size 1 the offset shrinks by 1/3 to (1,
    // 1/3); for (1, 6) and half height 2 it shrinks by 2/6 to (1/3, 2).
    const Case cases[] = {
        {2, 2, 0.5, 0.5, 0.5, 0.5},  // inside: unchanged
        {2, 2, 1, -1, 1, -1},        // on the border counts as inside
        {2, 2, 3, 1, 1, 1.0 / 3},    // leaves through the right side
        {2, 2, -10, 1, -1, 0.1},     // leaves through the left side
        {2, 2, 0, 5, 0, 1},          // straight up
        {2, 2, -4, 0, -1, 0},        // straight left
        {2, 4, 1, 6, 1.0 / 3, 2},    // leaves through the top
        {0, 2, 0.5, 0.5, 0, 0},      // an empty rectangle gives its centre
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(this->Near(
            Geometry::ConstrainPointInsideRect(this->V(0, 0), this->V(c.sizeX, c.sizeY), this->V(c.px, c.py)),
            c.ex, c.ey, 1e-6))
            << c.px << ", " << c.py;
    }
    // A centre away from the origin: the offset (3, 1) shrinks to (1, 1/3) and is added back to
    // (10, -5).
    EXPECT_TRUE(
        this->Near(Geometry::ConstrainPointInsideRect(this->V(10, -5), this->V(2, 2), this->V(13, -4)), 11,
                   -4 - 2.0 / 3, 1e-6));
}

TEST(Geometry, InsideRectTestOfTheF64FormComparesFloats) {
    // A point one raw step outside the border is inside once both are rounded to floats.
    const F64Vec2 outside(F64::One + F64::FromRaw(1), F64::Zero);
    // 1 + 2^-32 becomes 1.0f, which lies on the border, so the point is returned as it is. Results
    // can therefore exceed the F64 border by a little.
    EXPECT_EQ(Geometry::ConstrainPointInsideRect(F64Vec2::zero, F64Vec2(F64(2), F64(2)), outside), outside);
}

TEST(Geometry, TriangleOverlapTriangle) {
    struct Case {
        const char* what;
        Vector2 a0, a1, a2, b0, b1, b2;
        bool overlap;
    };
    // Touching counts as overlap, unlike in the segment test. The nested pair has no crossing
    // edges, so edge tests alone would miss it. In the last row the bounding boxes overlap, but
    // (0.6, 0.6) has x + y = 1.2 and lies beyond the hypotenuse at 1, so the slanted edge is what
    // separates them.
    const Case cases[] = {
        {"sharing an edge", {0, 0}, {1, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 1}, true},
        {"touching at a corner", {0, 0}, {1, 0}, {0, 1}, {1, 0}, {2, 0}, {2, 1}, true},
        {"one inside the other", {0, 0}, {4, 0}, {0, 4}, {0.5f, 0.5f}, {1, 0.5f}, {0.5f, 1}, true},
        {"crossing", {0, 0}, {2, 0}, {1, 2}, {0, 1}, {2, 1}, {1, -1}, true},
        {"apart", {0, 0}, {1, 0}, {0, 1}, {2, 2}, {3, 2}, {2, 3}, false},
        {"apart across the hypotenuse", {0, 0}, {1, 0}, {0, 1}, {0.6f, 0.6f}, {2, 0.6f}, {0.6f, 2}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Geometry::TriangleOverlapTriangle(c.a0, c.a1, c.a2, c.b0, c.b1, c.b2), c.overlap) << c.what;
        // The answer must not depend on which triangle comes first.
        EXPECT_EQ(Geometry::TriangleOverlapTriangle(c.b0, c.b1, c.b2, c.a0, c.a1, c.a2), c.overlap) << c.what;
    }
}

TEST(Geometry, TriangleOverlapRect) {
    // The corners go around the rectangle in order, counter-clockwise from the origin.
    const Vector2 r0(0, 0), r1(4, 0), r2(4, 2), r3(0, 2);
    struct Case {
        const char* what;
        Vector2 a0, a1, a2;
        bool overlap;
    };
    // In the second row the rectangle lies wholly inside the triangle and holds none of its
    // corners. In the last row the bounding boxes overlap, yet the slanted edge x + y = 6.5 passes
    // outside the corner (4, 2), whose sum is 6, so checking the rectangle's own axes is not
    // enough.
    const Case cases[] = {
        {"inside", {1, 0.5f}, {2, 0.5f}, {1.5f, 1.5f}, true},
        {"around the rectangle", {-10, -10}, {20, -10}, {2, 20}, true},
        {"through one side", {3, 1}, {6, 1}, {5, 3}, true},
        {"touching a side", {4, 0}, {6, 0}, {6, 2}, true},
        {"beside it", {5, 0}, {6, 0}, {6, 2}, false},
        {"past a corner", {5, 2.5f}, {6, 2.5f}, {5, 3.5f}, false},
        {"off the corner across its diagonal", {3.5f, 3}, {6, 0.5f}, {6, 3}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Geometry::TriangleOverlapRect(c.a0, c.a1, c.a2, r0, r1, r2, r3), c.overlap) << c.what;
}

}  // namespace
