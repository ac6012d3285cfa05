/*
 * Turns overlaps between actors' sensors into small impulses. Awake sizes the sensor and
 * subscribes to its enter and exit events, the two handlers keep the contact list, and
 * LogicLateUpdate walks that list and pushes this actor's own body. The other body is not touched
 * here; it moves only if its own component pushes it. Entries leave the list on exit events or
 * when the late update finds them unusable.
 */
#include "units/soft_push.h"

#include <algorithm>

#include "core/logic_time.h"
#include "engine/field_visitor.h"
#include "engine/mathf.h"
#include "engine/node.h"
#include "engine/type_registry.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "units/actor.h"
#include "variables/cast_cache.h"

FRAY_REGISTER_TYPE(ActorSoftPush, "ActorSoftPush", "Units/ActorSoftPush");

namespace {

/// The live actor that owns a collider's body, or nullptr.
Actor* OwnerActor(const GPCollider* collider) {
    if (collider == nullptr) return nullptr;
    engine::Component* owner = collider->userData();
    // The liveness test comes before the cast, since the cast has to look at the object itself.
    return owner != nullptr && engine::IsAlive(owner) ? variables::CachedDynamicCast<Actor>(owner) : nullptr;
}

/// A soft-push sensor of some actor.
bool IsActorSensor(const GPCollider* collider) {
    return collider != nullptr && collider->sensor() && OwnerActor(collider) != nullptr;
}

}  // namespace

ActorSoftPush::ActorSoftPush() = default;

ActorSoftPush::~ActorSoftPush() {
    Unsubscribe();
}

Actor* ActorSoftPush::actor() const {
    return OwnerActor(selfCollider.get());
}

float ActorSoftPush::PushFactor(float distanceSquared) const {
    const float radiusSquared = radius * radius;
    // A radius of 0 makes any distance "beyond one radius".
    const float t = radiusSquared > 0.0f ? distanceSquared / radiusSquared : 1.0f;
    // The strength falls with the squared distance, so it stays high near the centre: at radius
    // 0.5 and distance 0.25, t is 0.0625 / 0.25 = 0.25 and the factor 0.775.
    return engine::Mathf::Lerp(1.0f, 0.1f, engine::Mathf::Clamp01(t));
}

void ActorSoftPush::Awake() {
    LogicBehaviour::Awake();
    GPCollider* sensor = node().GetComponent<GPCollider>();
    selfCollider = sensor;
    // Has to precede the copy into the sensor below. With no actor above this node the authored
    // radius stays in force.
    if (const Actor* owner = node().GetComponentInParent<Actor>(true)) radius = owner->Const_Radius;
    if (sensor == nullptr) return;
    sensor->SetSensor(true);
    sensor->radius = radius;
    sensor->onSensorEnter.Add(GPCollider::SensorEvent::Handler::Bind<&ActorSoftPush::OnSensorEnter>(this));
    sensor->onSensorExit.Add(GPCollider::SensorEvent::Handler::Bind<&ActorSoftPush::OnSensorExit>(this));
    m_subscribedTo = sensor;
}

void ActorSoftPush::LogicStart() {
    GPCollider* sensor = selfCollider.get();
    const Actor* owner = node().GetComponentInParent<Actor>(true);
    if (sensor == nullptr || owner == nullptr) return;
    // The sensor takes the category of the actor's main collider, so filters treat it like the actor.
    const GPCollider* main = owner->node().GetComponent<GPCollider>();
    // When the actor's node has no collider, or only this sensor, the first other collider of its
    // body stands in. If there is none either, the sensor keeps its category.
    if (main == nullptr || main == sensor) {
        if (const ::GPBody* body = owner->GPBody.get()) {
            const auto it =
                std::find_if(body->gpColliders.begin(), body->gpColliders.end(),
                             [sensor](const GPCollider* c) { return c != nullptr && c != sensor; });
            main = it != body->gpColliders.end() ? *it : nullptr;
        }
    }
    if (main != nullptr && main != sensor) sensor->SetCategoryBits(main->categoryBits());
}

void ActorSoftPush::OnDestroy() {
    Unsubscribe();
}

void ActorSoftPush::Unsubscribe() {
    // Works on the collider that was actually subscribed to, because selfCollider is public and
    // may have been changed. Clearing the reference turns a second call into a no-op, so both
    // OnDestroy and the destructor can call this.
    GPCollider* sensor = m_subscribedTo.get();
    m_subscribedTo = nullptr;
    if (sensor == nullptr) return;
    // These two bindings must mirror the ones added in Awake, or a handler would stay behind with
    // a pointer to a destroyed component.
    sensor->onSensorEnter.Remove(GPCollider::SensorEvent::Handler::Bind<&ActorSoftPush::OnSensorEnter>(this));
    sensor->onSensorExit.Remove(GPCollider::SensorEvent::Handler::Bind<&ActorSoftPush::OnSensorExit>(this));
}

void ActorSoftPush::OnSensorEnter(GPCollider* /*self*/, GPCollider* other) {
    if (!IsActorSensor(other)) return;
    m_colliderContacts.emplace_back(other);
}

void ActorSoftPush::OnSensorExit(GPCollider* /*self*/, GPCollider* other) {
    // An exit whose actor is no longer alive is ignored here; its entry stays until the late
    // update finds the collider gone, inactive or without a body.
    if (!IsActorSensor(other)) return;
    const auto it = std::find_if(m_colliderContacts.begin(), m_colliderContacts.end(),
                                 [other](const engine::Ref<GPCollider>& c) { return c.get() == other; });
    // The late update may have dropped the entry already. Otherwise one entry is removed per exit
    // by moving the last one into its place, so the list keeps no particular order.
    if (it == m_colliderContacts.end()) return;
    *it = m_colliderContacts.back();
    m_colliderContacts.pop_back();
}

void ActorSoftPush::LogicLateUpdate() {
    Actor* own = actor();
    if (own == nullptr || !own->SoftPushApply) return;
    const GPCollider* sensor = selfCollider.get();
    ::GPBody* body = sensor != nullptr ? sensor->body : nullptr;
    if (body == nullptr) return;
    // Runs from the back so that a removal only moves an entry already handled: in A, B, C with B
    // gone, C moves to index 1 and the walk goes on with A.
    for (std::size_t i = m_colliderContacts.size(); i-- > 0;) {
        const GPCollider* contact = m_colliderContacts[i].get();
        if (contact == nullptr || !contact->active() || contact->body == nullptr) {
            // The last entry (already visited) moves into this place.
            m_colliderContacts[i] = m_colliderContacts.back();
            m_colliderContacts.pop_back();
            continue;
        }
        const engine::Vector2 d = body->plainPosition() - contact->body->plainPosition();
        const Actor* other = OwnerActor(contact);
        // A contact without a resolvable owner still pushes. A known owner must accept pushes and
        // be alive, and must not be this actor, whose own sensors would otherwise push it.
        const bool applies = other == nullptr ||
                             (other->SoftPushReceive && other->alive && !other->IsDeadBody && other != own);
        // Bodies at exactly the same point give no direction to push in, so they are skipped.
        if (!applies || d == engine::Vector2{0.0f, 0.0f}) continue;
        const float factor = PushFactor(d.sqrMagnitude());
        // Multiplying by the step length makes the push independent of the step rate: force 100,
        // factor 0.775 and a step of 0.02 give an impulse of 1.55. Several contacts add up.
        const engine::Vector2 impulse = d.normalized() * factor * pushForce * LogicTime::logicDeltaTime();
        body->ApplyLinearImpulse(impulse, {0.0f, 0.0f});
    }
}

void ActorSoftPush::VisitFields(engine::FieldVisitor& v) {
    LogicBehaviour::VisitFields(v);
    v.Field("pushForce", pushForce);
    v.Field("radius", radius);
}
