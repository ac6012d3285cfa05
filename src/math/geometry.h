// Geometry: 2D tests on the ground plane - where a line meets a circle, where segments or a ray and
// a segment meet, rebound angles off walls and arcs, pulling a point into a rectangle, and triangle
// overlap by separating axes. Most tests exist for floats and, with the same steps, for F64 so
// deterministic code can use them. Angles are in degrees.
#pragma once

#include "engine/vector2.h"
#include "math/f64.h"
#include "math/f64_vec2.h"

struct Geometry {
    Geometry() = delete;

    /// Whether the infinite line through lineA and lineB meets the circle; contactA is the contact
    /// nearer lineA along the line. Both contacts are (0, 0) when it misses or when the two line
    /// points coincide.
    static bool CircleLineIntersectPoint(engine::Vector2 center, float radius, engine::Vector2 lineA,
                                         engine::Vector2 lineB, engine::Vector2& contactA,
                                         engine::Vector2& contactB);
    static bool CircleLineIntersectPoint(const F64Vec2& center, F64 radius, const F64Vec2& lineA,
                                         const F64Vec2& lineB, F64Vec2& contactA, F64Vec2& contactB);

    /// Whether segments ab and cd cross; touching at an end point, or lying on one line, is no crossing.
    static bool SegmentIntersectPoint(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c,
                                      engine::Vector2 d, engine::Vector2& point);
    static bool SegmentIntersectPoint(const F64Vec2& a, const F64Vec2& b, const F64Vec2& c, const F64Vec2& d,
                                      F64Vec2& point);

    /// Whether the ray rayOrg + t * rayDir (t >= 0) meets segment ab; scale is that t, or -1 on a miss.
    /// A segment on the ray's own line gives its point nearest ahead of the origin (or the origin when
    /// the segment covers it). A zero direction is no ray and misses.
    static bool RayIntersectSegmentPoint(engine::Vector2 rayOrg, engine::Vector2 rayDir, engine::Vector2 a,
                                         engine::Vector2 b, engine::Vector2& point, float& scale);
    static bool RayIntersectSegmentPoint(engine::Vector2 rayOrg, engine::Vector2 rayDir, engine::Vector2 a,
                                         engine::Vector2 b, engine::Vector2& point);
    static bool RayIntersectSegmentPoint(const F64Vec2& rayOrg, const F64Vec2& rayDir, const F64Vec2& a,
                                         const F64Vec2& b, F64Vec2& point, F64& scale);
    static bool RayIntersectSegmentPoint(const F64Vec2& rayOrg, const F64Vec2& rayDir, const F64Vec2& a,
                                         const F64Vec2& b, F64Vec2& point);

    /// Mirror bounce: 2 * normalAngle - inputAngle + 180, not wrapped into a range.
    static float GetReboundAngle(float inputAngle, float normalAngle);
    static F64 GetReboundAngle(F64 inputAngle, F64 normalAngle);
    /// Bounce off the wall a -> b.
    static float GetReboundAngleOnSegment(float inputAngle, engine::Vector2 a, engine::Vector2 b);
    static F64 GetReboundAngleOnSegment(F64 inputAngle, const F64Vec2& a, const F64Vec2& b);
    /// Bounce off a circle at contact, from outside or (innerSide) from inside.
    static float GetReboundAngleOnArc(float inputAngle, engine::Vector2 contact, engine::Vector2 center,
                                      bool innerSide = false);
    static F64 GetReboundAngleOnArc(F64 inputAngle, const F64Vec2& contact, const F64Vec2& center,
                                    bool innerSide = false);

    /// The point itself when inside the axis-aligned rectangle of that full size (border included),
    /// else where the segment from the centre to the point crosses the border; an empty rectangle
    /// gives its centre.
    static engine::Vector2 ConstrainPointInsideRect(engine::Vector2 center, engine::Vector2 size,
                                                    engine::Vector2 point);
    static F64Vec2 ConstrainPointInsideRect(const F64Vec2& center, const F64Vec2& size, const F64Vec2& point);

    /// Separating-axis overlap; touching triangles overlap.
    static bool TriangleOverlapTriangle(engine::Vector2 a0, engine::Vector2 a1, engine::Vector2 a2,
                                        engine::Vector2 b0, engine::Vector2 b1, engine::Vector2 b2);
    /// The triangle against a rectangle or parallelogram b0 b1 b2 b3 (two of its edge directions suffice).
    static bool TriangleOverlapRect(engine::Vector2 a0, engine::Vector2 a1, engine::Vector2 a2,
                                    engine::Vector2 b0, engine::Vector2 b1, engine::Vector2 b2,
                                    engine::Vector2 b3);

private:
    static bool TriangleSeperationTest(engine::Vector2 a0, engine::Vector2 a1, engine::Vector2 a2,
                                       engine::Vector2 b0, engine::Vector2 b1, engine::Vector2 b2,
                                       engine::Vector2 axis);
    static bool TriangleRectSeperationTest(engine::Vector2 a0, engine::Vector2 a1, engine::Vector2 a2,
                                           engine::Vector2 b0, engine::Vector2 b1, engine::Vector2 b2,
                                           engine::Vector2 b3, engine::Vector2 axis);
};
