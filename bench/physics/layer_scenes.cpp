/*
 * Builds the two benchmark scenes out of engine nodes and components. The base constructor opens a
 * scene with one GPWorld in it, the derived constructors fill it through Body, and Tick ends in
 * Step, which makes the world's pre-call before its step. Plans arrive in native plane
 * coordinates, and their axes are swapped where they enter a component.
 */
#include "layer_scenes.h"

#include <box2d/box2d.h>

#include "core/logic_transform.h"
#include "engine/log.h"
#include "engine/node.h"

namespace bench_physics {

using NativeBox2D::BodyType;

LayerScene::LayerScene() {
    engine::Debug::SetStderrSink(false);
    m_scene = &engine::SceneManager::CreateScene("Bench");
    engine::SceneManager::SetActiveScene(*m_scene);
    world = engine::Node::CreateIn(*m_scene, "World")->AddComponent<GPWorld>();
}

LayerScene::~LayerScene() {
    engine::SceneManager::UnloadScene(*m_scene);
}

GPBody* LayerScene::Body(BodyType type, Vec at, GPColliderType shape, Vec size, float friction,
                         const Filter& filter) {
    engine::Node* n = engine::Node::CreateIn(*m_scene, "Body");
    // Native (x, y) is game (z, x), so a centre of {3, 5} becomes position (5, 0, 3); the size
    // below is swapped the same way.
    n->AddComponent<LogicTransform>()->set_position({at.y, 0.0f, at.x});
    GPBody* b = n->AddComponent<GPBody>();
    b->bodyType = type;
    GPCollider* c = n->AddComponent<GPCollider>();
    c->colliderType = shape;
    c->size = {size.y, size.x};
    // Circles pass their diameter as size: a bullet of radius 0.15 sends 0.3 and gets 0.15 back.
    c->radius = size.x * 0.5f;
    c->m_density = 1.0f;
    c->m_friction = friction;
    c->m_categoryBits = filter.category;
    c->m_maskBits = filter.mask;
    c->m_solveMaskBits = filter.solveMask;
    // Started by hand after the fields are set, because LayerPyramid uses bodyPtr as soon as this
    // returns.
    b->LogicAwake();
    b->LogicStart();
    return b;
}

void LayerScene::Step() {
    world->Precall();
    world->Step(kTick);
}

LayerPyramid::LayerPyramid() {
    // The layer's plane has no gravity (gravity acts on the height axis); to stack a pyramid the
    // benchmark gives the native bodies the plane gravity through their handles (a body handle of
    // the plug-in is its Box2D body).
    ::SetGravity(world->worldPtr, NativeVec2{0.0f, -10.0f});
    Body(BodyType::STATIC_BODY, {0.0f, -0.5f}, GPColliderType::Box, {200.0f, 1.0f}, kPyramidFriction,
         Filter{});
    for (const Vec& p : PyramidCentres()) {
        GPBody* b =
            Body(BodyType::DYNAMIC_BODY, p, GPColliderType::Box, {1.0f, 1.0f}, kPyramidFriction, Filter{});
        reinterpret_cast<b2Body*>(b->bodyPtr)->SetGravityScale(1.0f);
    }
}

LayerGameScale::LayerGameScale() : m_layout(MakeGameScaleLayout()) {
    // Plans hold half extents and Body takes full ones: a border half of {33, 0.5} becomes {66,
    // 1}.
    for (const WallPlan& w : m_layout.walls)
        Body(BodyType::STATIC_BODY, w.centre, GPColliderType::Box, {2.0f * w.half.x, 2.0f * w.half.y}, 0.0f,
             w.filter);
    for (const MoverPlan& m : m_layout.movers)
        m_movers.push_back(Body(BodyType::DYNAMIC_BODY, m.start, GPColliderType::Circle,
                                {2.0f * m.radius, 2.0f * m.radius}, 0.0f, m.filter));
}

void LayerGameScale::Tick() {
    // m_movers was filled in layout order, so i means the same mover in both lists; v is set only
    // when SteerAt returns true.
    for (size_t i = 0; i < m_movers.size(); ++i) {
        Vec v;
        if (SteerAt(m_layout.movers[i], i, m_tick, &v)) m_movers[i]->SetPlainLinearVelocity({v.y, v.x});
    }
    Step();
    ++m_tick;
}

}  // namespace bench_physics
