#include <gtest/gtest.h>

#include <box2d/box2d.h>

namespace {

// The library's own step calls reach the plug-in's timer: a busy world's profile reads zero, where
// the library's timer would read the wall time its phases took.
TEST(Box2DTimer, TheLibrarysStepRunsThePluginsSilentTimer) {
    b2World world(b2Vec2(0.0f, -10.0f));
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    b2PolygonShape floor;
    floor.SetAsBox(50.0f, 1.0f);
    ground->CreateFixture(&floor, 0.0f);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    for (int i = 0; i < 200; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(static_cast<float>(i % 20) - 10.0f, 2.0f + static_cast<float>(i / 20));
        world.CreateBody(&def)->CreateFixture(&box, 1.0f);
    }
    float stepped = 0.0f;
    for (int i = 0; i < 60; ++i) {
        world.Step(1.0f / 30.0f, 8, 3);
        const b2Profile& p = world.GetProfile();
        stepped += p.step + p.collide + p.solve + p.solveInit + p.solveVelocity + p.solvePosition +
                   p.broadphase + p.solveTOI;
    }
    EXPECT_GT(world.GetContactCount(), 100) << "the pile collided";
    EXPECT_EQ(stepped, 0.0f);
}

}  // namespace
