// Cost of the physics layer: a pyramid of 1,000 boxes stepped through GPWorld and the same scene
// stepped on raw Box2D in the same binary (compare the two times per step), and one step at game
// scale (20 units, 200 bullets, obstacles).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <vector>

#include "core/logic_transform.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "physics/gp_world.h"

namespace {

constexpr float kTick = 1.0f / 30.0f;
constexpr int kRows = 44;  // 990 boxes in the pyramid and 10 on top
constexpr float kHalf = 0.5f;

// Box centres of the scene in the native plane, ground first.
std::vector<b2Vec2> PyramidCentres() {
    std::vector<b2Vec2> c;
    for (int row = 0; row < kRows; ++row) {
        const int count = kRows - row;
        for (int i = 0; i < count; ++i)
            c.emplace_back((static_cast<float>(i) - 0.5f * static_cast<float>(count - 1)) * 1.05f,
                           kHalf + static_cast<float>(row) * 1.0f);
    }
    for (int i = 0; i < 10; ++i) c.emplace_back(-20.0f + 4.0f * static_cast<float>(i), 60.0f);
    return c;
}

// A box made the way the plug-in makes it (its four corners through the polygon hull), so both
// scenes hold exactly the same shapes.
b2PolygonShape Box(float hx, float hy, b2Vec2 centre) {
    const b2Vec2 corners[4] = {centre + b2Vec2(-hx, -hy), centre + b2Vec2(hx, -hy), centre + b2Vec2(hx, hy),
                               centre + b2Vec2(-hx, hy)};
    b2PolygonShape shape;
    shape.Set(corners, 4);
    return shape;
}

// Raw Box2D with the settings the layer uses: damping 0.25, friction 0.2, no sleeping (the layer's
// ground friction writes the velocity of every grounded body each step, which keeps it awake).
struct RawScene {
    b2World world{b2Vec2(0.0f, -10.0f)};
    RawScene() {
        b2BodyDef groundDef;
        b2Body* ground = world.CreateBody(&groundDef);
        const b2PolygonShape groundBox = Box(100.0f, 0.5f, b2Vec2(0.0f, -0.5f));
        ground->CreateFixture(&groundBox, 0.0f);
        const b2PolygonShape box = Box(kHalf, kHalf, b2Vec2(0.0f, 0.0f));
        for (const b2Vec2& p : PyramidCentres()) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = p;
            def.linearDamping = 0.25f;
            def.angularDamping = 0.25f;
            def.allowSleep = false;
            world.CreateBody(&def)->CreateFixture(&box, 1.0f);
        }
    }
    void Tick() { world.Step(kTick, 10, 50); }
};

void BM_PyramidRawBox2D(benchmark::State& state) {
    RawScene raw;
    for (int i = 0; i < 30; ++i) raw.Tick();
    for (auto _ : state) raw.Tick();
    state.counters["bodies"] = raw.world.GetBodyCount();
}
BENCHMARK(BM_PyramidRawBox2D)->Unit(benchmark::kMillisecond);

struct LayerScene {
    engine::Scene* scene = nullptr;
    GPWorld* world = nullptr;

    LayerScene() {
        engine::Debug::SetStderrSink(false);
        scene = &engine::SceneManager::CreateScene("Bench");
        engine::SceneManager::SetActiveScene(*scene);
        world = engine::Node::CreateIn(*scene, "World")->AddComponent<GPWorld>();
    }
    ~LayerScene() { engine::SceneManager::UnloadScene(*scene); }

    GPBody* Body(NativeBox2D::BodyType type, engine::Vector2 ground, GPColliderType shape,
                 engine::Vector2 size, int32_t category, int32_t mask) {
        engine::Node* n = engine::Node::CreateIn(*scene, "Body");
        n->AddComponent<LogicTransform>()->set_position({ground.x, 0.0f, ground.y});
        GPBody* b = n->AddComponent<GPBody>();
        b->bodyType = type;
        GPCollider* c = n->AddComponent<GPCollider>();
        c->colliderType = shape;
        c->size = size;
        c->radius = size.x * 0.5f;
        c->m_density = 1.0f;
        c->m_friction = 0.2f;  // Box2D's default, as in the raw scene
        c->m_categoryBits = category;
        c->m_maskBits = mask;
        b->LogicAwake();
        b->LogicStart();
        return b;
    }
    void Tick() {
        world->Precall();
        world->Step(kTick);
    }
};

void BuildLayerPyramid(LayerScene& s) {
    // The same plane scene: native (x, y) = game (z, x), so a native centre (x, y) is game (y, x).
    // The layer's plane has no gravity (gravity acts on the height axis); to stack a pyramid the
    // benchmark gives the native bodies the plane gravity through their handles (a body handle of
    // the plug-in is its Box2D body).
    ::SetGravity(s.world->worldPtr, NativeVec2{0.0f, -10.0f});
    s.Body(NativeBox2D::BodyType::STATIC_BODY, {-0.5f, 0.0f}, GPColliderType::Box, {1.0f, 200.0f}, 1, -1);
    for (const b2Vec2& p : PyramidCentres()) {
        GPBody* b =
            s.Body(NativeBox2D::BodyType::DYNAMIC_BODY, {p.y, p.x}, GPColliderType::Box, {1.0f, 1.0f}, 1, -1);
        reinterpret_cast<b2Body*>(b->bodyPtr)->SetGravityScale(1.0f);
    }
}

void BM_PyramidGPWorld(benchmark::State& state) {
    LayerScene s;
    BuildLayerPyramid(s);
    for (int i = 0; i < 30; ++i) s.Tick();
    for (auto _ : state) s.Tick();
    state.counters["bodies"] = s.world->bodyIndex.Count();
}
BENCHMARK(BM_PyramidGPWorld)->Unit(benchmark::kMillisecond);

// Both scenes stepped in turn inside one loop, so that a loaded machine slows both alike; the
// counter "ratio" is layer time over raw time.
void BM_PyramidLayerOverRaw(benchmark::State& state) {
    RawScene raw;
    LayerScene layer;
    BuildLayerPyramid(layer);
    for (int i = 0; i < 30; ++i) {
        raw.Tick();
        layer.Tick();
    }
    double rawSeconds = 0.0, layerSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        raw.Tick();
        const auto t1 = std::chrono::steady_clock::now();
        layer.Tick();
        const auto t2 = std::chrono::steady_clock::now();
        rawSeconds += std::chrono::duration<double>(t1 - t0).count();
        layerSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["raw_ms"] = 1e3 * rawSeconds / static_cast<double>(state.iterations());
    state.counters["layer_ms"] = 1e3 * layerSeconds / static_cast<double>(state.iterations());
    state.counters["ratio"] = layerSeconds / rawSeconds;
}
BENCHMARK(BM_PyramidLayerOverRaw)->Unit(benchmark::kMillisecond);

// 20 units and 200 bullets moving among 40 obstacles with the game's filter layout.
void BM_GameScaleStep(benchmark::State& state) {
    LayerScene s;
    uint32_t seed = 7;
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    for (int i = 0; i < 40; ++i)
        s.Body(NativeBox2D::BodyType::STATIC_BODY, {next(-30, 30), next(-30, 30)}, GPColliderType::Box,
               {next(1, 4), next(1, 4)}, 0x2, -1);
    std::vector<GPBody*> movers;
    for (int i = 0; i < 20; ++i)
        movers.push_back(s.Body(NativeBox2D::BodyType::DYNAMIC_BODY, {next(-25, 25), next(-25, 25)},
                                GPColliderType::Circle, {1.0f, 1.0f}, i % 2 ? 0x10000 : 0x1000000,
                                0x03010342));
    for (int i = 0; i < 200; ++i)
        movers.push_back(s.Body(NativeBox2D::BodyType::DYNAMIC_BODY, {next(-25, 25), next(-25, 25)},
                                GPColliderType::Circle, {0.3f, 0.3f}, i % 2 ? 0x20000 : 0x2000000,
                                0x01000102));
    for (GPBody* b : movers) b->SetPlainLinearVelocity({next(-8, 8), next(-8, 8)});
    for (int i = 0; i < 10; ++i) s.Tick();
    for (auto _ : state) s.Tick();
}
BENCHMARK(BM_GameScaleStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
