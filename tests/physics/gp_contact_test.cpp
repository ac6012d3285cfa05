/*
 * Checks what a contact listener gets to see: the manifold in game axes, and the record that reads
 * and changes the native contact during a callback. Native plane coordinates (x, y) correspond to
 * game (z, x), so the accessors swap the components and take the height from the caller. The last
 * test is separate and follows an error from the native library into the engine log.
 */
#include "physics/gp_contact.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics/native/native_box2d.h"
#include "physics_fixture.h"

namespace {

using NativeBox2D::BodyType;
using physics_test::PhysicsScene;

TEST(GPWorldManifold, AccessorsTurnNativeAxesIntoGameAxes) {
    GPWorldManifold m;
    m.rawNormal = {1.0f, 0.0f};
    m.rawPointA = {2.0f, 3.0f};
    m.rawPointB = {4.0f, 5.0f};
    EXPECT_EQ(m.GetNormal(), engine::Vector2(0.0f, 1.0f));  // along game +z
    EXPECT_EQ(m.GetPointA(7.0f), engine::Vector3(3.0f, 7.0f, 2.0f));
    EXPECT_EQ(m.GetPointB(7.0f), engine::Vector3(5.0f, 7.0f, 4.0f));
    struct Case {
        int32_t count;
        engine::Vector3 mid;
    };
    // With two points the middle is the average of A (3, 1, 2) and B (5, 1, 4), which is (4, 1,
    // 3). With one point or none, A alone is returned, and whatever B holds is ignored.
    const Case cases[] = {{2, {4.0f, 1.0f, 3.0f}}, {1, {3.0f, 1.0f, 2.0f}}, {0, {3.0f, 1.0f, 2.0f}}};
    for (const Case& c : cases) {
        m.pointCount = c.count;
        EXPECT_EQ(m.GetMidPoint(1.0f), c.mid) << c.count;
    }
}

class Contact : public PhysicsScene {};

TEST_F(Contact, RecordWrapsTheNativeContactInsideTheCallback) {
    GPBody* a = MakeBody("a", BodyType::DYNAMIC_BODY, {0, 0, 0});
    GPCollider* ca = AddCollider(a, {});
    Start(a);
    GPBody* b = MakeBody("b", BodyType::DYNAMIC_BODY, {0.9f, 0, 0});
    GPCollider* cb = AddCollider(b, {});
    Start(b);
    std::vector<std::string> seen;
    // The checks run inside the callback, while the step is still working on the native contact
    // that the record wraps.
    ca->onPreSolve.Add(Delegate<void(const GPContact&, GPCollider*, GPCollider*)>::From(
        this, [&](const GPContact& c, GPCollider* self, GPCollider* other) {
            EXPECT_TRUE(c.IsTouching());
            EXPECT_TRUE(c.IsEnabled());
            // Which collider is A is up to the native side, so either order is accepted.
            const int32_t ids[2] = {c.GetUserDataA(), c.GetUserDataB()};
            EXPECT_TRUE((ids[0] == self->id && ids[1] == other->id) ||
                        (ids[1] == self->id && ids[0] == other->id));
            c.SetRestitution(0.5f);
            EXPECT_FLOAT_EQ(c.GetRestitution(), 0.5f);
            // Goes back to the value that follows from the two colliders, which is 0 here.
            c.ResetRestitution();
            EXPECT_FLOAT_EQ(c.GetRestitution(), 0.0f);
            c.SetTangentSpeed(2.0f);
            EXPECT_FLOAT_EQ(c.GetTangentSpeed(), 2.0f);
            const GPWorldManifold m = c.GetWorldManifold();
            EXPECT_GE(m.pointCount, 1);
            // The circles meet on the game x axis between the two centres.
            const engine::Vector2 n = m.GetNormal();
            // The sign of the normal depends on which collider is A, so only its size along x is
            // checked.
            EXPECT_NEAR(std::abs(n.x), 1.0f, 1e-4f);
            seen.push_back("pre");
        }));
    (void)cb;
    Tick();
    // Without this the test would pass if the callback never ran, since its other checks are all
    // inside it.
    EXPECT_FALSE(seen.empty());
}

TEST(NativeDebugBridge, PluginErrorsReachTheEngineLog) {
    NativeBox2D::API::Init();
    std::vector<std::string> errors;
    const auto id = engine::Debug::AddListener([&](engine::LogType t, std::string_view m, std::string_view) {
        if (t == engine::LogType::Error) errors.emplace_back(m);
    });
    // The error is expected, so it is kept off stderr while it is raised; the listener still
    // receives it.
    engine::Debug::SetStderrSink(false);
    // A negative radius must be refused with a null shape and exactly one logged error.
    EXPECT_EQ(::CreateCircleShape(-1.0f, NativeVec2{0.0f, 0.0f}), nullptr);
    engine::Debug::SetStderrSink(true);
    engine::Debug::RemoveListener(id);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Circle needs a positive finite radius"), std::string::npos);
}

}  // namespace
