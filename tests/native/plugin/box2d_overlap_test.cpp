#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <random>

#include "native/plugin/support/library_copy.h"

namespace {

// The library's own overlap test, run by its second copy (the program's is the plug-in's).
bool LibraryAnswer(const b2Shape& a, const b2Shape& b, const b2Transform& xfA, const b2Transform& xfB) {
    using TestOverlap =
        bool (*)(const b2Shape*, int32, const b2Shape*, int32, const b2Transform&, const b2Transform&);
    static const TestOverlap library = plugin_test::LibraryCopy::Get().Find<TestOverlap>(
        "_Z13b2TestOverlapPK7b2ShapeiS1_iRK11b2TransformS4_");
    return library(&a, 0, &b, 0, xfA, xfB);
}

b2Transform Placed(float x, float y, float angle) {
    return b2Transform(b2Vec2(x, y), b2Rot(angle));
}

// Two circles are answered without GJK, and the answer is GJK's: over random placements, offset
// centres and rotations, and pairs set a few float steps either side of touching, where the order
// in which the radii are taken off decides.
TEST(Box2DOverlap, TwoCirclesGetTheLibrarysAnswer) {
    ASSERT_TRUE(plugin_test::LibraryCopy::Get().loaded()) << dlerror();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-30.0f, 30.0f), radius(0.05f, 4.0f), angle(-3.2f, 3.2f),
        offset(-1.0f, 1.0f);
    b2CircleShape a, b;
    int touching = 0, apart = 0;
    for (int i = 0; i < 200000; ++i) {
        a.m_radius = radius(random);
        b.m_radius = radius(random);
        a.m_p.Set(i % 3 == 0 ? offset(random) : 0.0f, i % 3 == 0 ? offset(random) : 0.0f);
        b.m_p.Set(i % 5 == 0 ? offset(random) : 0.0f, 0.0f);
        const b2Transform xfA = Placed(coordinate(random), coordinate(random), angle(random));
        b2Transform xfB;
        if (i % 2 == 0) {
            // Centres about rA + rB apart, nudged by a few float steps.
            const float heading = angle(random);
            float gap = a.m_radius + b.m_radius;
            for (int steps = static_cast<int>(random() % 64) - 32; steps != 0; steps += steps > 0 ? -1 : 1) {
                gap = std::nextafter(gap, steps > 0 ? 100.0f : 0.0f);
            }
            const b2Vec2 centreA = b2Mul(xfA, a.m_p);
            const b2Vec2 to(centreA.x + gap * std::cos(heading), centreA.y + gap * std::sin(heading));
            xfB = Placed(to.x - b.m_p.x, to.y - b.m_p.y, 0.0f);
        } else if (i % 7 == 1) {
            xfB = xfA;  // the same place: distance 0
            b.m_p = a.m_p;
        } else {
            xfB = Placed(coordinate(random) * 0.2f, coordinate(random) * 0.2f, angle(random));
        }
        const bool expected = LibraryAnswer(a, b, xfA, xfB);
        ASSERT_EQ(b2TestOverlap(&a, 0, &b, 0, xfA, xfB), expected) << "pair " << i;
        ++(expected ? touching : apart);
    }
    EXPECT_GT(touching, 20000);
    EXPECT_GT(apart, 20000);
}

// Every other pair of shapes takes the library's path.
TEST(Box2DOverlap, OtherShapesGetTheLibrarysAnswer) {
    ASSERT_TRUE(plugin_test::LibraryCopy::Get().loaded()) << dlerror();
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    b2PolygonShape box;
    box.SetAsBox(1.0f, 0.5f);
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(-2.0f, 0.0f), b2Vec2(2.0f, 0.0f));
    const b2Shape* shapes[] = {&circle, &box, &edge};
    int touching = 0;
    for (const b2Shape* a : shapes) {
        for (const b2Shape* b : shapes) {
            if (a == &circle && b == &circle) continue;
            for (int i = 0; i < 400; ++i) {
                const float t = static_cast<float>(i) * 0.01f;
                const b2Transform xfA = Placed(0.0f, 0.0f, 0.3f);
                const b2Transform xfB = Placed(-2.0f + t, 0.5f + t * 0.5f, t);
                const bool expected = LibraryAnswer(*a, *b, xfA, xfB);
                ASSERT_EQ(b2TestOverlap(a, 0, b, 0, xfA, xfB), expected);
                touching += expected ? 1 : 0;
            }
        }
    }
    EXPECT_GT(touching, 100);
}

}  // namespace
