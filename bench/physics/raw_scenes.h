// The benchmark scenes on raw Box2D: what the game needs of Box2D and nothing more. Fixtures carry
// the same 32-bit filter as the layer's (Box2D 2.4 keeps 16-bit words), applied by a contact
// filter on the full words, and a pre-solve that applies the solve-mask rule, so both sides
// simulate the same contacts.
#pragma once

#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "scene_layout.h"

namespace bench_physics {

class RawScene : public b2ContactFilter, public b2ContactListener {
public:
    RawScene(const RawScene&) = delete;
    RawScene& operator=(const RawScene&) = delete;

    b2World world{b2Vec2(0.0f, 0.0f)};

    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

protected:
    RawScene();
    ~RawScene() override = default;
    /// A fixture with the layer's surface values and a 32-bit filter.
    b2Fixture* AddFixture(b2Body* body, const b2Shape& shape, float friction, const Filter& filter);

private:
    std::vector<std::unique_ptr<Filter>> m_filters;
};

/// 1,000 boxes on a ground box under plane gravity, with sleeping off: the layer's ground friction
/// writes the velocity of every moving grounded body each step, which keeps it awake.
class RawPyramid : public RawScene {
public:
    RawPyramid();
    void Tick();
};

/// The game-scale layout: units steered every tick, bullets now and then.
class RawGameScale : public RawScene {
public:
    RawGameScale();
    void Tick();

private:
    GameScaleLayout m_layout;
    std::vector<b2Body*> m_movers;
    int m_tick = 0;
};

}  // namespace bench_physics
