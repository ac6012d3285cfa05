/*
 * Solves the 2D contact, crossing, rebound and overlap tests for floats and, for most of them,
 * F64. The public overloads are thin: they pick a vector and number type, plus an Ops struct where
 * the arithmetic differs, and run one shared template, so a change to a template's steps alters
 * both forms. Rebound helpers first turn a wall or arc into a normal angle and then apply one
 * mirror formula. The triangle tests exist for floats only and look for an axis on which the two
 * shapes' projections are apart. No state is kept between calls.
 */
#include "math/geometry.h"

#include <algorithm>
#include <cmath>

#include "math/fp_math.h"
#include "math/fp_vector_ext.h"
#include "math/game_math.h"

using engine::Vector2;

namespace {

// Ground-plane helpers of the float tests. The direction angle uses the plug-in's atan2 so that the
// float tests give the same bits on every client as well.
float Cross(Vector2 u, Vector2 v) {
    // Positive when v lies counter-clockwise from u, negative when clockwise, 0 when parallel; the
    // side tests below depend on this sign.
    return u.x * v.y - u.y * v.x;
}
Vector2 Rotate90CW(Vector2 v) {
    return {v.y, -v.x};
}
Vector2 Rotate90CCW(Vector2 v) {
    return {-v.y, v.x};
}
float AngleCW(Vector2 v) {
    // The factor turns radians into degrees, so the result runs from -180 to 180 with 0 along +x.
    return GameMath::Atan2(v.y, v.x) * 57.29578f;
}

// The circle test's steps, shared by the float and the F64 form. Ops supplies the arithmetic that
// differs: square root, normalisation, rotation, cross product.
template <class Vec, class Real, class Ops>
bool CircleLine(Vec center, Real radius, Vec a, Vec b, Vec& contactA, Vec& contactB) {
    const Real dyBA = b.y - a.y, dxAB = a.x - b.x;
    // The line equation evaluated at the centre; its square over the squared length of ab is the
    // squared distance to the line. Centre (0, 3) and the line (-10, 0) to (10, 0) give -60, 400
    // and dist2 = 9.
    const Real line = center.x * dyBA + center.y * dxAB + (a.y * (b.x - a.x) - a.x * dyBA);
    const Real denominator = dyBA * dyBA + dxAB * dxAB;
    const Real r2 = radius * radius;
    contactA = contactB = Vec{};
    if (!Ops::Usable(denominator)) return false;
    const Real dist2 = line * line / denominator;
    if (r2 < dist2) return false;
    const Vec v = Ops::Normalized(b - a);
    const Vec x = center - a;
    // Picks the perpendicular on the centre's side of the line; the negation below then makes n
    // point from the centre to the line. A cross product of 0 means the centre is on the line,
    // where dist2 is 0 and either side will do.
    Vec n = Ops::Cross(x, v) > Real(0) ? Ops::Rotate90CW(v) : Ops::Rotate90CCW(v);
    n = -n;
    const Vec p = center + n * Ops::Sqrt(dist2);
    // Tangent by exact comparison: the foot of the perpendicular is the single contact, reported
    // twice.
    if (r2 == dist2) {
        contactA = contactB = p;
        return true;
    }
    // Half the chord, by Pythagoras. With radius 5 and dist2 9, u is 4, so around p = (0, 0) the
    // contacts are (-4, 0) and (4, 0). Subtracting along v, which runs from a to b, is what puts
    // contactA on lineA's side.
    const Real u = Ops::Sqrt(r2 - dist2);
    contactA = p - v * u;
    contactB = p + v * u;
    return true;
}

// Arithmetic policy for the float circle test. The :: in its members is needed: an unqualified
// name would find the member itself and recurse.
struct FloatOps {
    // The two line points coincide: 0 / 0 would be NaN; the line is no line and meets nothing.
    static bool Usable(float denominator) { return denominator != 0.0f; }
    static float Sqrt(float value) { return std::sqrt(value); }
    static Vector2 Normalized(Vector2 v) { return v.normalized(); }
    static float Cross(Vector2 u, Vector2 v) { return ::Cross(u, v); }
    static Vector2 Rotate90CW(Vector2 v) { return ::Rotate90CW(v); }
    static Vector2 Rotate90CCW(Vector2 v) { return ::Rotate90CCW(v); }
};

// Arithmetic policy for the F64 circle test; it stays on the FPMath and FPVectorExt routines so
// that no step passes through float.
struct FixedOps {
    // F64 divides 0 by 0 into raw MAX_VALUE, which fails the radius test by itself.
    static bool Usable(F64) { return true; }
    static F64 Sqrt(F64 value) { return FPMath::Sqrt(value); }
    static F64Vec2 Normalized(const F64Vec2& v) { return v.normalized(); }
    static F64 Cross(const F64Vec2& u, const F64Vec2& v) { return FPVectorExt::Cross(u, v); }
    static F64Vec2 Rotate90CW(const F64Vec2& v) { return FPVectorExt::Rotate90CW(v); }
    static F64Vec2 Rotate90CCW(const F64Vec2& v) { return FPVectorExt::Rotate90CCW(v); }
};

// Compares signed areas: c and d must lie on opposite sides of ab, and a and b on opposite sides
// of cd. The point is cleared before the ends are read, so in the F64 form, which passes
// references, it must not be one of the input objects.
template <class Vec, class Real>
bool Segments(const Vec& a, const Vec& b, const Vec& c, const Vec& d, Vec& point) {
    point = Vec{};
    const Real abc = (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x);
    const Real abd = (a.x - d.x) * (b.y - d.y) - (a.y - d.y) * (b.x - d.x);
    // A product of 0 means an end lies on the other segment's line, which counts as no crossing.
    if (abc * abd >= Real(0)) return false;
    const Real cda = (c.x - a.x) * (d.y - a.y) - (c.y - a.y) * (d.x - a.x);
    // The fourth area follows from the other three, which saves its two multiplications.
    const Real cdb = cda + abc - abd;
    if (cda * cdb >= Real(0)) return false;
    // Past both tests abc and abd have opposite signs, so, F64 wraparound aside, the divisor is
    // not 0. For a (0, 0), b (4, 0), c (1, -1), d (1, 1): abc = -4, abd = 4, cda = 2, so t = 2 / 8
    // = 0.25 and the point is (1, 0).
    const Real t = cda / (abd - abc);
    point = a + (b - a) * t;
    return true;
}

// Solves origin + r * t = a + s * u by cross products, with a separate branch for parallel lines.
// The outputs start as a miss, (0, 0) and -1, so each early return leaves them valid; in the F64
// form they must not share an object with an input.
template <class Vec, class Real, class Ops>
bool RaySegment(const Vec& origin, const Vec& r, const Vec& a, const Vec& b, Vec& point, Real& scale) {
    point = Vec{};
    scale = Real(-1);
    const Real rr = Ops::Dot(r, r);
    // Besides rejecting a zero direction, this keeps the division by rr in the collinear branch
    // defined.
    if (rr == Real(0)) return false;
    const Vec s = b - a;
    const Vec ao = a - origin;
    const Real e = Ops::Cross(r, s);
    const Real tNum = Ops::Cross(ao, s);
    const Real uNum = Ops::Cross(ao, r);
    if (e != Real(0)) {
        // For origin (0, 0), r (2, 0), a (4, -1), b (4, 1): e = 4, u = 2 / 4 = 0.5 and t = 8 / 4 =
        // 2, so the point is (4, 0). The scale counts lengths of r and is a distance only when r
        // has length 1.
        const Real u = uNum / e;
        const Real t = tNum / e;
        // Both ends of the segment count as hits here, unlike in Segments.
        if (t >= Real(0) && Real(0) <= u && u <= Real(1)) {
            point = origin + r * t;
            scale = t;
            return true;
        }
        return false;
    }
    // Parallel to the ray but off its line.
    if (uNum != Real(0)) return false;
    const Real da = Ops::Dot(ao, r);
    const Real db = Ops::Dot(b - origin, r);
    if (da < Real(0) && db < Real(0)) return false;
    // The smaller projection is the end met first; if it is negative while the other is not, the
    // segment covers the origin and the scale becomes 0. With r (2, 0) and ends at x = 6 and 4,
    // the projections are 12 and 8, rr is 4 and t is 2.
    const Real nearest = da < db ? da : db;
    const Real t = nearest / rr;
    scale = t > Real(0) ? t : Real(0);
    point = origin + r * scale;
    return true;
}

struct FloatRayOps {
    static float Dot(Vector2 u, Vector2 v) { return Vector2::Dot(u, v); }
    static float Cross(Vector2 u, Vector2 v) { return ::Cross(u, v); }
};

struct FixedRayOps {
    static F64 Dot(const F64Vec2& u, const F64Vec2& v) { return F64Vec2::Dot(u, v); }
    static F64 Cross(const F64Vec2& u, const F64Vec2& v) { return FPVectorExt::Cross(u, v); }
};

// Steps 3 to 6 of the rectangle constraint, after the inside and empty tests.
template <class Vec, class Real>
Vec PullToBorder(const Vec& center, const Vec& h, Vec d) {
    const auto absolute = [](Real value) { return value < Real(0) ? -value : value; };
    const auto clamp = [](Real value, Real lo, Real hi) {
        return value > hi ? hi : (value < lo ? lo : value);
    };
    // Offsets along an axis are handled first, since d.y = 0 would divide by zero in the ratio
    // below.
    if (d.y == Real(0)) {
        d.x = clamp(d.x, -h.x, h.x);
    } else if (d.x == Real(0)) {
        d.y = clamp(d.y, -h.y, h.y);
    } else if (absolute(d.x) / absolute(d.y) >= h.x / h.y) {
        // The offset is relatively wider than the rectangle, so it leaves through the left or
        // right side. With h (2, 1) and d (4, 1), 4 >= 2 holds and d shrinks to (2, 0.5), keeping
        // its direction.
        d = d / absolute(d.x) * h.x;
    } else {
        d = d / absolute(d.y) * h.y;
    }
    return center + d;
}

struct Interval {
    float min;
    float max;
};

// Range of the points' dot products with n. It starts from the first point, so ranges wholly below
// or above 0 come out right. n is not normalised: both shapes are projected on the same n, so its
// length does not change their order.
template <std::size_t N>
Interval Project(const Vector2 (&points)[N], Vector2 n) {
    Interval i{Vector2::Dot(points[0], n), Vector2::Dot(points[0], n)};
    for (std::size_t k = 1; k < N; ++k) {
        const float p = Vector2::Dot(points[k], n);
        i.min = std::min(i.min, p);
        i.max = std::max(i.max, p);
    }
    return i;
}

// Strict comparison lets touching shapes overlap: [0, 2] and [2, 5] are not separated, [0, 2] and
// [3, 5] are.
bool Separates(Interval a, Interval b) {
    return a.max < b.min || b.max < a.min;
}

}  // namespace

bool Geometry::CircleLineIntersectPoint(Vector2 center, float radius, Vector2 lineA, Vector2 lineB,
                                        Vector2& contactA, Vector2& contactB) {
    return CircleLine<Vector2, float, FloatOps>(center, radius, lineA, lineB, contactA, contactB);
}

bool Geometry::CircleLineIntersectPoint(const F64Vec2& center, F64 radius, const F64Vec2& lineA,
                                        const F64Vec2& lineB, F64Vec2& contactA, F64Vec2& contactB) {
    return CircleLine<F64Vec2, F64, FixedOps>(center, radius, lineA, lineB, contactA, contactB);
}

bool Geometry::SegmentIntersectPoint(Vector2 a, Vector2 b, Vector2 c, Vector2 d, Vector2& point) {
    return Segments<Vector2, float>(a, b, c, d, point);
}

bool Geometry::SegmentIntersectPoint(const F64Vec2& a, const F64Vec2& b, const F64Vec2& c, const F64Vec2& d,
                                     F64Vec2& point) {
    return Segments<F64Vec2, F64>(a, b, c, d, point);
}

bool Geometry::RayIntersectSegmentPoint(Vector2 rayOrg, Vector2 rayDir, Vector2 a, Vector2 b, Vector2& point,
                                        float& scale) {
    return RaySegment<Vector2, float, FloatRayOps>(rayOrg, rayDir, a, b, point, scale);
}

bool Geometry::RayIntersectSegmentPoint(Vector2 rayOrg, Vector2 rayDir, Vector2 a, Vector2 b,
                                        Vector2& point) {
    float scale = 0.0f;
    return RayIntersectSegmentPoint(rayOrg, rayDir, a, b, point, scale);
}

bool Geometry::RayIntersectSegmentPoint(const F64Vec2& rayOrg, const F64Vec2& rayDir, const F64Vec2& a,
                                        const F64Vec2& b, F64Vec2& point, F64& scale) {
    return RaySegment<F64Vec2, F64, FixedRayOps>(rayOrg, rayDir, a, b, point, scale);
}

bool Geometry::RayIntersectSegmentPoint(const F64Vec2& rayOrg, const F64Vec2& rayDir, const F64Vec2& a,
                                        const F64Vec2& b, F64Vec2& point) {
    F64 scale;
    return RayIntersectSegmentPoint(rayOrg, rayDir, a, b, point, scale);
}

// A heading of 315 onto a floor with normal 90 gives 180 - 315 + 180 = 45.
float Geometry::GetReboundAngle(float inputAngle, float normalAngle) {
    return 2.0f * normalAngle - inputAngle + 180.0f;
}

F64 Geometry::GetReboundAngle(F64 inputAngle, F64 normalAngle) {
    return F64(2) * normalAngle - inputAngle + F64(180);
}

// Adding 90 to the wall's direction gives a normal. Swapping a and b turns that normal by 180,
// which shifts the result by a full turn but leaves the heading the same.
float Geometry::GetReboundAngleOnSegment(float inputAngle, Vector2 a, Vector2 b) {
    return GetReboundAngle(inputAngle, AngleCW(b - a) + 90.0f);
}

F64 Geometry::GetReboundAngleOnSegment(F64 inputAngle, const F64Vec2& a, const F64Vec2& b) {
    return GetReboundAngle(inputAngle, FPVectorExt::AngleCW(b - a) + F64(90));
}

// The normal runs along the radius, towards the side the object is on: outward from the centre, or
// inward for innerSide.
float Geometry::GetReboundAngleOnArc(float inputAngle, Vector2 contact, Vector2 center, bool innerSide) {
    return GetReboundAngle(inputAngle, AngleCW(innerSide ? center - contact : contact - center));
}

F64 Geometry::GetReboundAngleOnArc(F64 inputAngle, const F64Vec2& contact, const F64Vec2& center,
                                   bool innerSide) {
    return GetReboundAngle(inputAngle, FPVectorExt::AngleCW(innerSide ? center - contact : contact - center));
}

Vector2 Geometry::ConstrainPointInsideRect(Vector2 center, Vector2 size, Vector2 point) {
    const Vector2 h = size / 2.0f;
    const Vector2 d = point - center;
    // Tested before the empty case, so a rectangle of width 0 still returns a point lying on its
    // remaining line instead of the centre.
    if (h.x >= std::fabs(d.x) && h.y >= std::fabs(d.y)) return point;
    if (h.x <= 0.0f || h.y <= 0.0f) return center;
    return PullToBorder<Vector2, float>(center, h, d);
}

// Because the inside test works on rounded floats, an offset that rounds to the same float as the
// half size counts as inside and the point comes back unchanged.
F64Vec2 Geometry::ConstrainPointInsideRect(const F64Vec2& center, const F64Vec2& size, const F64Vec2& point) {
    const F64Vec2 h = size / F64(2);
    const F64Vec2 d = point - center;
    // The inside test compares the float forms; everything after it is F64.
    if (h.x.AsFloat() >= std::fabs(d.x.AsFloat()) && h.y.AsFloat() >= std::fabs(d.y.AsFloat())) return point;
    if (h.x <= F64::Zero || h.y <= F64::Zero) return center;
    return PullToBorder<F64Vec2, F64>(center, h, d);
}

// The axis argument is an edge; the shapes are projected on its perpendicular, the direction in
// which that edge could divide them. A zero-length edge projects everything to 0 and so separates
// nothing.
bool Geometry::TriangleSeperationTest(Vector2 a0, Vector2 a1, Vector2 a2, Vector2 b0, Vector2 b1, Vector2 b2,
                                      Vector2 axis) {
    const Vector2 n = Rotate90CW(axis);
    const Vector2 a[] = {a0, a1, a2};
    const Vector2 b[] = {b0, b1, b2};
    return Separates(Project(a, n), Project(b, n));
}

bool Geometry::TriangleRectSeperationTest(Vector2 a0, Vector2 a1, Vector2 a2, Vector2 b0, Vector2 b1,
                                          Vector2 b2, Vector2 b3, Vector2 axis) {
    const Vector2 n = Rotate90CW(axis);
    const Vector2 a[] = {a0, a1, a2};
    const Vector2 b[] = {b0, b1, b2, b3};
    return Separates(Project(a, n), Project(b, n));
}

bool Geometry::TriangleOverlapTriangle(Vector2 a0, Vector2 a1, Vector2 a2, Vector2 b0, Vector2 b1,
                                       Vector2 b2) {
    // Convex shapes are apart exactly when some edge's perpendicular separates them, so one hit
    // settles the answer and an overlap needs all six edges checked.
    for (const Vector2 axis : {a0 - a1, a1 - a2, a2 - a0, b0 - b1, b1 - b2, b2 - b0})
        if (TriangleSeperationTest(a0, a1, a2, b0, b1, b2, axis)) return false;
    return true;
}

bool Geometry::TriangleOverlapRect(Vector2 a0, Vector2 a1, Vector2 a2, Vector2 b0, Vector2 b1, Vector2 b2,
                                   Vector2 b3) {
    // The corners must be given in order round the shape: b0 - b1 and b1 - b2 then stand in for
    // the two opposite, parallel edges.
    for (const Vector2 axis : {a0 - a1, a1 - a2, a2 - a0, b0 - b1, b1 - b2})
        if (TriangleRectSeperationTest(a0, a1, a2, b0, b1, b2, b3, axis)) return false;
    return true;
}
