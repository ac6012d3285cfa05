/*
 * Runs a native Box2D world on the ground plane inside the logic tick and turns its contact
 * callbacks into events on the colliders involved. A step advances the plane natively, then
 * HeightPass moves the non-static bodies on the vertical axis, and OnSyncUpdate later blends poses
 * between the last two logic times. Callbacks arrive through free functions, reach the world in
 * g_routed, and carry collider ids that are looked up again before delivery. Handlers may destroy
 * colliders or the world itself in the middle of a step, so weak references and the stack of
 * StepFrame records decide what may still be touched.
 */
#include "physics/gp_world.h"

#include <exception>

#include "core/logic_manager.h"
#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "engine/guard.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "physics/ground_height.h"
#include "physics/native/native_box2d.h"

using NativeBox2D::API;
using NativeBox2D::BodyType;

namespace {

// The world whose handlers the plug-in's static events reach.
GPWorld* g_routed = nullptr;

// ua and ub are collider ids, not pointers. A callback for a collider that has already been
// unregistered therefore resolves to nullptr and is dropped.
void RouteBegin(NpContact* c, NpFixture* a, NpFixture* b, int32_t ua, int32_t ub) {
    if (g_routed) g_routed->OnBeginContact(c, a, b, ua, ub);
}
void RouteEnd(NpContact* c, NpFixture* a, NpFixture* b, int32_t ua, int32_t ub) {
    if (g_routed) g_routed->OnEndContact(c, a, b, ua, ub);
}
void RoutePreSolve(NpContact* c, int32_t ua, int32_t ub, const void* m) {
    if (g_routed) g_routed->OnPreSolve(c, ua, ub, m);
}
void RoutePostSolve(NpContact* c, int32_t ua, int32_t ub, const void* i) {
    if (g_routed) g_routed->OnPostSolve(c, ua, ub, i);
}
// With no routed world the answer is false, so the pair does not collide.
bool RouteShouldCollide(NpFixture* a, NpFixture* b, int32_t ua, int32_t ub) {
    return g_routed != nullptr && g_routed->OnShouldCollide(a, b, ua, ub);
}

// Runs one side's delivery; a failure is logged and skips the rest of that side only.
template <class F>
void Side(F&& deliver) {
    engine::GuardedCall("a contact handler", std::forward<F>(deliver));
}

// Delivers to side A (other B), then to side B (other A), each under its own guard. When side A's
// handlers destroyed either collider at once, side B is not told (its other side is gone, and the
// contact ends unreported with the fixture).
template <class F>
void BothSides(GPCollider* a, GPCollider* b, F&& deliver) {
    const engine::Ref<GPCollider> aliveA(a), aliveB(b);
    Side([&] { deliver(a, b); });
    if (aliveA && aliveB) Side([&] { deliver(b, a); });
}

// Both sides receive this same record with A and B in native order. A handler on side B finds
// itself in colliderB, so it must use its "other" argument rather than assume it is colliderA.
GPContact Record(NpContact* contactPtr, GPCollider* a, GPCollider* b) {
    GPContact contact(contactPtr);
    contact.colliderA = a;
    contact.colliderB = b;
    return contact;
}

}  // namespace

// Destroy runs first because it needs the body table and may have to hand the native world to a
// running frame. Afterwards every frame of this world is marked, since a Step further up the call
// stack must not touch members once this object is gone.
GPWorld::~GPWorld() {
    if (worldPtr != nullptr) Destroy();
    if (s_live == this) s_live = nullptr;
    for (StepFrame* f = s_step; f != nullptr; f = f->outer) {
        if (f->world == this) f->worldGone = true;
    }
}

void GPWorld::Awake() {
    SingletonBehaviour<GPWorld>::Awake();
    s_live = this;
    Create();
}

void GPWorld::OnDestroy() {
    SingletonBehaviour<GPWorld>::OnDestroy();
    // The check keeps a world that was already destroyed by hand from logging an error here.
    if (worldPtr != nullptr) Destroy();
    if (s_live == this) s_live = nullptr;
}

float GPWorld::interpoScale() {
    GPWorld* w = instance();
    return w == nullptr ? 0.0f : w->m_interpoScale;
}

void GPWorld::Create() {
    if (worldPtr != nullptr) {
        engine::Debug::LogError("World Is Already Created");
        return;
    }
    // The native world is the ground plane seen from above, so it gets no gravity. HeightStep
    // applies each body's own gravity to its height instead.
    worldPtr = API::CreateWorld(NativeVec2{0.0f, 0.0f});
    ::SetGravity(worldPtr, NativeVec2{0.0f, 0.0f});
    // The binding hands the plug-in the handlers subscribed when the listener and filter are made.
    g_routed = this;
    API::OnBeginContact = RouteBegin;
    API::OnEndContact = RouteEnd;
    API::OnPreSolve = RoutePreSolve;
    API::OnPostSolve = RoutePostSolve;
    API::OnShouldCollide = RouteShouldCollide;
    API::CreateContactListener(worldPtr);
    API::CreateContactFilter(worldPtr);
    SubscribeTick();
}

void GPWorld::Destroy() {
    if (worldPtr == nullptr) {
        engine::Debug::LogError("World Is Destroyed");
        return;
    }
    // Handlers are cleared only by the world that currently owns the routes. If another world has
    // been created since, its routes stay in place.
    if (g_routed == this) {
        API::OnBeginContact = nullptr;
        API::OnEndContact = nullptr;
        API::OnPreSolve = nullptr;
        API::OnPostSolve = nullptr;
        API::OnShouldCollide = nullptr;
        g_routed = nullptr;
    }
    // A handler inside the native step may get here; the plug-in releases no world while it steps,
    // so the step that runs releases it when the native step returns.
    StepFrame* running = nullptr;
    // The walk goes from the innermost frame outward without stopping, so the outermost native
    // step of this world wins. If a handler nested a second Step, releasing after the inner one
    // would free the world under the outer one.
    for (StepFrame* f = s_step; f != nullptr; f = f->outer) {
        if (f->world == this && f->nativeStepping) running = f;
    }
    if (running != nullptr) {
        running->releaseAfterStep = worldPtr;
    } else {
        ::DestroyWorld(worldPtr);
    }
    // When the release is deferred, the frame now holds the sole pointer through which Step frees
    // the native world.
    worldPtr = nullptr;
    UnsubscribeTick();
    // The native handles died with the world; nobody may use them any more.
    bodyIndex.ForEach([](GPBody* b) {
        b->bodyPtr = nullptr;
        for (GPCollider* c : b->gpColliders) c->ClearShape();
    });
}

void GPWorld::RegisterBody(GPBody* body) {
    // The id is assigned before Add because the table is keyed by it. Ids count up from 1 and are
    // not handed out again on removal, so a stale id does not come to name a newer object.
    body->id = m_nextBodyId++;
    const int32_t slot = bodyIndex.Add(body->id, body);
    if (body->bodyType != BodyType::STATIC_BODY) m_movingBodies.Insert(slot, body);
}

void GPWorld::UnregisterBody(GPBody* body) {
    // The slot must be looked up before Remove forgets the id, because m_movingBodies is keyed by
    // slot. Erase is called for static bodies too, although RegisterBody never inserted them.
    const int32_t slot = bodyIndex.SlotOf(body->id);
    if (slot >= 0) {
        m_movingBodies.Erase(slot);
        bodyIndex.Remove(body->id);
    }
    body->id = -1;
}

void GPWorld::RegisterCollider(GPCollider* collider) {
    collider->id = m_nextColliderId++;
    colliderIndex.Add(collider->id, collider);
}

void GPWorld::UnregisterCollider(GPCollider* collider) {
    colliderIndex.Remove(collider->id);
    collider->id = -1;
}

GPCollider* GPWorld::FindCollider(int32_t id) const {
    return colliderIndex.Find(id);
}

void GPWorld::Precall() {
    // Static bodies are never interpolated, so their stamps would go unread.
    m_movingBodies.ForEach([](GPBody* b) { b->InterpoStamp(); });
}

void GPWorld::Step(float deltaTime) {
    // The frame lives on this call's stack and is linked into s_step, which lets Destroy and the
    // destructor leave instructions that outlive the world object.
    StepFrame frame{this, s_step};
    s_step = &frame;
    // These two times bracket the step. OnSyncUpdate places the rendered frame between them.
    m_lastLogicTime = m_currentLogicTime;
    m_currentLogicTime = LogicTime::logicTime();
    stepping = true;
    frame.nativeStepping = true;
    NpWorld* native = worldPtr;
    ::Step(native, deltaTime, velocityIterations, positionIterations);
    // Cleared before the release below: from here on, a Destroy called by a ground handler frees
    // the native world directly instead of deferring to this frame.
    frame.nativeStepping = false;
    stepping = false;
    if (frame.releaseAfterStep != nullptr) ::DestroyWorld(frame.releaseAfterStep);
    // Only the frame and static members are used after the native step until worldGone has been
    // checked, because a handler may have deleted this object.
    if (!frame.worldGone) HeightPass(deltaTime, frame);
    s_step = frame.outer;
}

void GPWorld::HeightPass(float dt, const StepFrame& frame) {
    m_movingBodies.ForEach([this, dt, &frame](GPBody* body) {
        HeightStep(*body, dt);
        return !frame.worldGone;  // a ground handler destroyed the world: stop here
    });
}

// Velocity is updated before height. With ground 0, gravity -10, dt 0.1 and restitution 0.5, a
// body at 0.05 with speed -4 gets speed -5 and height -0.45, so it lands: speed becomes 2.5 and
// height 0. On the next step the speed is 1.5 and the height 0.15, which counts as leaving the
// ground.
void GPWorld::HeightStep(GPBody& body, float dt) {
    LogicTransform& pose = body.logicPose();
    engine::Vector2 plane = body.plainPosition();
    const float h0 = pose.height();
    // The ground is sampled once, at the plane position the native step produced. The same g
    // serves the whole method, even when a handler moves the body.
    const float g = GroundHeight::GetGroundHeight(engine::Vector3(plane.x, h0, plane.y));
    const float t = g + HEIGHT_EPSILON;
    // Set when a ground handler ran: it may have moved the body, or destroyed it.
    bool handlersRan = false;
    const engine::Ref<GPBody> alive(&body);
    // A body at or below the threshold without upward speed skips gravity and is set onto the
    // ground in the else branch. That is how it follows ground that rises: from height 0 onto
    // ground at 0.5 it goes straight to 0.5.
    if (h0 > t || body.verticalVelocity() > 0.0f) {
        float v = body.verticalVelocity() + body.gravity() * dt;
        body.set_verticalVelocity(v);
        const float h = h0 + v * dt;
        pose.set_height(h);
        if (h <= t) {
            // The speed can still be positive here, when the rise in this step stays within
            // HEIGHT_EPSILON. Such a body is put back on the ground but keeps its upward speed and
            // does not bounce.
            if (v < 0.0f) {
                v = -v * body.groundRestitution;
                // Cuts off ever smaller bounces. A speed of exactly zero also lets the friction
                // test below pass.
                if ((v < 0.0f ? -v : v) < 0.0001f) v = 0.0f;
                body.set_verticalVelocity(v);
                // hitGroundDamp is the share of plane speed lost on impact: 0.25 keeps three
                // quarters.
                body.SetPlainLinearVelocity(body.plainLinearVelocity() * (1.0f - body.hitGroundDamp));
                body.tempDisableFriction = false;
            }
            pose.set_height(g);
            // Only a body that began the step above the threshold reports a landing, so one
            // resting on the ground does not repeat the event.
            if (h0 > t && !body.onHitGround.empty()) {
                handlersRan = true;
                body.InformHitGround();
            }
        } else if (h0 <= t && !body.onLeaveGround.empty()) {
            handlersRan = true;
            body.InformLeaveGround();
        }
    } else {
        pose.set_height(g);
    }
    // body and pose are references into an object the handler may have destroyed, so this test
    // must come before any further use of them.
    if (handlersRan && !alive) return;
    const float h = pose.height();
    // tempDisableFriction holds friction off for one step at most, as the next line clears it
    // whether or not the body was on the ground.
    if (h <= g && body.verticalVelocity() <= 0.0f && !body.tempDisableFriction) body.Friction(dt);
    body.tempDisableFriction = false;
    // OnShouldCollide depends on height, but Box2D does not ask the filter again for an existing
    // pair on every step. A changed height therefore has to request it.
    if (h != h0) body.Refilter();
    // Nothing since the read above moves the body on the plane, unless a ground handler did.
    if (handlersRan) plane = body.plainPosition();
    // The plane's y axis is the world's z axis; world y is the height.
    pose.set_position(engine::Vector3(plane.x, h, plane.y));
    pose.set_plainRotation(body.rotation());
}

void GPWorld::OnSyncUpdate() {
    // Equal times, as before the first step, would divide by zero below. Otherwise, with logic
    // times 1.0 and 1.1, an update time of 1.05 gives 0.5 and one of 1.2 is clamped to 1.
    if (m_lastLogicTime == m_currentLogicTime) {
        m_interpoScale = 0.0f;
    } else {
        float s = (LogicTime::updateTime() - m_lastLogicTime) / (m_currentLogicTime - m_lastLogicTime);
        m_interpoScale = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
    }
    const float s = m_interpoScale;
    m_movingBodies.ForEach([s](GPBody* b) { b->UpdatePosition(s); });
}

void GPWorld::RouteTouch(NpContact* contactPtr, int32_t userDataA, int32_t userDataB,
                         SensorInform sensorInform, ContactInform contactInform) {
    const ContactSides sides = Resolve(userDataA, userDataB);
    if (!sides) return;
    // One sensor is enough to make the touch a sensor event for both sides, and those handlers get
    // no contact record.
    if (sides.a->sensor() || sides.b->sensor()) {
        BothSides(sides.a, sides.b,
                  [sensorInform](GPCollider* self, GPCollider* other) { (self->*sensorInform)(other); });
        return;
    }
    const GPContact contact = Record(contactPtr, sides.a, sides.b);
    BothSides(sides.a, sides.b,
              [&](GPCollider* self, GPCollider* other) { (self->*contactInform)(contact, other); });
}

void GPWorld::OnBeginContact(NpContact* contactPtr, NpFixture*, NpFixture*, int32_t userDataA,
                             int32_t userDataB) {
    RouteTouch(contactPtr, userDataA, userDataB, &GPCollider::InformSensorEnter,
               &GPCollider::InformContactEnter);
}

void GPWorld::OnEndContact(NpContact* contactPtr, NpFixture*, NpFixture*, int32_t userDataA,
                           int32_t userDataB) {
    RouteTouch(contactPtr, userDataA, userDataB, &GPCollider::InformSensorExit,
               &GPCollider::InformContactExit);
}

void GPWorld::OnPreSolve(NpContact* contactPtr, int32_t userDataA, int32_t userDataB, const void*) {
    // Runs for every touching contact in every step. The solve-mask rule reads two words and makes
    // at most one native call, which cannot throw; only the handlers need a side's guard.
    const ContactSides sides = Resolve(userDataA, userDataB);
    if (!sides) return;
    const GPContact contact = Record(contactPtr, sides.a, sides.b);
    // The order is A's mask, A's handlers, B's mask, B's handlers, so each side's handlers run
    // after their own side's mask rule.
    sides.a->ApplySolveMask(contact, *sides.b);
    if (!sides.a->onPreSolve.empty()) {
        const engine::Ref<GPCollider> aliveA(sides.a), aliveB(sides.b);
        Side([&] { sides.a->onPreSolve.Raise(contact, sides.a, sides.b); });
        if (!aliveA || !aliveB) return;  // a handler destroyed a side at once
    }
    sides.b->ApplySolveMask(contact, *sides.a);
    if (!sides.b->onPreSolve.empty()) Side([&] { sides.b->onPreSolve.Raise(contact, sides.b, sides.a); });
}

void GPWorld::OnPostSolve(NpContact* contactPtr, int32_t userDataA, int32_t userDataB, const void*) {
    // A cheap exit before the two id lookups when no collider has a post-solve handler.
    if (GPCollider::PostSolveEvent::withHandlers() == 0) return;
    const ContactSides sides = Resolve(userDataA, userDataB);
    if (!sides || (sides.a->onPostSolve.empty() && sides.b->onPostSolve.empty())) return;
    const GPContact contact = Record(contactPtr, sides.a, sides.b);
    BothSides(sides.a, sides.b,
              [&](GPCollider* self, GPCollider* other) { self->InformPostSolve(contact, other); });
}

bool GPWorld::OnShouldCollide(NpFixture*, NpFixture*, int32_t userDataA, int32_t userDataB) {
    const ContactSides sides = Resolve(userDataA, userDataB);
    if (!sides || sides.a->body == nullptr || sides.b->body == nullptr) return false;
    // Bodies that overlap on the plane still pass over each other when their vertical bands are
    // apart. Two colliders of height 2 touch at a centre distance of 2 and miss at 3.
    if (!TestColliderHeight(sides.a->worldHeightCenter(), sides.b->worldHeightCenter(), sides.a->height(),
                            sides.b->height()))
        return false;
    if (!onShouldCollideCallback) return true;
    // Starts as false, so a callback that fails under the guard leaves the pair not colliding.
    bool collide = false;
    engine::GuardedCall("a physics callback", [&] { collide = onShouldCollideCallback(sides.a, sides.b); });
    return collide;
}

void GPWorld::SubscribeTick() {
    if (m_tickSubscribed) return;
    LogicManager::OnPhysicsStep.Add(Delegate<void(float)>::Bind<&GPWorld::Step>(this));
    LogicManager::OnPhysicsPrecall.Add(Delegate<void()>::Bind<&GPWorld::Precall>(this));
    LogicManager::OnSyncUpdate.Add(Delegate<void()>::Bind<&GPWorld::OnSyncUpdate>(this));
    m_tickSubscribed = true;
}

void GPWorld::UnsubscribeTick() {
    if (!m_tickSubscribed) return;
    // Removal works by binding an equal delegate again, so method and object must match those in
    // SubscribeTick.
    LogicManager::OnPhysicsStep.Remove(Delegate<void(float)>::Bind<&GPWorld::Step>(this));
    LogicManager::OnPhysicsPrecall.Remove(Delegate<void()>::Bind<&GPWorld::Precall>(this));
    LogicManager::OnSyncUpdate.Remove(Delegate<void()>::Bind<&GPWorld::OnSyncUpdate>(this));
    m_tickSubscribed = false;
}
