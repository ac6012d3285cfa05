/*
 * Tests whether a footprint is convex and computes the corners of a turned box. Both work in
 * double on float input, so that differences of large coordinates keep their precision.
 */
#include "engine/nav/detail/nav_geometry.h"

#include <cmath>
#include <numbers>

namespace engine::navdetail {

// Walks the corners once, adding up twice the signed area and the turning angle and comparing the
// direction of the turns. Either winding is accepted.
Convexity CheckConvex(const std::vector<Vector2>& points) {
    const std::size_t n = points.size();
    if (n < 3) return Convexity::Degenerate;
    double area2 = 0.0;
    double turning = 0.0;
    int sign = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2 a = points[i], b = points[(i + 1) % n], c = points[(i + 2) % n];
        area2 += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
        const double e1x = static_cast<double>(b.x) - a.x, e1z = static_cast<double>(b.y) - a.y;
        const double e2x = static_cast<double>(c.x) - b.x, e2z = static_cast<double>(c.y) - b.y;
        // Two equal neighbouring points leave an edge without direction, so no turn can be
        // measured.
        if ((e1x == 0.0 && e1z == 0.0) || (e2x == 0.0 && e2z == 0.0)) return Convexity::Degenerate;
        const double cross = e1x * e2z - e1z * e2x;
        const double dot = e1x * e2x + e1z * e2z;
        turning += std::atan2(cross, dot);
        // Points along a straight side do not turn and so have no say in the direction.
        if (cross == 0.0) continue;
        const int s = cross > 0.0 ? 1 : -1;
        if (sign != 0 && s != sign) return Convexity::Concave;
        sign = s;
    }
    if (sign == 0 || std::fabs(area2) < 1e-9) return Convexity::Degenerate;
    // A star winds more than once with every turn the same way.
    if (std::fabs(std::fabs(turning) - 2.0 * std::numbers::pi) > 1e-3) return Convexity::Concave;
    return Convexity::Convex;
}

std::array<Vector2, 4> BoxCorners(Vector2 center, Vector2 size, float yawDegrees) {
    const double h = static_cast<double>(yawDegrees) * std::numbers::pi / 180.0;
    const double c = std::cos(h), s = std::sin(h);
    const double hx = size.x * 0.5, hz = size.y * 0.5;
    // For size (2, 4) and yaw 90, the corner (-1, -2) lands at (-2, 1) from the centre.
    const double local[4][2] = {{-hx, -hz}, {hx, -hz}, {hx, hz}, {-hx, hz}};
    std::array<Vector2, 4> out;
    for (int i = 0; i < 4; ++i) {
        const double x = local[i][0], z = local[i][1];
        out[static_cast<std::size_t>(i)] = Vector2(static_cast<float>(center.x + x * c + z * s),
                                                   static_cast<float>(center.y + z * c - x * s));
    }
    return out;
}

}  // namespace engine::navdetail
