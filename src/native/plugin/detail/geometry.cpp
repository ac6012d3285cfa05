// Geometry checks and builders. Box2D 2.4 turns a degenerate polygon into a 1 x 1 box and asserts
// on bad chains; everything is checked here first so that bad input fails with a clear error.
#include <cmath>

#include "native/plugin/detail/plugin_state.h"

namespace np {
namespace {

constexpr float kWeld = 0.5f * b2_linearSlop;  // Box2D's own weld distance for polygon points

bool Finite(float v) {
    return std::isfinite(v);
}
bool Finite(NativeVec2 v) {
    return Finite(v.x) && Finite(v.y);
}

double Cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
    return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
           (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

double Area(const b2Vec2* v, int n) {
    double twice = 0.0;
    for (int i = 0; i < n; ++i) {
        const b2Vec2& a = v[i];
        const b2Vec2& b = v[(i + 1) % n];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return twice * 0.5;
}

void MakePolygon(ShapePiece& piece, const b2Vec2* v, int n) {
    piece.MakePolygon().Set(v, n);
}

// Fills out with one polygon, or two when the hull has more vertices than Box2D allows.
bool FromHull(const b2Vec2* hull, int n, ShapeSet* out) {
    if (n < 3 || Area(hull, n) <= 4.0 * b2_epsilon) {
        LogError("Degenerate polygon: its points span no area");
        return false;
    }
    if (n <= b2_maxPolygonVertices) {
        out->count = 1;
        MakePolygon(out->pieces[0], hull, n);
        return true;
    }
    // Fan split along the diagonal from vertex 0 to vertex n / 2: both halves are convex.
    const int k = n / 2;
    b2Vec2 second[MAX_POLYGON_VERTICES_COUNT];
    int m = 0;
    for (int i = k; i < n; ++i) second[m++] = hull[i];
    second[m++] = hull[0];
    if (Area(hull, k + 1) <= 4.0 * b2_epsilon || Area(second, m) <= 4.0 * b2_epsilon) {
        LogError("Degenerate polygon: a half of the split polygon spans no area");
        return false;
    }
    out->count = 2;
    MakePolygon(out->pieces[0], hull, k + 1);
    MakePolygon(out->pieces[1], second, m);
    // Normals as Box2D computes them, so an outer edge gives the same normal as in its piece.
    Outline& outline = out->outline;
    outline.count = n;
    for (int i = 0; i < n; ++i) {
        outline.vertices[i] = hull[i];
        outline.normals[i] = b2Cross(hull[(i + 1) % n] - hull[i], 1.0f);
        outline.normals[i].Normalize();
    }
    return true;
}

}  // namespace

int ConvexHull(const b2Vec2* points, int count, b2Vec2* hull) {
    b2Vec2 unique[MAX_POLYGON_VERTICES_COUNT];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        bool welded = false;
        for (int j = 0; j < n && !welded; ++j)
            welded = b2DistanceSquared(points[i], unique[j]) < kWeld * kWeld;
        if (!welded) unique[n++] = points[i];
    }
    // Andrew's monotone chain; ties broken by y so the order is fixed.
    for (int i = 1; i < n; ++i) {
        const b2Vec2 v = unique[i];
        int j = i;
        for (; j > 0 && (v.x < unique[j - 1].x || (v.x == unique[j - 1].x && v.y < unique[j - 1].y)); --j)
            unique[j] = unique[j - 1];
        unique[j] = v;
    }
    if (n < 3) return 0;
    b2Vec2 chain[2 * MAX_POLYGON_VERTICES_COUNT];
    int k = 0;
    for (int i = 0; i < n; ++i) {
        while (k >= 2 && Cross(chain[k - 2], chain[k - 1], unique[i]) <= 0.0) --k;
        chain[k++] = unique[i];
    }
    for (int i = n - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && Cross(chain[k - 2], chain[k - 1], unique[i]) <= 0.0) --k;
        chain[k++] = unique[i];
    }
    const int size = k - 1;  // the last point repeats the first
    for (int i = 0; i < size; ++i) hull[i] = chain[i];
    return size < 3 ? 0 : size;
}

bool RayCastOutline(const Outline& outline, const b2Transform& xf, const b2RayCastInput& input,
                    b2RayCastOutput* output) {
    // Box2D's clipping of the segment against every edge's half plane, in the outline's frame.
    const b2Vec2 p1 = b2MulT(xf.q, input.p1 - xf.p);
    const b2Vec2 p2 = b2MulT(xf.q, input.p2 - xf.p);
    const b2Vec2 d = p2 - p1;
    float lower = 0.0f, upper = input.maxFraction;
    int index = -1;
    for (int i = 0; i < outline.count; ++i) {
        const float numerator = b2Dot(outline.normals[i], outline.vertices[i] - p1);
        const float denominator = b2Dot(outline.normals[i], d);
        if (denominator == 0.0f) {
            if (numerator < 0.0f) return false;  // parallel and outside this edge
        } else if (denominator < 0.0f && numerator < lower * denominator) {
            lower = numerator / denominator;  // the segment enters this half plane
            index = i;
        } else if (denominator > 0.0f && numerator < upper * denominator) {
            upper = numerator / denominator;  // the segment leaves it
        }
        if (upper < lower) return false;
    }
    if (index < 0) return false;  // starts inside: no surface is met on the way in
    output->fraction = lower;
    output->normal = b2Mul(xf.q, outline.normals[index]);
    return true;
}

bool BuildPolygon(const NativeVec2* vertices, int32_t count, ShapeSet* out) {
    if (vertices == nullptr || count < 3 || count > MAX_POLYGON_VERTICES_COUNT) {
        LogError("Polygon needs 3 to %d vertices, got %d", MAX_POLYGON_VERTICES_COUNT, vertices ? count : 0);
        return false;
    }
    b2Vec2 points[MAX_POLYGON_VERTICES_COUNT];
    for (int i = 0; i < count; ++i) {
        if (!Finite(vertices[i])) {
            LogError("Polygon vertex %d is not finite", i);
            return false;
        }
        points[i] = ToB2(vertices[i]);
    }
    b2Vec2 hull[MAX_POLYGON_VERTICES_COUNT];
    const int n = ConvexHull(points, count, hull);
    return FromHull(hull, n, out);
}

bool BuildBox(float halfX, float halfY, NativeVec2 center, float angle, ShapeSet* out) {
    if (!(halfX > 0.0f) || !(halfY > 0.0f) || !Finite(halfX) || !Finite(halfY) || !Finite(center) ||
        !Finite(angle)) {
        LogError("Box needs positive finite half-extents, got %g x %g", halfX, halfY);
        return false;
    }
    const b2Rot q = MakeRot(angle);
    const b2Vec2 c = ToB2(center);
    const b2Vec2 corners[4] = {{-halfX, -halfY}, {halfX, -halfY}, {halfX, halfY}, {-halfX, halfY}};
    b2Vec2 points[4];
    for (int i = 0; i < 4; ++i) points[i] = b2Mul(q, corners[i]) + c;
    b2Vec2 hull[MAX_POLYGON_VERTICES_COUNT];
    const int n = ConvexHull(points, 4, hull);
    return FromHull(hull, n, out);
}

bool BuildCircle(float radius, NativeVec2 center, ShapeSet* out) {
    if (!(radius > 0.0f) || !Finite(radius) || !Finite(center)) {
        LogError("Circle needs a positive finite radius, got %g", radius);
        return false;
    }
    b2CircleShape& shape = out->pieces[0].MakeCircle();
    shape.m_radius = radius;
    shape.m_p = ToB2(center);
    out->count = 1;
    return true;
}

bool BuildChain(const NativeVec2* vertices, int32_t count, bool loop, ShapeSet* out) {
    const int least = loop ? 3 : 2;
    if (vertices == nullptr || count < least) {
        LogError("Chain needs at least %d vertices, got %d", least, vertices ? count : 0);
        return false;
    }
    std::vector<b2Vec2> points(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (!Finite(vertices[i])) {
            LogError("Chain vertex %d is not finite", i);
            return false;
        }
        points[i] = ToB2(vertices[i]);
    }
    const int edges = loop ? count : count - 1;
    for (int i = 0; i < edges; ++i) {
        if (b2DistanceSquared(points[i], points[(i + 1) % count]) <= b2_linearSlop * b2_linearSlop) {
            LogError("Chain vertices %d and %d are too close", i, (i + 1) % count);
            return false;
        }
    }
    auto shape = std::make_unique<b2ChainShape>();
    if (loop) {
        shape->CreateLoop(points.data(), count);
    } else {
        // Straight ghost vertices: the chain ends as if it went on in the same direction.
        const b2Vec2 prev = points[0] + (points[0] - points[1]);
        const b2Vec2 next = points[count - 1] + (points[count - 1] - points[count - 2]);
        shape->CreateChain(points.data(), count, prev, next);
    }
    out->count = 1;
    out->pieces[0].SetChain(std::move(shape));
    return true;
}

}  // namespace np
