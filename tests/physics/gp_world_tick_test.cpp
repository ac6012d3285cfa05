// The world driven by the logic tick: bodies woken into the tick, stepped through the manager's
// physics events, and interpolated between the last two logic states.
#include <gtest/gtest.h>

#include "core/logic_manager.h"
#include "core/logic_time.h"
#include "physics_fixture.h"

namespace {

using NativeBox2D::BodyType;
using physics_test::kTick;
using physics_test::PhysicsScene;

class TickedWorld : public PhysicsScene {
protected:
    void SetUp() override {
        PhysicsScene::SetUp();
        manager = engine::Node::CreateIn(*scene, "LogicManager")->AddComponent<LogicManager>();
        manager->logicTimeStep = kTick;
        LogicManager::InitLogic(1);
    }
    void TearDown() override {
        engine::Object::DestroyImmediate(&manager->node());
        PhysicsScene::TearDown();
    }
    GPBody* Mover() {
        GPBody* body = MakeBody("mover", BodyType::DYNAMIC_BODY, {0, 0, 0});
        AddCollider(body, {});
        body->m_plainLinearVelocity = {3.0f, 0.0f};
        body->m_linearDamping = 0.0f;
        LogicBehaviour::LogicWakeup(body);
        return body;
    }
    LogicManager* manager = nullptr;
};

TEST_F(TickedWorld, BodyStartsInTheTickAndItsPoseFollows) {
    GPBody* body = Mover();
    EXPECT_EQ(body->bodyPtr, nullptr);  // awake now, started by the next tick
    LogicManager::TickLogic();
    ASSERT_NE(body->bodyPtr, nullptr);
    EXPECT_NEAR(body->logicPose().position().x, 3.0f * kTick, 1e-5f);
    LogicManager::TickLogic();
    EXPECT_NEAR(body->logicPose().position().x, 6.0f * kTick, 1e-5f);
}

TEST_F(TickedWorld, RenderInterpolationSpansTheLastTwoLogicStates) {
    GPBody* body = Mover();
    LogicManager::TickLogic();
    manager->SetCompensiteUpdateTime(0.0f);
    LogicManager::OnSyncUpdate.Raise();
    EXPECT_EQ(GPWorld::interpoScale(), 0.0f);  // before the second step both times are equal

    LogicManager::TickLogic();
    const float previous = 3.0f * kTick, latest = 6.0f * kTick;
    struct Case {
        float compensite;  // the streams pass the non-positive remainder of the frame time
        float scale;
    };
    const Case cases[] = {{-kTick, 0.0f}, {-0.5f * kTick, 0.5f}, {0.0f, 1.0f}, {0.5f * kTick, 1.0f}};
    for (const Case& c : cases) {
        manager->SetCompensiteUpdateTime(c.compensite);
        LogicManager::OnSyncUpdate.Raise();
        EXPECT_NEAR(GPWorld::interpoScale(), c.scale, 1e-4f) << c.compensite;
        EXPECT_NEAR(body->transform().position().x, previous + (latest - previous) * c.scale, 1e-4f);
    }
}

TEST_F(TickedWorld, DestroyedWorldLeavesTheTick) {
    GPBody* body = Mover();
    LogicManager::TickLogic();
    LogicManager::TickLogic();
    manager->SetCompensiteUpdateTime(-0.5f * kTick);
    LogicManager::OnSyncUpdate.Raise();
    ASSERT_NEAR(GPWorld::interpoScale(), 0.5f, 1e-4f);
    world->Destroy();
    EXPECT_EQ(body->bodyPtr, nullptr);  // the native handles went with the world
    LogicManager::TickLogic();          // no step of a world that is gone
    manager->SetCompensiteUpdateTime(0.0f);
    LogicManager::OnSyncUpdate.Raise();
    EXPECT_NEAR(GPWorld::interpoScale(), 0.5f, 1e-4f) << "a destroyed world no longer updates its factor";
}

}  // namespace
