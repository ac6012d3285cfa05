// A scene with a physics world, and helpers that make bodies and colliders and step the world the
// way the logic tick does (pre-call, then step).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/logic_transform.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "physics/gp_world.h"

namespace physics_test {

// Seconds per step: 30 ticks advance the world by one second.
inline constexpr float kTick = 1.0f / 30.0f;

// The defaults describe an active, solid circle. The mask of -1 has all 32 bits set, so it leaves
// out no category.
struct ColliderSpec {
    GPColliderType type = GPColliderType::Circle;
    float radius = 0.5f;
    engine::Vector2 size{1.0f, 1.0f};
    std::vector<engine::Vector2> vertices;
    int32_t category = 1;
    int32_t mask = -1;
    bool sensor = false;
    float height = 1.0f;
    float heightCenter = 0.5f;
    bool active = true;
};

class PhysicsScene : public ::testing::Test {
protected:
    // A derived fixture that overrides this must call it first, as scene and world are null until
    // it has run.
    void SetUp() override {
        engine::Debug::SetStderrSink(false);
        scene = &engine::SceneManager::CreateScene("PhysicsTest");
        engine::SceneManager::SetActiveScene(*scene);
        engine::Node* node = engine::Node::CreateIn(*scene, "World");
        world = node->AddComponent<GPWorld>();
    }
    void TearDown() override {
        // Unloaded while the stderr sink is still off, so messages logged during teardown stay
        // quiet. The sink is global state and must be on again for tests outside this fixture.
        engine::SceneManager::UnloadScene(*scene);
        engine::Debug::SetStderrSink(true);
    }

    /// A body on a new node; not started yet.
    GPBody* MakeBody(const std::string& name, NativeBox2D::BodyType type, engine::Vector3 position,
                     engine::Node* parent = nullptr) {
        // With a parent the node joins the parent's tree, and only without one is it made directly
        // in the fixture's scene.
        engine::Node* node =
            parent != nullptr ? engine::Node::Create(name, parent) : engine::Node::CreateIn(*scene, name);
        LogicTransform* pose = node->AddComponent<LogicTransform>();
        pose->set_position(position);
        GPBody* body = node->AddComponent<GPBody>();
        body->bodyType = type;
        return body;
    }

    GPCollider* AddCollider(GPBody* body, const ColliderSpec& spec) {
        GPCollider* c = body->node().AddComponent<GPCollider>();
        // The fields are written after AddComponent returns, so code that runs while the component
        // is being added sees the class defaults, not the spec.
        c->colliderType = spec.type;
        c->radius = spec.radius;
        c->size = spec.size;
        c->vertices = spec.vertices;
        c->m_categoryBits = spec.category;
        c->m_maskBits = spec.mask;
        c->m_sensor = spec.sensor;
        c->m_height = spec.height;
        c->m_heightCenter = spec.heightCenter;
        c->m_active = spec.active;
        return c;
    }

    /// Logic awake and start, as the tick runs them.
    static void Start(GPBody* body) {
        body->LogicAwake();
        body->LogicStart();
    }

    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            // Runs before each step, not once per call, so Tick(3) equals three calls of Tick(). A
            // count of zero or less does nothing.
            world->Precall();
            world->Step(kTick);
        }
    }

    // Both are borrowed: unloading the scene in TearDown ends their use.
    engine::Scene* scene = nullptr;
    GPWorld* world = nullptr;
};

}  // namespace physics_test
