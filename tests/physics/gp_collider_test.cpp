/*
 * Checks how colliders turn their settings into native fixtures and how they report contacts.
 * Settings made before the body starts are stored and take effect when the start builds the
 * fixture. Having an id and having a fixture are separate things: a polygon with too many vertices
 * is registered but gets no fixture. The tests look at the result from outside, through ground
 * rays, contact events and logged errors.
 */
#include "physics/gp_collider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "physics/gp_query_shape.h"
#include "physics_fixture.h"

namespace {

using NativeBox2D::BodyType;
using physics_test::ColliderSpec;
using physics_test::PhysicsScene;

// Vertices run counter-clockwise from (radius, 0), and the first is not repeated at the end. A
// count of 0 gives an empty list.
std::vector<engine::Vector2> Ring(int count, float radius) {
    std::vector<engine::Vector2> v;
    for (int i = 0; i < count; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
        v.emplace_back(radius * std::cos(a), radius * std::sin(a));
    }
    return v;
}

class Collider : public PhysicsScene {
protected:
    // Collects the errors logged while f runs. The text is copied, because the listener gets a
    // view that need not outlive the call.
    std::vector<std::string> Errors(const std::function<void()>& f) {
        std::vector<std::string> errors;
        const auto id =
            engine::Debug::AddListener([&](engine::LogType t, std::string_view m, std::string_view) {
                if (t == engine::LogType::Error) errors.emplace_back(m);
            });
        f();
        engine::Debug::RemoveListener(id);
        return errors;
    }
    // What a ground ray from far away along game +x at z = zLine meets first, as a fraction.
    float FirstHitAlongX(float zLine) {
        // The ray is 20 long and starts at x = -10, so fraction 0.5 means x = 0. The loop takes
        // the smallest fraction without relying on the order of the hits; 2 lies above any real
        // fraction, and -1 stands for no hit.
        const auto& hits =
            GPRaycast::Raycast({-10.0f, 0.5f, zLine}, {10.0f, 0.5f, zLine}, -1, nullptr, false);
        float best = 2.0f;
        for (const GPRaycastHit& h : GPRaycast::raycastHits) best = std::min(best, h.fraction);
        return hits.empty() ? -1.0f : best;
    }
};

TEST_F(Collider, BoxSizeAndCentreMapToTheNativePlane) {
    GPBody* body = MakeBody("b", BodyType::STATIC_BODY, {0, 0, 0});
    ColliderSpec spec;
    spec.type = GPColliderType::Box;
    spec.size = {2.0f, 4.0f};
    GPCollider* c = AddCollider(body, spec);
    // Set before the start, so the fixture is built with the offset.
    c->center = {1.0f, 3.0f};
    Start(body);
    // The box spans game x 0..2 and z 1..5: a ray along +x at z = 3 enters at x = 0.
    EXPECT_NEAR(FirstHitAlongX(3.0f), 0.5f, 1e-3f);
    EXPECT_LT(FirstHitAlongX(5.5f), 0.0f);
    // This line would miss if the two sizes were swapped, as the box would then span z 2..4.
    EXPECT_GT(FirstHitAlongX(1.2f), 0.0f);
}

TEST_F(Collider, PolygonVertexLimit) {
    struct Case {
        int count;
        bool fixture;
    };
    // The counts lie on both sides of 8, Box2D's usual limit for one polygon, and on both sides of
    // the collider's own limit of 10.
    const Case cases[] = {{10, true}, {9, true}, {8, true}, {11, false}};
    for (const Case& k : cases) {
        GPBody* body = MakeBody("p" + std::to_string(k.count), BodyType::STATIC_BODY, {0, 0, 0});
        ColliderSpec spec;
        spec.type = GPColliderType::Polygon;
        spec.vertices = Ring(k.count, 1.0f);
        GPCollider* c = AddCollider(body, spec);
        const auto errors = Errors([&] { Start(body); });
        EXPECT_EQ(c->created(), k.fixture) << k.count;
        EXPECT_NE(c->id, -1) << k.count;  // registered either way
        if (!k.fixture) {
            ASSERT_FALSE(errors.empty());
            EXPECT_EQ(errors[0], "Polygon Vertices Count Exceeded p11");
            // Validation reports the same excess in its own words, with the count and the limit.
            const auto edit = Errors([&] { c->OnValidate(); });
            ASSERT_EQ(edit.size(), 1u);
            EXPECT_EQ(edit[0], "p11 polygon vertices 11 > Limit 10");
        }
        // Clears the spot for the next polygon, which starts at the same origin.
        body->OnLogicDestroy();
    }
}

TEST_F(Collider, TenVertexPolygonCollidesAsOneCollider) {
    GPBody* fan = MakeBody("fan", BodyType::STATIC_BODY, {0, 0, 0});
    ColliderSpec spec;
    spec.type = GPColliderType::Polygon;
    spec.vertices = Ring(10, 2.0f);
    GPCollider* poly = AddCollider(fan, spec);
    Start(fan);
    GPBody* ball = MakeBody("ball", BodyType::DYNAMIC_BODY, {0.0f, 0.0f, 1.8f});  // across both pieces
    AddCollider(ball, {});
    Start(ball);
    // The ball touches both pieces at once, but listeners must hear of one contact between two
    // colliders. Running three ticks would also reveal a repeated enter.
    int enters = 0;
    poly->onContactEnter.Add(Delegate<void(const GPContact&, GPCollider*, GPCollider*)>::From(
        this, [&](const GPContact&, GPCollider*, GPCollider*) { ++enters; }));
    Tick(3);
    EXPECT_EQ(enters, 1);
    // The polygon pushes the ball out.
    EXPECT_GT(ball->plainPosition().magnitude(), 1.8f);
}

TEST_F(Collider, FilterWritesWaitForTheFixture) {
    GPBody* body = MakeBody("b", BodyType::STATIC_BODY, {0, 0, 0});
    ColliderSpec spec;
    spec.category = 0x2;
    GPCollider* c = AddCollider(body, spec);
    // Replaces the category from the spec before a fixture exists; the rays below must then find
    // the collider under 0x4 and no longer under 0x2.
    c->SetCategoryBits(0x4);  // stored only
    EXPECT_FALSE(c->created());
    Start(body);
    EXPECT_TRUE(c->created());
    EXPECT_TRUE(GPRaycast::Raycast({-5, 0.5f, 0}, {5, 0.5f, 0}, 0x2, nullptr, false).empty());
    EXPECT_EQ(GPRaycast::Raycast({-5, 0.5f, 0}, {5, 0.5f, 0}, 0x4, nullptr, false).size(), 1u);
}

TEST_F(Collider, ActivatedLaterGetsRegisteredAndItsContacts) {
    GPBody* a = MakeBody("a", BodyType::DYNAMIC_BODY, {0, 0, 0});
    ColliderSpec off;
    off.active = false;
    GPCollider* late = AddCollider(a, off);
    Start(a);
    EXPECT_EQ(late->id, -1);
    GPBody* b = MakeBody("b", BodyType::DYNAMIC_BODY, {0.5f, 0, 0});
    AddCollider(b, {});
    Start(b);
    int enters = 0;
    late->onContactEnter.Add(Delegate<void(const GPContact&, GPCollider*, GPCollider*)>::From(
        this, [&](const GPContact&, GPCollider*, GPCollider*) { ++enters; }));
    Tick();
    EXPECT_EQ(enters, 0);
    // On a started body, activation creates the id and the fixture at once, but the enter event
    // comes with the next step. The circles already overlap, so no movement is needed to raise it.
    late->SetActive(true);
    EXPECT_NE(late->id, -1);
    EXPECT_TRUE(late->created());
    Tick();
    EXPECT_EQ(enters, 1);
}

TEST_F(Collider, WorldCentreTurnsWithTheBody) {
    GPBody* body = MakeBody("b", BodyType::DYNAMIC_BODY, {1.0f, 2.0f, 3.0f});
    GPCollider* c = AddCollider(body, {});
    c->center = {1.0f, 0.0f};
    c->m_heightCenter = 0.25f;
    Start(body);
    body->SetRotation(90.0f, false);
    // The offset (1, 0) turns into (0, 1) on the plane, so the body at x 1, z 3 gives x 1, z 4.
    // The height is 2 + 0.25 and is unaffected by the turn.
    const engine::Vector3 w = c->worldCenter();
    EXPECT_NEAR(w.y, 2.25f, 1e-5f);
    EXPECT_NEAR(w.x, 1.0f, 1e-5f);  // (1, 0) turned a quarter counter-clockwise in its own axes
    EXPECT_NEAR(w.z, 4.0f, 1e-5f);
    EXPECT_FLOAT_EQ(c->worldHeightCenter(), 2.25f);
    // The setter takes a world height and stores it relative to the body: 3 - 2 = 1.
    c->set_worldHeightCenter(3.0f);
    EXPECT_FLOAT_EQ(c->heightCenter(), 1.0f);
}

}  // namespace
