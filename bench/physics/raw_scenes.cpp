/*
 * Builds the same two scenes straight on Box2D, as the baseline for the layer. AddFixture gives
 * each fixture a pointer to its own 32-bit Filter, and the two contact callbacks read it back
 * during world.Step to decide first whether a pair may touch and then whether it responds. Body
 * settings, shapes and step counts have to match the layer's, or the two sides no longer do the
 * same work.
 */
#include "raw_scenes.h"

namespace bench_physics {
namespace {

b2Vec2 B2(Vec v) {
    return b2Vec2(v.x, v.y);
}

// A box made the way the plug-in makes it (its four corners through the polygon hull), so both
// sides hold exactly the same shapes.
b2PolygonShape Box(Vec half, Vec centre) {
    const b2Vec2 c = B2(centre);
    const b2Vec2 corners[4] = {c + b2Vec2(-half.x, -half.y), c + b2Vec2(half.x, -half.y),
                               c + b2Vec2(half.x, half.y), c + b2Vec2(-half.x, half.y)};
    b2PolygonShape shape;
    shape.Set(corners, 4);
    return shape;
}

// Works only for fixtures made by AddFixture, which puts the Filter's address in the user data.
const Filter& FilterOf(b2Fixture* f) {
    return *reinterpret_cast<const Filter*>(f->GetUserData().pointer);
}

// The layer's body settings: damping 0.25 both ways; sleeping off (see RawPyramid).
b2Body* DynamicBody(b2World& world, Vec at) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = B2(at);
    def.linearDamping = kDamping;
    def.angularDamping = kDamping;
    def.allowSleep = false;
    return world.CreateBody(&def);
}

}  // namespace

RawScene::RawScene() {
    // The listener is left to RawGameScale: the pyramid's default Filter has solve mask 0, which
    // never disables a response.
    world.SetContactFilter(this);
}

// Both directions must pass. A team 1 actor (mask 0x03010342) meets a team 2 bullet (category
// 0x2000000), but not a bullet of its own team (0x20000).
bool RawScene::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    return FiltersPass(FilterOf(a), FilterOf(b));
}

// Box2D enables a contact again at each update, so the response has to be taken away every step. A
// team 1 actor's solve mask 0x02010240 covers the enemy bullet's 0x2000000, so that pair only
// touches; the wall's 0x2 is outside it and still blocks.
void RawScene::PreSolve(b2Contact* contact, const b2Manifold*) {
    const Filter& a = FilterOf(contact->GetFixtureA());
    const Filter& b = FilterOf(contact->GetFixtureB());
    if (SolveMaskDisables(a, b) || SolveMaskDisables(b, a)) contact->SetEnabled(false);
}

b2Fixture* RawScene::AddFixture(b2Body* body, const b2Shape& shape, float friction, const Filter& filter) {
    // Each Filter has its own allocation, so the address kept in the fixture stays valid when the
    // vector grows.
    m_filters.push_back(std::make_unique<Filter>(filter));
    b2FixtureDef def;
    def.shape = &shape;
    def.density = 1.0f;
    def.friction = friction;
    def.userData.pointer = reinterpret_cast<uintptr_t>(m_filters.back().get());
    // Box2D clones the shape, so callers may pass a local or a temporary.
    return body->CreateFixture(&def);
}

RawPyramid::RawPyramid() {
    world.SetGravity(b2Vec2(0.0f, -10.0f));
    b2BodyDef groundDef;
    // The body stays at the origin and the shape carries the offset: it spans y -1 to 0, and the
    // lowest boxes, centred at 0.5, rest on it.
    AddFixture(world.CreateBody(&groundDef), Box({100.0f, 0.5f}, {0.0f, -0.5f}), kPyramidFriction, Filter{});
    const b2PolygonShape box = Box({0.5f, 0.5f}, {0.0f, 0.0f});
    for (const Vec& p : PyramidCentres()) AddFixture(DynamicBody(world, p), box, kPyramidFriction, Filter{});
}

void RawPyramid::Tick() {
    world.Step(kTick, kVelocityIterations, kPositionIterations);
}

RawGameScale::RawGameScale() : m_layout(MakeGameScaleLayout()) {
    world.SetContactListener(this);  // the solve masks
    for (const WallPlan& w : m_layout.walls) {
        b2BodyDef def;
        def.position = B2(w.centre);
        AddFixture(world.CreateBody(&def), Box(w.half, {0.0f, 0.0f}), 0.0f, w.filter);
    }
    for (const MoverPlan& m : m_layout.movers) {
        b2CircleShape circle;
        circle.m_radius = m.radius;
        b2Body* body = DynamicBody(world, m.start);
        AddFixture(body, circle, 0.0f, m.filter);
        m_movers.push_back(body);
    }
}

void RawGameScale::Tick() {
    for (size_t i = 0; i < m_movers.size(); ++i) {
        Vec v;
        if (SteerAt(m_layout.movers[i], i, m_tick, &v)) m_movers[i]->SetLinearVelocity(B2(v));
    }
    world.Step(kTick, kVelocityIterations, kPositionIterations);
    ++m_tick;
}

}  // namespace bench_physics
