/*
 * Checks how a physics body keeps its heading, position, velocity and registration through its
 * life. A body starts as stored values only; starting it creates the native body from them, and
 * destroying it takes the native body and the ids away again. Several tests therefore compare the
 * same call before and after the start. The later tests cover UpdatePosition, which blends from
 * the stamped pose to the current one and writes the result to the node. Passing true to the pose
 * setters moves the stamp along with the pose, while false leaves a distance to blend over.
 */
#include "physics/gp_body.h"
#include "engine/exception.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>

#include "physics/ground_height.h"
#include "physics_fixture.h"

namespace {

using NativeBox2D::BodyType;
using physics_test::ColliderSpec;
using physics_test::PhysicsScene;

// The range is open at -180 and closed at 180, so -180 comes back as 180 and a heading has one
// representation. HeadingDelta is the first heading minus the second, folded the same way: -170 -
// 170 = -340, which folds to 20.
TEST(GPBodyHeading, FoldsIntoHalfOpenRange) {
    struct Case {
        float in, out;
    };
    const Case cases[] = {{370.0f, 10.0f},  {-190.0f, 170.0f}, {-180.0f, 180.0f}, {180.0f, 180.0f},
                          {540.0f, 180.0f}, {-720.0f, 0.0f},   {45.5f, 45.5f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(GPBody::FoldHeading(c.in), c.out) << c.in;
    EXPECT_FLOAT_EQ(GPBody::HeadingDelta(-170.0f, 170.0f), 20.0f);
    EXPECT_FLOAT_EQ(GPBody::HeadingDelta(170.0f, -170.0f), -20.0f);
}

class Body : public PhysicsScene {};

TEST_F(Body, RotationFoldsOnlyThroughSetRotation) {
    GPBody* body = MakeBody("b", BodyType::DYNAMIC_BODY, {0, 0, 0});
    body->SetRotation(370.0f, false);
    EXPECT_FLOAT_EQ(body->rotation(), 10.0f);  // stored in the LogicTransform before the start
    Start(body);
    // On a started body the fold happens as well: -190 + 360 = 170. The tolerance leaves room for
    // the conversion to and from the native angle.
    body->SetRotation(-190.0f, false);
    EXPECT_NEAR(body->rotation(), 170.0f, 1e-4f);
    // SetTransform passes the heading through as it is, so a reader of rotation() can't assume a
    // value within the folded range.
    body->SetTransform({1.0f, 2.0f}, 370.0f, false);
    EXPECT_NEAR(body->rotation(), 370.0f, 1e-3f);
    EXPECT_NEAR(body->plainPosition().x, 1.0f, 1e-6f);
    EXPECT_NEAR(body->plainPosition().y, 2.0f, 1e-6f);
}

TEST_F(Body, PlacementBeforeStartBecomesTheNativeStart) {
    GPBody* body = MakeBody("b", BodyType::DYNAMIC_BODY, {0, 0, 0});
    AddCollider(body, {});
    // Only x and z belong to the physics plane; the height y has no place in the native position
    // checked below.
    body->SetPosition({3.0f, 0.0f, -2.0f}, false);
    body->SetPlainLinearVelocity({1.5f, 0.5f});
    Start(body);
    ASSERT_NE(body->bodyPtr, nullptr);
    // Native plane (x, y) = game (z, x).
    const NativeVec2 p = ::GetPosition(body->bodyPtr);
    EXPECT_FLOAT_EQ(p.x, -2.0f);
    EXPECT_FLOAT_EQ(p.y, 3.0f);
    // Velocity swaps its axes like position does: game (1.5, 0.5) becomes native (0.5, 1.5), and
    // the getter swaps it back.
    const NativeVec2 v = ::GetLinearVelocity(body->bodyPtr);
    EXPECT_FLOAT_EQ(v.x, 0.5f);
    EXPECT_FLOAT_EQ(v.y, 1.5f);
    EXPECT_EQ(body->plainLinearVelocity(), engine::Vector2(1.5f, 0.5f));
}

// There are two places for the value. Before the start the setter fills the stored field;
// afterwards it reaches the native body alone, so once that body is gone the getter falls back to
// the 30 stored earlier, not to 90.
TEST_F(Body, AngularVelocityWriteOnAStartedBodyKeepsTheStoredValue) {
    GPBody* body = MakeBody("b", BodyType::DYNAMIC_BODY, {0, 0, 0});
    body->set_angularVelocity(30.0f);
    Start(body);
    body->set_angularVelocity(90.0f);
    EXPECT_NEAR(body->angularVelocity(), 90.0f, 1e-3f);
    body->OnLogicDestroy();
    EXPECT_FLOAT_EQ(body->angularVelocity(), 30.0f);
}

TEST_F(Body, AirborneHasNoTolerance) {
    GPBody* body = MakeBody("b", BodyType::DYNAMIC_BODY, {0, 0, 0});
    EXPECT_FALSE(body->airborne());
    // A height just above the ground already counts as airborne; the comparison has no margin that
    // would absorb a small error.
    body->SetHeight(0.0001f, false);
    EXPECT_TRUE(body->airborne());
}

TEST_F(Body, FrictionStopsExactlyOrSlowsAlongTheVelocity) {
    GPBody* body = MakeBody("b", BodyType::DYNAMIC_BODY, {0, 0, 0});
    body->groundFriction = 10.0f;
    body->SetPlainLinearVelocity({0.3f, 0.4f});
    body->Friction(0.1f);  // 1 >= |v| = 0.5
    EXPECT_EQ(body->plainLinearVelocity(), engine::Vector2(0.0f, 0.0f));
    EXPECT_FALSE(body->tempDisableFriction);
    // Speed 5 loses 10 * 0.1 = 1, so the velocity shrinks to 4/5 of itself: (3, 4) becomes (2.4,
    // 3.2) and keeps its direction.
    body->SetPlainLinearVelocity({3.0f, 4.0f});
    body->Friction(0.1f);
    EXPECT_NEAR(body->plainLinearVelocity().x, 2.4f, 1e-5f);
    EXPECT_NEAR(body->plainLinearVelocity().y, 3.2f, 1e-5f);
}

TEST_F(Body, ABodyFreedAfterItsWorldWentLeavesNoEntryBehind) {
    GPBody* body = MakeBody("b", BodyType::DYNAMIC_BODY, {0, 1, 0});
    AddCollider(body, {});
    Start(body);
    world->Destroy();  // the body keeps its id; its native handle is gone
    EXPECT_EQ(body->bodyPtr, nullptr);
    // Freeing the node must still take the body and its collider out of the world's indexes,
    // although no native body is left to destroy. An entry left behind would point to freed
    // memory.
    engine::Object::DestroyImmediate(&body->node());
    EXPECT_EQ(world->bodyIndex.Count(), 0);
    EXPECT_EQ(world->colliderIndex.Count(), 0);
    world->Create();
    Tick();  // no pass may meet the freed body
}

TEST_F(Body, ZeroFrictionGivesBackWhatTheFullRuleGives) {
    // With groundFriction 0 the rule v - v / |v| * 0 returns v, except that a -0 component comes
    // back as +0 and a velocity whose squared length underflows is stopped: the bits must match.
    struct Case {
        engine::Vector2 velocity;
        engine::Vector2 expected;
    };
    // Squaring 1e-30 gives 1e-60, below the smallest float, so the length is 0 and the body counts
    // as stopped. Squaring 1e30 overflows to infinity, and v / infinity * 0 is 0, so that velocity
    // survives. In the last case 1e-20 is kept because the other component makes the length 2.5.
    const Case cases[] = {
        {{3.0f, 4.0f}, {3.0f, 4.0f}},     {{-0.0f, 5.0f}, {0.0f, 5.0f}},
        {{5.0f, -0.0f}, {5.0f, 0.0f}},    {{-0.0f, -0.0f}, {0.0f, 0.0f}},
        {{1e-30f, 1e-30f}, {0.0f, 0.0f}}, {{1e30f, -1e30f}, {1e30f, -1e30f}},
        {{0.0f, 0.0f}, {0.0f, 0.0f}},     {{-2.5f, 1e-20f}, {-2.5f, 1e-20f}},
    };
    GPBody* body = MakeBody("b", BodyType::DYNAMIC_BODY, {0, 0, 0});
    // The first round works on the stored velocity, the second on that of the native body; both
    // must give the same bits.
    for (bool started : {false, true}) {
        if (started) Start(body);
        for (const Case& c : cases) {
            body->SetPlainLinearVelocity(c.velocity);
            body->Friction(0.1f);
            const engine::Vector2 v = body->plainLinearVelocity();
            // Comparing with == can't tell -0 from +0, so the sign bit is checked separately.
            EXPECT_EQ(std::signbit(v.x), std::signbit(c.expected.x))
                << c.velocity.x << " started " << started;
            EXPECT_EQ(std::signbit(v.y), std::signbit(c.expected.y))
                << c.velocity.y << " started " << started;
            EXPECT_EQ(v.x, c.expected.x) << c.velocity.x;
            EXPECT_EQ(v.y, c.expected.y) << c.velocity.y;
            EXPECT_FALSE(body->tempDisableFriction);
        }
    }
}

TEST_F(Body, DestroyRaisesEveryCollidersDestroyFirst) {
    GPBody* body = MakeBody("b", BodyType::DYNAMIC_BODY, {0, 0, 0});
    GPCollider* on = AddCollider(body, {});
    ColliderSpec off;
    off.active = false;
    GPCollider* inactive = AddCollider(body, off);
    Start(body);
    EXPECT_NE(on->id, -1);
    EXPECT_EQ(inactive->id, -1);  // inactive colliders get neither id nor fixture
    // Holds the id each collider had while its event ran, since the ids are cleared by the time
    // the checks below read them.
    std::vector<std::pair<GPCollider*, int32_t>> seen;
    // Both colliders get a listener, because the event must also reach the inactive one, which has
    // nothing native to release.
    for (GPCollider* c : {on, inactive})
        c->onDestroy.Add(Delegate<void(GPCollider*)>::From(
            c, [&](GPCollider* self) { seen.emplace_back(self, self->id); }));
    body->OnLogicDestroy();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, on);
    EXPECT_NE(seen[0].second, -1);  // still registered while its destroy event runs
    EXPECT_EQ(seen[1].first, inactive);
    EXPECT_EQ(on->id, -1);
    EXPECT_FALSE(on->created());
    EXPECT_EQ(body->id, -1);
    EXPECT_EQ(body->bodyPtr, nullptr);
    // Started again (pooling), it gets new ids.
    Start(body);
    // Ids are not handed out again: a restarted collider gets a higher one, so an old id can't be
    // mistaken for it.
    EXPECT_GT(on->id, seen[0].second);
}

TEST_F(Body, LogicHooksNeedAWorld) {
    GPBody* body = MakeBody("b", BodyType::DYNAMIC_BODY, {0, 0, 0});
    // With the world gone both hooks must throw rather than carry on, and no native body may be
    // left half made.
    engine::Object::DestroyImmediate(&world->node());
    EXPECT_THROW(body->LogicAwake(), engine::Exception);
    EXPECT_THROW(body->LogicStart(), engine::Exception);
    EXPECT_EQ(body->bodyPtr, nullptr);
}

TEST_F(Body, InterpolationFollowsTheShortWayRound) {
    GPBody* body = MakeBody("b", BodyType::DYNAMIC_BODY, {0, 0, 0});
    Start(body);
    // Sets the starting heading of the blend; the two calls after it pass false and so change the
    // target only.
    body->SetRotation(170.0f, true);
    body->SetPosition({2.0f, 1.0f, 0.0f}, false);
    body->SetRotation(-170.0f, false);
    // Halfway from 170 to -170 is 170 + 20 * 0.5 = 180. Blending the plain numbers would give 0
    // and turn the body the long way round.
    body->UpdatePosition(0.5f);
    const engine::Vector3 p = body->transform().position();
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.5f, 1e-5f);
    const engine::Vector3 e = body->transform().eulerAngles();
    // The engine may report the angle as -180 or 180; adding 360 and taking the remainder maps
    // both to 180.
    EXPECT_NEAR(std::fmod(e.y + 360.0f, 360.0f), 180.0f, 1e-2f);
}

TEST_F(Body, InterpolatedRotationIsTheEulerOfTheInterpolatedHeadingEveryTime) {
    // UpdatePosition keeps the quaternion of its last heading; every step must still give the
    // bits that converting afresh gives, whichever of its inputs changed or stayed.
    GPBody* body = MakeBody("b", BodyType::DYNAMIC_BODY, {0, 0, 0});
    Start(body);
    // Compares the raw bits, so that a difference in the last place or in the sign of a zero shows
    // up.
    const auto bitsOf = [](engine::Quaternion q) {
        return std::array<std::uint32_t, 4>{
            std::bit_cast<std::uint32_t>(q.x), std::bit_cast<std::uint32_t>(q.y),
            std::bit_cast<std::uint32_t>(q.z), std::bit_cast<std::uint32_t>(q.w)};
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        float t;
    };
    // The steps run in order on one body, each building on the pose left by the one before. At the
    // third, the change from 30 to -170 is -200, which folds to 160, so the heading at fraction 1
    // is 190; at fraction 0.25 it is 30 + 40 = 70.
    const Step steps[] = {
        {"first", [&] { body->SetRotation(30.0f, true); }, 1.0f},
        {"nothing changed", [] {}, 1.0f},
        {"the heading turned", [&] { body->SetRotation(-170.0f, false); }, 1.0f},
        {"the fraction changed", [] {}, 0.25f},
        {"the heading by one step", [&] { body->SetRotation(std::nextafter(body->rotation(), 0.0f), false); },
         0.25f},
        {"the stamp moved", [&] { body->InterpoStamp(); }, 0.25f},
        {"the transform was turned from outside",
         [&] { body->transform().set_rotation(engine::Quaternion::Euler(0.0f, 90.0f, 0.0f)); }, 0.25f},
        {"a negative zero fraction", [] {}, -0.0f},
        {"back to an earlier heading", [&] { body->SetRotation(30.0f, false); }, 1.0f},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Must stay the same expression, in the same order, as the one in UpdatePosition: another
        // grouping may round differently and break the comparison of bits.
        const float h =
            body->m_lastRotation + GPBody::HeadingDelta(body->rotation(), body->m_lastRotation) * step.t;
        body->UpdatePosition(step.t);
        EXPECT_EQ(bitsOf(body->transform().rotation()), bitsOf(engine::Quaternion::Euler(0.0f, h, 0.0f)));
    }
}

TEST_F(Body, SyncWritesTheNodeOnlyWhenThePoseOrTheNodeChainChanged) {
    // An unchanged pose over an untouched chain is not written again (it would only take a new
    // stamp); any write to the node or an ancestor in between makes the next sync put it back.
    engine::Node* holder = engine::Node::CreateIn(*scene, "holder");
    // The body hangs below a holder, so that the steps can also disturb an ancestor and not just
    // the node itself.
    GPBody* body = MakeBody("b", BodyType::DYNAMIC_BODY, {0, 0, 0}, holder);
    Start(body);
    engine::Transform& node = body->transform();
    struct Step {
        const char* what;
        std::function<void()> change;
        bool writes;
        engine::Vector3 at;
    };
    const Step steps[] = {
        {"first",
         [&] {
             body->SetPosition({1.0f, 0.0f, 2.0f}, true);
         },
         true,
         {1.0f, 0.0f, 2.0f}},
        {"nothing changed", [] {}, false, {1.0f, 0.0f, 2.0f}},
        {"the node moved from outside",
         [&] {
             node.set_position({5.0f, 5.0f, 5.0f});
         },
         true,
         {1.0f, 0.0f, 2.0f}},
        {"nothing changed again", [] {}, false, {1.0f, 0.0f, 2.0f}},
        {"the holder moved",
         [&] {
             // Moving the holder carries the child's world position along, so the sync has to
             // write although neither the body nor the node itself was touched.
             holder->transform().set_position({-3.0f, 0.0f, 7.0f});
         },
         true,
         {1.0f, 0.0f, 2.0f}},
        {"the node turned from outside",
         [&] { node.set_rotation(engine::Quaternion::Euler(0.0f, 90.0f, 0.0f)); },
         true,
         {1.0f, 0.0f, 2.0f}},
        {"the body moved",
         [&] {
             body->SetPosition({4.0f, 0.0f, -1.0f}, true);
         },
         true,
         {4.0f, 0.0f, -1.0f}},
        {"the body turned", [&] { body->SetRotation(45.0f, true); }, true, {4.0f, 0.0f, -1.0f}},
        {"still", [] {}, false, {4.0f, 0.0f, -1.0f}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Read after the change, so that a write made by the step itself is not taken for one made
        // by the sync.
        const std::uint64_t before = node.poseStamp();
        // A fraction of 1 puts the node on the current pose, so the expected positions need no
        // blending.
        body->UpdatePosition(1.0f);
        EXPECT_EQ(node.poseStamp() != before, step.writes);
        const engine::Vector3 p = node.position();
        EXPECT_NEAR(p.x, step.at.x, 1e-5f);
        EXPECT_NEAR(p.y, step.at.y, 1e-5f);
        EXPECT_NEAR(p.z, step.at.z, 1e-5f);
        const engine::Vector3 e = node.eulerAngles();
        // Checks the heading too; without it, the step that turns the node from outside could pass
        // with the wrong rotation.
        EXPECT_NEAR(std::fmod(e.y + 360.0f, 360.0f), body->rotation(), 1e-3f);
    }
}

}  // namespace
