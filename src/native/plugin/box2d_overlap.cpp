// Box2D tests whether two shapes overlap (a sensor's contact, each step) with its general distance
// routine, GJK, even for two circles. The plug-in defines the test in place of the library's (the
// library calls it through its procedure linkage table, like the timer in box2d_timer.cpp) and
// answers two circles directly.
//
// The answer is the library's, bit for bit. For two one-point proxies GJK never grows its simplex
// beyond the single point it starts from (the next support point is that point again), so its
// distance is the length of the difference of the two centres as placed by the transforms; the
// radii then apply as it applies them: a distance above both the sum of the radii and epsilon
// loses that sum, any other reads 0. Every other pair of shapes takes the library's own path.
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_distance.h>

bool b2TestOverlap(const b2Shape* shapeA, int32 indexA, const b2Shape* shapeB, int32 indexB,
                   const b2Transform& xfA, const b2Transform& xfB) {
    if (shapeA->m_type == b2Shape::e_circle && shapeB->m_type == b2Shape::e_circle) {
        const auto* a = static_cast<const b2CircleShape*>(shapeA);
        const auto* b = static_cast<const b2CircleShape*>(shapeB);
        const float distance = b2Distance(b2Mul(xfA, a->m_p), b2Mul(xfB, b->m_p));
        const float radii = a->m_radius + b->m_radius;
        if (!(distance > radii && distance > b2_epsilon)) return true;  // the library reads 0
        return distance - radii < 10.0f * b2_epsilon;
    }

    b2DistanceInput input;
    input.proxyA.Set(shapeA, indexA);
    input.proxyB.Set(shapeB, indexB);
    input.transformA = xfA;
    input.transformB = xfB;
    input.useRadii = true;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    return output.distance < 10.0f * b2_epsilon;
}
