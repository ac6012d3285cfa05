/*
 * Checks two helpers for shapes on the ground plane: CheckConvex sorts an outline into convex,
 * concave or degenerate, and BoxCorners turns a centre, a size and a yaw in degrees into corners.
 * The y of a Vector2 stands for world z here. The second test feeds turned corners back into
 * CheckConvex, so a rotation must not spoil the outline.
 */
#include "engine/nav/detail/nav_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Vector2;
using engine::navdetail::BoxCorners;
using engine::navdetail::CheckConvex;
using engine::navdetail::Convexity;

TEST(NavGeometry, ConvexityOfFootprints) {
    const struct {
        const char* what;
        std::vector<Vector2> points;
        Convexity expected;
    } cases[] = {
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, Convexity::Convex},
        {"square, either winding", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, Convexity::Convex},
        {"square with a point on an edge", {{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {0, 1}}, Convexity::Convex},
        {"arrow", {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}}, Convexity::Concave},
        {"bow tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, Convexity::Concave},
        {"pentagram",
         {{0, 3}, {1.76f, -2.43f}, {-2.85f, 0.93f}, {2.85f, 0.93f}, {-1.76f, -2.43f}},
         Convexity::Concave},
        {"points on a line", {{0, 0}, {1, 1}, {2, 2}}, Convexity::Degenerate},
        {"repeated point", {{0, 0}, {0, 0}, {1, 0}, {0, 1}}, Convexity::Degenerate},
        {"two points", {{0, 0}, {1, 0}}, Convexity::Degenerate},
    };
    // The pentagram turns the same way at each point, so turn direction alone would pass it as
    // convex; it fails because its edges go round twice.
    for (const auto& c : cases) EXPECT_EQ(CheckConvex(c.points), c.expected) << c.what;
}

TEST(NavGeometry, BoxCornersTurnTheEnginesWay) {
    const auto still = BoxCorners({1, 2}, {4, 2}, 0);
    // Half sizes 2 and 1 around (1, 2) give x from -1 to 3 and y from 1 to 3.
    EXPECT_EQ(still[0], Vector2(-1, 1));
    EXPECT_EQ(still[2], Vector2(3, 3));
    // A quarter turn takes local +x to world -z: the 4 m side now runs along z.
    const auto turned = BoxCorners({0, 0}, {4, 2}, 90);
    EXPECT_NEAR(turned[1].x, -1.0f, 1e-5f);  // local (2, -1)
    EXPECT_NEAR(turned[1].y, -2.0f, 1e-5f);
    EXPECT_EQ(CheckConvex({turned.begin(), turned.end()}), Convexity::Convex);
}

}  // namespace
