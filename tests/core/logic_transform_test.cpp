/*
 * Checks how LogicTransform maps its ground-plane accessors onto a 3D pose: plain positions lie in
 * x and z, height is y, and heading turns about y. Each test gets a new component on its own node.
 */
#include "core/logic_transform.h"

#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/player_loop.h"

namespace {

class LogicTransformTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PlayerLoop::Reset();
        t = engine::Node::Create("pose")->AddComponent<LogicTransform>();
    }
    void TearDown() override { engine::PlayerLoop::Reset(); }
    LogicTransform* t = nullptr;
};

TEST_F(LogicTransformTest, PlainSettersTouchOnlyTheirComponents) {
    t->set_euler({10, 45, 5});
    // The heading setter replaces the whole rotation: the earlier 10 and 5 about x and z become 0.
    t->set_plainRotation(90);
    EXPECT_EQ(t->euler(), engine::Vector3(0, 90, 0));
    t->set_position({1, 2, 5});
    // The second plain component goes to z, so (3, 4) turns (1, 2, 5) into (3, 2, 4) and keeps the
    // height.
    t->set_plainPosition({3, 4});
    EXPECT_EQ(t->position(), engine::Vector3(3, 2, 4));
    EXPECT_EQ(t->plainPosition(), engine::Vector2(3, 4));
    t->SetHeight(7);
    EXPECT_EQ(t->position(), engine::Vector3(3, 7, 4));
    EXPECT_EQ(t->height(), 7.0f);
}

TEST_F(LogicTransformTest, ForwardFollowsTheHeading) {
    struct Case {
        float heading;
        engine::Vector3 forward;
    };
    // Sine and cosine of quarter turns leave float residue, hence the tolerance on x and z; y must
    // be exactly 0.
    for (Case c : {Case{0, {0, 0, 1}}, Case{90, {1, 0, 0}}, Case{180, {0, 0, -1}}, Case{-90, {-1, 0, 0}}}) {
        SCOPED_TRACE(c.heading);
        t->set_plainRotation(c.heading);
        const engine::Vector3 f = t->forward();
        EXPECT_NEAR(f.x, c.forward.x, 1e-6f);
        EXPECT_EQ(f.y, 0.0f);
        EXPECT_NEAR(f.z, c.forward.z, 1e-6f);
    }
}

}  // namespace
