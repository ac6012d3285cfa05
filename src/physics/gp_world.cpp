#include "physics/gp_world.h"

#include <exception>

#include "core/logic_manager.h"
#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "engine/guard.h"
#include "engine/log.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "physics/ground_height.h"
#include "physics/native/native_box2d.h"

using NativeBox2D::API;
using NativeBox2D::BodyType;

namespace {

// The world whose handlers the plug-in's static events reach.
GPWorld* g_routed = nullptr;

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
bool RouteShouldCollide(NpFixture* a, NpFixture* b, int32_t ua, int32_t ub) {
    return g_routed != nullptr && g_routed->OnShouldCollide(a, b, ua, ub);
}

// Runs one side's delivery; a failure is logged and skips the rest of that side only.
template <class F>
void Side(F&& deliver) {
    engine::GuardedCall("a contact handler", std::forward<F>(deliver));
}

}  // namespace

GPWorld::~GPWorld() {
    if (worldPtr != nullptr) Destroy();
    if (s_live == this) s_live = nullptr;
}

void GPWorld::Awake() {
    SingletonBehaviour<GPWorld>::Awake();
    s_live = this;
    Create();
}

void GPWorld::OnDestroy() {
    SingletonBehaviour<GPWorld>::OnDestroy();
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
    worldPtr = API::CreateWorld(NativeVec2{0.0f, 0.0f});
    ::SetGravity(worldPtr, NativeVec2{0.0f, 0.0f});
    API::CreateContactListener(worldPtr);
    API::CreateContactFilter(worldPtr);
    g_routed = this;
    API::OnBeginContact = RouteBegin;
    API::OnEndContact = RouteEnd;
    API::OnPreSolve = RoutePreSolve;
    API::OnPostSolve = RoutePostSolve;
    API::OnShouldCollide = RouteShouldCollide;
    SubscribeTick();
}

void GPWorld::Destroy() {
    if (worldPtr == nullptr) {
        engine::Debug::LogError("World Is Destroyed");
        return;
    }
    if (g_routed == this) {
        API::OnBeginContact = nullptr;
        API::OnEndContact = nullptr;
        API::OnPreSolve = nullptr;
        API::OnPostSolve = nullptr;
        API::OnShouldCollide = nullptr;
        g_routed = nullptr;
    }
    ::DestroyWorld(worldPtr);
    worldPtr = nullptr;
    UnsubscribeTick();
    // The native handles died with the world; nobody may use them any more.
    bodyIndex.ForEach([](GPBody* b) {
        b->bodyPtr = nullptr;
        for (GPCollider* c : b->gpColliders) c->ClearShape();
    });
}

void GPWorld::RegisterBody(GPBody* body) {
    body->id = m_nextBodyId++;
    bodyIndex.Add(body->id, body);
}

void GPWorld::UnregisterBody(GPBody* body) {
    bodyIndex.Remove(body->id);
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
    bodyIndex.ForEach([](GPBody* b) { b->InterpoStamp(); });
}

void GPWorld::Step(float deltaTime) {
    m_lastLogicTime = m_currentLogicTime;
    m_currentLogicTime = LogicTime::logicTime();
    stepping = true;
    ::Step(worldPtr, deltaTime, velocityIterations, positionIterations);
    stepping = false;
    HeightPass(deltaTime);
}

void GPWorld::HeightPass(float dt) {
    bodyIndex.ForEach([dt](GPBody* body) {
        if (body->bodyType == BodyType::STATIC_BODY) return;
        const engine::Vector3 p = body->position();
        const float g = GroundHeight::GetGroundHeight(p);
        const float h0 = p.y;
        const float t = g + HEIGHT_EPSILON;
        if (h0 > t || body->verticalVelocity() > 0.0f) {
            float v = body->verticalVelocity() + body->gravity() * dt;
            body->set_verticalVelocity(v);
            const float h = h0 + v * dt;
            body->SetHeight(h, false);
            if (h <= t) {
                if (v < 0.0f) {
                    v = -v * body->groundRestitution;
                    if ((v < 0.0f ? -v : v) < 0.0001f) v = 0.0f;
                    body->set_verticalVelocity(v);
                    body->SetPlainLinearVelocity(body->plainLinearVelocity() * (1.0f - body->hitGroundDamp));
                    body->tempDisableFriction = false;
                }
                body->SetHeight(g, false);
                if (h0 > t) body->InformHitGround();
            } else if (h0 <= t) {
                body->InformLeaveGround();
            }
        } else {
            body->SetHeight(g, false);
        }
        const float h = body->height();
        if (h <= g && body->verticalVelocity() <= 0.0f && !body->tempDisableFriction) body->Friction(dt);
        body->tempDisableFriction = false;
        if (h != h0) body->Refilter();
        LogicTransform& pose = body->logicPose();
        const engine::Vector2 plane = body->plainPosition();
        pose.set_position(engine::Vector3(plane.x, h, plane.y));
        pose.set_plainRotation(body->rotation());
    });
}

void GPWorld::OnSyncUpdate() {
    if (m_lastLogicTime == m_currentLogicTime) {
        m_interpoScale = 0.0f;
    } else {
        float s = (LogicTime::updateTime() - m_lastLogicTime) / (m_currentLogicTime - m_lastLogicTime);
        m_interpoScale = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
    }
    const float s = m_interpoScale;
    bodyIndex.ForEach([s](GPBody* b) {
        if (b->bodyType != BodyType::STATIC_BODY) b->UpdatePosition(s);
    });
}

void GPWorld::OnBeginContact(NpContact* contactPtr, NpFixture*, NpFixture*, int32_t userDataA,
                             int32_t userDataB) {
    GPCollider* a = FindCollider(userDataA);
    GPCollider* b = FindCollider(userDataB);
    if (a == nullptr || b == nullptr) return;
    if (a->sensor() || b->sensor()) {
        Side([&] { a->InformSensorEnter(b); });
        Side([&] { b->InformSensorEnter(a); });
        return;
    }
    GPContact contact(contactPtr);
    contact.colliderA = a;
    contact.colliderB = b;
    Side([&] { a->InformContactEnter(contact, b); });
    Side([&] { b->InformContactEnter(contact, a); });
}

void GPWorld::OnEndContact(NpContact* contactPtr, NpFixture*, NpFixture*, int32_t userDataA,
                           int32_t userDataB) {
    GPCollider* a = FindCollider(userDataA);
    GPCollider* b = FindCollider(userDataB);
    if (a == nullptr || b == nullptr) return;
    if (a->sensor() || b->sensor()) {
        Side([&] { a->InformSensorExit(b); });
        Side([&] { b->InformSensorExit(a); });
        return;
    }
    GPContact contact(contactPtr);
    contact.colliderA = a;
    contact.colliderB = b;
    Side([&] { a->InformContactExit(contact, b); });
    Side([&] { b->InformContactExit(contact, a); });
}

void GPWorld::OnPreSolve(NpContact* contactPtr, int32_t userDataA, int32_t userDataB, const void*) {
    GPCollider* a = FindCollider(userDataA);
    GPCollider* b = FindCollider(userDataB);
    if (a == nullptr || b == nullptr) return;
    // Runs for every touching contact in every step: skip the record when nothing would act on it.
    if (a->solveMaskBits() == 0 && b->solveMaskBits() == 0 && a->onPreSolve.empty() && b->onPreSolve.empty())
        return;
    GPContact contact(contactPtr);
    contact.colliderA = a;
    contact.colliderB = b;
    Side([&] { a->InformPreSolve(contact, b); });
    Side([&] { b->InformPreSolve(contact, a); });
}

void GPWorld::OnPostSolve(NpContact* contactPtr, int32_t userDataA, int32_t userDataB, const void*) {
    GPCollider* a = FindCollider(userDataA);
    GPCollider* b = FindCollider(userDataB);
    if (a == nullptr || b == nullptr || (a->onPostSolve.empty() && b->onPostSolve.empty())) return;
    GPContact contact(contactPtr);
    contact.colliderA = a;
    contact.colliderB = b;
    Side([&] { a->InformPostSolve(contact, b); });
    Side([&] { b->InformPostSolve(contact, a); });
}

bool GPWorld::OnShouldCollide(NpFixture*, NpFixture*, int32_t userDataA, int32_t userDataB) {
    GPCollider* a = FindCollider(userDataA);
    GPCollider* b = FindCollider(userDataB);
    if (a == nullptr || b == nullptr || a->body == nullptr || b->body == nullptr) return false;
    if (!TestColliderHeight(a->worldHeightCenter(), b->worldHeightCenter(), a->height(), b->height()))
        return false;
    if (!onShouldCollideCallback) return true;
    return onShouldCollideCallback(a, b);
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
    LogicManager::OnPhysicsStep.Remove(Delegate<void(float)>::Bind<&GPWorld::Step>(this));
    LogicManager::OnPhysicsPrecall.Remove(Delegate<void()>::Bind<&GPWorld::Precall>(this));
    LogicManager::OnSyncUpdate.Remove(Delegate<void()>::Bind<&GPWorld::OnSyncUpdate>(this));
    m_tickSubscribed = false;
}
