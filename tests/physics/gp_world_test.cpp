/*
 * Runs the world step by step and checks what bodies and colliders get to see of it. The first
 * group follows the height pass: gravity, landing, bounce, ground events and the order of bodies.
 * The second group records contact, sensor and solve events as they are routed to the colliders
 * and bodies of a pair, including handlers that throw, deactivate a collider or destroy the world
 * during the step. The remaining tests cover the body table, repeated creation and destruction,
 * and the height band test. Both fixtures add their listeners as they set up a body and collect
 * the events as strings, so that order and count can be compared.
 */
#include "physics/gp_world.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "physics_fixture.h"

namespace {

using NativeBox2D::BodyType;
using physics_test::ColliderSpec;
using physics_test::kTick;
using physics_test::PhysicsScene;

class WorldHeight : public PhysicsScene {
protected:
    // Starts a body without a collider, so only the height pass acts on its vertical motion. Both
    // listeners write the step number into the event, which lets a test pin down the exact tick.
    GPBody* Faller(float height, float restitution) {
        GPBody* body = MakeBody("Faller", BodyType::DYNAMIC_BODY, {0.0f, height, 0.0f});
        body->groundRestitution = restitution;
        Start(body);
        body->onHitGround.Add(
            Delegate<void()>::From(this, [this] { events.push_back("hit " + std::to_string(step)); }));
        // The lambda works on the captured this; this + 1 serves only as a target distinct from
        // the one above.
        body->onLeaveGround.Add(
            Delegate<void()>::From(this + 1, [this] { events.push_back("leave " + std::to_string(step)); }));
        return body;
    }
    // Takes an absolute step number, not a count, and does nothing when that step has already been
    // reached.
    void StepTo(int last) {
        while (step < last) {
            // Counted before the tick, so that an event raised inside it carries the number of the
            // running step.
            ++step;
            Tick();
        }
    }
    int step = 0;
    std::vector<std::string> events;
};

TEST_F(WorldHeight, GroundToleranceBoundary) {
    struct Case {
        // Gravity is applied to the speed first and the new speed then moves the body. One step
        // gives 10 / 30 = 0.333 downwards and a drop of 0.333 / 30 = 0.0111, just enough to bring
        // 0.011 to the ground.
        float start;
        bool hitGround;
    };
    // At ground + 0.01 a body stands; at + 0.011 it falls and lands within the same 1/30 s step.
    const Case cases[] = {{0.01f, false}, {0.011f, true}, {0.0f, false}};
    for (const Case& c : cases) {
        events.clear();
        step = 0;
        GPBody* body = Faller(c.start, 0.0f);
        StepTo(1);
        EXPECT_FLOAT_EQ(body->height(), 0.0f) << c.start;
        EXPECT_EQ(events.size(), c.hitGround ? 1u : 0u) << c.start;
        body->OnLogicDestroy();
    }
}

TEST_F(WorldHeight, DropFromFiveMetresWithHalfRestitution) {
    GPBody* body = Faller(5.0f, 0.5f);
    // After n steps the body has dropped n * (n + 1) / 180. That is 4.83 for n = 29 and 5.17 for n
    // = 30, so the landing falls in step 30, at a speed of 10.
    StepTo(29);
    EXPECT_TRUE(events.empty());
    EXPECT_GT(body->height(), 0.0f);
    StepTo(30);
    ASSERT_EQ(events, std::vector<std::string>{"hit 30"});
    EXPECT_FLOAT_EQ(body->height(), 0.0f);
    EXPECT_NEAR(body->verticalVelocity(), 5.0f, 1e-3f);
    StepTo(31);
    EXPECT_EQ(events.back(), "leave 31");

    // Each later landing returns half the speed: about 2.33, 1 and 0.33 upwards.
    std::vector<float> landings;
    // Added after the landing of step 30, so that one isn't in the list. The speed a handler reads
    // is already the one after the bounce, which is why the landings are positive.
    body->onHitGround.Add(
        Delegate<void()>::From(this + 2, [&] { landings.push_back(body->verticalVelocity()); }));
    StepTo(200);
    ASSERT_EQ(landings.size(), 3u);
    // Rising at 5, the body is back on the ground after 29 steps with 5 - 29 / 3 = -4.667, and
    // half of that is 2.333.
    EXPECT_NEAR(landings[0], 2.333f, 0.02f);
    EXPECT_NEAR(landings[1], 1.0f, 0.02f);
    EXPECT_NEAR(landings[2], 0.333f, 0.02f);
    EXPECT_EQ(std::count(events.begin(), events.end(), "leave " + std::to_string(step)), 0);
    // It settles on the ground with a small upward speed that never reaches 0.
    EXPECT_FLOAT_EQ(body->height(), 0.0f);
    // At rest each step takes 10 * kTick from the speed and the bounce returns half. The speed v
    // settles where v = 0.5 * (10 * kTick - v), which is about 0.111.
    EXPECT_NEAR(body->verticalVelocity(), 0.5f * 10.0f * kTick / 1.5f, 1e-3f);
}

TEST_F(WorldHeight, NoRestitutionStopsAndLetsFrictionWork) {
    GPBody* body = Faller(1.0f, 0.0f);
    body->groundFriction = 3.0f;
    body->SetPlainLinearVelocity({1.0f, 0.0f});
    while (events.empty() && step < 100) StepTo(step + 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(body->verticalVelocity(), 0.0f);
    // Read after the landing step, so that the next step is one the body spends on the ground from
    // its start.
    const float atLanding = body->plainLinearVelocity().magnitude();
    StepTo(step + 1);
    EXPECT_LT(body->plainLinearVelocity().magnitude(), atLanding - 0.05f);  // friction 3 * dt = 0.1 per step
}

TEST_F(WorldHeight, LandingDampsPlaneVelocityOnlyWhenFalling) {
    GPBody* body = Faller(0.2f, 0.0f);
    body->hitGroundDamp = 0.5f;
    body->m_linearDamping = 0.0f;
    // With linear damping off, the change in plane speed measured below comes from the landing
    // alone.
    body->SetLinearDamping(0.0f);
    body->SetPlainLinearVelocity({0.0f, 2.0f});
    while (events.empty() && step < 100) StepTo(step + 1);
    EXPECT_NEAR(body->plainLinearVelocity().y, 1.0f, 1e-4f);
    // A hop that stays within the tolerance is set back on the ground without any event, and it
    // is not damped while it still rises.
    events.clear();
    // Gravity leaves 0.5 - 0.333 = 0.167, which lifts the body by 0.0056 and so keeps it within
    // the tolerance of 0.01.
    body->set_verticalVelocity(0.5f);
    StepTo(step + 1);
    EXPECT_TRUE(events.empty());
    EXPECT_FLOAT_EQ(body->height(), 0.0f);
    EXPECT_NEAR(body->verticalVelocity(), 0.5f - 10.0f * kTick, 1e-5f);
    EXPECT_NEAR(body->plainLinearVelocity().y, 1.0f, 1e-4f);
    // Falling back within the tolerance is a landing for the damping, still without events.
    body->set_verticalVelocity(0.1f);
    // Here 0.1 - 0.333 = -0.233 points downwards, so the landing damp applies and halves the plane
    // speed from 1 to 0.5.
    StepTo(step + 1);
    EXPECT_TRUE(events.empty());
    EXPECT_NEAR(body->plainLinearVelocity().y, 0.5f, 1e-4f);
}

TEST_F(WorldHeight, GroundEventsFollowTheBodyTablesSlotOrder) {
    // a, a static body, b and c; b leaves and d takes its slot, so the pass meets a, d, c.
    auto make = [&](const std::string& name, BodyType type) {
        // All bodies begin at the same height and so land in the same step; the order of the
        // events is then the order of the pass.
        GPBody* body = MakeBody(name, type, {0.0f, 0.5f, 0.0f});
        Start(body);
        body->onHitGround.Add(Delegate<void()>::From(body, [this, name] { events.push_back(name); }));
        return body;
    };
    make("a", BodyType::DYNAMIC_BODY);
    GPBody* fixed = make("static", BodyType::STATIC_BODY);
    GPBody* b = make("b", BodyType::DYNAMIC_BODY);
    // A kinematic body falls and lands in the height pass just as a dynamic one does.
    make("c", BodyType::KINEMATIC_BODY);
    b->OnLogicDestroy();
    make("d", BodyType::DYNAMIC_BODY);
    // Moves only the node. Had the interpolation in OnSyncUpdate included static bodies, it would
    // have written the body's own position back over this one.
    fixed->transform().set_position({7.0f, 7.0f, 7.0f});
    StepTo(20);
    world->OnSyncUpdate();
    EXPECT_EQ(events, (std::vector<std::string>{"a", "d", "c"}));
    // Static bodies take no part in the height pass or the interpolation.
    EXPECT_FLOAT_EQ(fixed->height(), 0.5f);
    EXPECT_EQ(fixed->transform().position(), engine::Vector3(7.0f, 7.0f, 7.0f));
}

// A hit-ground handler of the first body in the pass destroys, at once, its body or the world.
struct GroundHandlerCase {
    const char* name;
    bool destroysWorld;
};

// Runs the same landing twice, once with a handler that destroys its body and once with one that
// destroys the world.
class GroundHandlerDestroys : public WorldHeight, public ::testing::WithParamInterface<GroundHandlerCase> {};

TEST_P(GroundHandlerDestroys, ThePassGoesOnOnlyWhileTheWorldLives) {
    GPBody* first = Faller(0.5f, 0.0f);
    Faller(0.5f, 0.0f);
    const bool destroysWorld = GetParam().destroysWorld;
    // Added after the listener from Faller, and the landing is counted in both cases. The
    // destruction happens while the pass is still walking the body table, so the pass has to cope
    // with a missing entry and with a missing world.
    first->onHitGround.Add(Delegate<void()>::From(first, [this, first, destroysWorld] {
        engine::Object::DestroyImmediate(destroysWorld ? &world->node() : &first->node());
    }));
    while (events.empty() && step < 30) StepTo(step + 1);
    // The later body lands in the same pass unless the world went.
    EXPECT_EQ(events.size(), destroysWorld ? 1u : 2u);
    if (destroysWorld) {
        EXPECT_EQ(GPWorld::live(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(AtOnce, GroundHandlerDestroys,
                         ::testing::Values(GroundHandlerCase{"ItsBody", false},
                                           GroundHandlerCase{"TheWorld", true}),
                         [](const ::testing::TestParamInfo<GroundHandlerCase>& info) {
                             // The name becomes part of the test's name, where googletest accepts
                             // only letters, digits and underscores.
                             return info.param.name;
                         });

// Records, in order, every event that reaches a collider or its body.
class WorldRouting : public PhysicsScene {
protected:
    // Builds a dynamic body with one collider and attaches all listeners before Start, so that no
    // event of the first step is missed.
    GPCollider* Tracked(const std::string& name, engine::Vector3 at, ColliderSpec spec = {}) {
        GPBody* body = MakeBody(name, BodyType::DYNAMIC_BODY, at);
        GPCollider* c = AddCollider(body, spec);
        auto tag = [](GPCollider* x) { return x->nameRef; };
        c->onContactEnter.Add(Delegate<void(const GPContact&, GPCollider*, GPCollider*)>::From(
            c, [this, tag](const GPContact& ct, GPCollider* self, GPCollider* other) {
                // Written before a possible throw, so the entry of a failing handler still appears
                // in the trace.
                trace.push_back("enter " + tag(self) + "<-" + tag(other) + " A=" + tag(ct.colliderA));
                if (throwFrom == self) {
                    if (throwNonStandard) throw 42;
                    throw std::runtime_error("handler failed");
                }
            }));
        body->onContactEnter.Add(Delegate<void(const GPContact&, GPCollider*, GPCollider*)>::From(
            body, [this, tag](const GPContact&, GPCollider* self, GPCollider*) {
                trace.push_back("body enter " + tag(self));
            }));
        c->onSensorEnter.Add(Delegate<void(GPCollider*, GPCollider*)>::From(
            c, [this, tag](GPCollider* self, GPCollider* other) {
                trace.push_back("sensor " + tag(self) + "<-" + tag(other));
            }));
        c->onContactExit.Add(Delegate<void(const GPContact&, GPCollider*, GPCollider*)>::From(
            c, [this, tag](const GPContact&, GPCollider* self, GPCollider*) {
                trace.push_back("exit " + tag(self));
            }));
        Start(body);
        return c;
    }
    std::vector<std::string> trace;
    // The collider whose enter handler throws. While it is null no handler throws, as self is
    // never null there.
    GPCollider* throwFrom = nullptr;
    // Makes that handler throw an int, which a catch for std::exception doesn't match.
    bool throwNonStandard = false;
};

TEST_F(WorldRouting, ContactGoesToColliderThenBodyASideFirst) {
    GPCollider* a = Tracked("a", {0.0f, 0.0f, 0.0f});
    GPCollider* b = Tracked("b", {0.5f, 0.0f, 0.0f});
    Tick();
    ASSERT_EQ(trace.size(), 4u);
    // Which collider becomes side A is up to the native world, so it is read from the trace.
    // "enter " takes 6 characters and the name after it is a single letter, so substr(6, 1) yields
    // the whole name.
    const std::string first = trace[0].substr(6, 1), second = first == "a" ? "b" : "a";
    EXPECT_EQ(trace[0], "enter " + first + "<-" + second + " A=" + first);
    EXPECT_EQ(trace[1], "body enter " + first);
    EXPECT_EQ(trace[2], "enter " + second + "<-" + first + " A=" + first);  // the same record on B's side
    EXPECT_EQ(trace[3], "body enter " + second);
    (void)a;
    (void)b;
}

TEST_F(WorldRouting, ExceptionSkipsTheRestOfThatSideOnly) {
    GPCollider* a = Tracked("a", {0.0f, 0.0f, 0.0f});
    Tracked("b", {0.5f, 0.0f, 0.0f});
    throwFrom = a;
    std::vector<std::string> logged;
    const auto id = engine::Debug::AddListener([&](engine::LogType t, std::string_view m, std::string_view) {
        if (t == engine::LogType::Exception) logged.emplace_back(m);
    });
    Tick();
    engine::Debug::RemoveListener(id);
    // The throw in the collider's handler costs a its body event, while b still receives its own.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "body enter a"), 0);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "body enter b"), 1);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("handler failed"), std::string::npos);
}

TEST_F(WorldRouting, ANonStandardExceptionIsContainedTheSameWay) {
    GPCollider* a = Tracked("a", {0.0f, 0.0f, 0.0f});
    Tracked("b", {0.5f, 0.0f, 0.0f});
    throwFrom = a;
    throwNonStandard = true;
    std::vector<std::string> logged;
    const auto id = engine::Debug::AddListener([&](engine::LogType t, std::string_view m, std::string_view) {
        if (t == engine::LogType::Error) logged.emplace_back(m);
    });
    Tick();
    engine::Debug::RemoveListener(id);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "body enter a"), 0);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "body enter b"), 1);
    // There is no message to take from such an exception, so a fixed text is logged, as an Error
    // and not as an Exception.
    EXPECT_EQ(logged, std::vector<std::string>{"Unknown exception in a contact handler"});
}

TEST_F(WorldRouting, SensorPairGivesSensorEventsOnly) {
    ColliderSpec sensor;
    sensor.sensor = true;
    Tracked("s", {0.0f, 0.0f, 0.0f}, sensor);
    Tracked("u", {0.5f, 0.0f, 0.0f});
    Tick();
    // One sensor in the pair is enough to turn it into a sensor pair for both sides. Two entries
    // in all means that neither collider got a contact event.
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_TRUE((trace[0] == "sensor s<-u" && trace[1] == "sensor u<-s") ||
                (trace[0] == "sensor u<-s" && trace[1] == "sensor s<-u"));
}

TEST_F(WorldRouting, CollidersCollideOnlyWhereBandsOverlap) {
    struct Case {
        float heightB;
        bool contact;
    };
    // Bands of height 1 centred 0.5 above each body: they touch at a height difference of 1.
    const Case cases[] = {{0.0f, true}, {1.0f, true}, {1.01f, false}};
    for (const Case& c : cases) {
        trace.clear();
        GPCollider* a = Tracked("a", {0.0f, 0.0f, 0.0f});
        GPCollider* b = Tracked("b", {0.5f, c.heightB, 0.0f});
        b->body->m_gravityScale = 0.0f;
        // Without this b would fall by 0.0111 in the step. The last case would then drop from 1.01
        // to just under 1, and the bands would overlap.
        b->body->set_gravityScale(0.0f);
        world->Step(kTick);
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "body enter a"), c.contact ? 1 : 0) << c.heightB;
        // Both bodies leave before the next case, so each round has only its own pair in the
        // world.
        a->body->OnLogicDestroy();
        b->body->OnLogicDestroy();
    }
}

TEST_F(WorldRouting, SolveMaskLetsThePairPassThrough) {
    ColliderSpec spec;
    spec.category = 0x10000;
    GPCollider* a = Tracked("a", {0.0f, 0.0f, 0.0f}, spec);
    GPCollider* b = Tracked("b", {3.0f, 0.0f, 0.0f}, spec);
    // The mask names the category that both colliders carry. The pair still begins a contact and
    // raises its events, but the contact isn't solved, so b keeps its speed.
    a->set_solveMaskBits(0x10000);
    b->body->SetLinearDamping(0.0f);
    b->body->SetPlainLinearVelocity({-6.0f, 0.0f});
    // Thirty ticks are one second, which takes b from x = 3 to about -3, well past a.
    Tick(30);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "body enter a"), 1);
    EXPECT_NEAR(b->body->plainLinearVelocity().x, -6.0f, 1e-3f);
    EXPECT_LT(b->body->plainPosition().x, -1.0f);
}

// Box2D is locked during a step and can't destroy a fixture then. Deactivating a collider in a
// handler therefore has to be remembered and carried out once the step is over.
TEST_F(WorldRouting, ColliderDeactivatedInsideTheStepLosesItsFixtureAfterIt) {
    GPCollider* a = Tracked("a", {0.0f, 0.0f, 0.0f});
    Tracked("b", {0.5f, 0.0f, 0.0f});
    a->onContactEnter.Add(Delegate<void(const GPContact&, GPCollider*, GPCollider*)>::From(
        this, [](const GPContact&, GPCollider* self, GPCollider*) {
            EXPECT_TRUE(GPWorld::stepping);
            self->SetActive(false);
        }));
    Tick();
    EXPECT_FALSE(GPWorld::stepping);
    EXPECT_FALSE(a->created());
    EXPECT_NE(a->id, -1);  // stays registered for a later activation
    a->SetActive(true);
    EXPECT_TRUE(a->created());
}

TEST_F(WorldRouting, AContactHandlerMayDestroyTheWorldInsideTheStep) {
    GPCollider* a = Tracked("a", {0.0f, 0.0f, 0.0f});
    Tracked("b", {0.5f, 0.0f, 0.0f});
    a->onContactEnter.Add(Delegate<void(const GPContact&, GPCollider*, GPCollider*)>::From(
        this, [this](const GPContact&, GPCollider*, GPCollider*) {
            engine::Object::DestroyImmediate(&world->node());
        }));
    Tick();
    // The component went with its node, so the pointer is cleared before anything can use it
    // again.
    world = nullptr;
    // The other side is still delivered; the native world is released once its step returns.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "body enter b"), 1);
    EXPECT_EQ(GPWorld::live(), nullptr);
    // The flag is static and outlives the world. Left set, it would make later worlds behave as if
    // a step were still running.
    EXPECT_FALSE(GPWorld::stepping);
}

TEST_F(WorldRouting, SolveAndPostSolveHandlersSeeOneRecordSideASideB) {
    ColliderSpec spec;
    spec.category = 0x10000;
    GPCollider* a = Tracked("a", {0.0f, 0.0f, 0.0f}, spec);
    GPCollider* b = Tracked("b", {0.9f, 0.0f, 0.0f}, spec);
    std::vector<std::string> seen;
    // Both sides get the same pair of handlers. The four entries show that pre-solve reaches both
    // sides before post-solve reaches either, and that colliderA is the same for both.
    for (GPCollider* c : {a, b}) {
        c->onPreSolve.Add(Delegate<void(const GPContact&, GPCollider*, GPCollider*)>::From(
            c, [&seen](const GPContact& ct, GPCollider* self, GPCollider* other) {
                seen.push_back("pre " + self->nameRef + "<-" + other->nameRef +
                               " A=" + ct.colliderA->nameRef);
            }));
        c->onPostSolve.Add(Delegate<void(const GPContact&, GPCollider*, GPCollider*)>::From(
            c, [&seen](const GPContact& ct, GPCollider* self, GPCollider* other) {
                seen.push_back("post " + self->nameRef + "<-" + other->nameRef +
                               " A=" + ct.colliderA->nameRef);
            }));
    }
    Tick();
    ASSERT_EQ(seen.size(), 4u);
    const std::string first = seen[0].substr(4, 1), second = first == "a" ? "b" : "a";
    EXPECT_EQ(seen, (std::vector<std::string>{"pre " + first + "<-" + second + " A=" + first,
                                              "pre " + second + "<-" + first + " A=" + first,
                                              "post " + first + "<-" + second + " A=" + first,
                                              "post " + second + "<-" + first + " A=" + first}));
}

TEST_F(WorldRouting, SideBsSolveMaskHoldsWhenSideAsPreSolveHandlerThrows) {
    ColliderSpec spec;
    spec.category = 0x10000;
    GPCollider* a = Tracked("a", {0.0f, 0.0f, 0.0f}, spec);
    GPCollider* b = Tracked("b", {3.0f, 0.0f, 0.0f}, spec);
    // Only b carries the mask. If the exception from a's handler ended the whole pre-solve, this
    // mask would go unread and b would be stopped by a.
    b->set_solveMaskBits(0x10000);
    a->onPreSolve.Add(Delegate<void(const GPContact&, GPCollider*, GPCollider*)>::From(
        a, [](const GPContact&, GPCollider*, GPCollider*) { throw std::runtime_error("pre-solve failed"); }));
    b->body->SetLinearDamping(0.0f);
    b->body->SetPlainLinearVelocity({-6.0f, 0.0f});
    int logged = 0;
    const auto id = engine::Debug::AddListener([&](engine::LogType t, std::string_view m, std::string_view) {
        if (t == engine::LogType::Exception && m.find("pre-solve failed") != std::string_view::npos) ++logged;
    });
    Tick(30);
    engine::Debug::RemoveListener(id);
    // Makes sure that the handler really ran and threw; without it the passage below would prove
    // less.
    EXPECT_GT(logged, 0);
    EXPECT_LT(b->body->plainPosition().x, -1.0f);  // passed through a
}

TEST_F(WorldRouting, AThrowingShouldCollideCallbackKeepsThePairApart) {
    Tracked("a", {0.0f, 0.0f, 0.0f});
    Tracked("b", {0.5f, 0.0f, 0.0f});
    // The callback is called from within the native step, so its exception has to be caught there.
    // The pair then counts as one that must not collide.
    world->onShouldCollideCallback = [](GPCollider*, GPCollider*) -> bool {
        throw std::runtime_error("should-collide failed");
    };
    std::vector<std::string> logged;
    const auto id = engine::Debug::AddListener([&](engine::LogType t, std::string_view m, std::string_view) {
        if (t == engine::LogType::Exception) logged.emplace_back(m);
    });
    Tick();
    engine::Debug::RemoveListener(id);
    EXPECT_TRUE(trace.empty());
    // The filter may be asked more than once for a pair, so only the presence of an entry is
    // required and not a count.
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged[0].find("should-collide failed"), std::string::npos);
}

TEST_F(PhysicsScene, BodyTableKeepsTheSlotOrderOfRemovals) {
    std::vector<GPBody*> bodies;
    for (int i = 0; i < 4; ++i) {
        bodies.push_back(MakeBody("b" + std::to_string(i), BodyType::DYNAMIC_BODY, {float(i) * 3.0f, 0, 0}));
        Start(bodies.back());
    }
    // The two removals leave holes between b0 and b3, which keep their slots. ForEach passes over
    // a slot that is still empty.
    bodies[1]->OnLogicDestroy();
    bodies[2]->OnLogicDestroy();
    GPBody* late = MakeBody("late", BodyType::DYNAMIC_BODY, {20, 0, 0});
    Start(late);
    EXPECT_EQ(late->id, 5);  // ids are never reused
    std::vector<std::string> order;
    world->bodyIndex.ForEach([&](GPBody* b) { order.push_back(b->node().name()); });
    // The new entry took the slot freed last.
    EXPECT_EQ(order, (std::vector<std::string>{"b0", "late", "b3"}));
}

TEST_F(PhysicsScene, CreatingAndDestroyingTwiceIsReported) {
    std::vector<std::string> errors;
    const auto id = engine::Debug::AddListener([&](engine::LogType t, std::string_view m, std::string_view) {
        if (t == engine::LogType::Error) errors.emplace_back(m);
    });
    // The fixture has already created the world, so this call is the first error. The first
    // Destroy succeeds and only the second one is reported.
    world->Create();
    world->Destroy();
    world->Destroy();
    engine::Debug::RemoveListener(id);
    EXPECT_EQ(errors, (std::vector<std::string>{"World Is Already Created", "World Is Destroyed"}));
    EXPECT_EQ(world->worldPtr, nullptr);
}

TEST(GPWorldStatics, HeightBandsTouchingCountAsOverlap) {
    // The first two arguments are the centres and the last two the full heights. Bands overlap
    // while the distance of the centres is at most half the sum of the heights: here 1 against (1
    // + 1) / 2 = 1, and in the last case 2 against (3 + 1) / 2 = 2.
    EXPECT_TRUE(GPWorld::TestColliderHeight(0.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(GPWorld::TestColliderHeight(0.0f, 1.001f, 1.0f, 1.0f));
    EXPECT_TRUE(GPWorld::TestColliderHeight(2.0f, 0.0f, 3.0f, 1.0f));
}

}  // namespace
