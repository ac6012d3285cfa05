/*
 * Sends the contact-enter and sensor-enter events of one collider to a single kill step, which
 * acts only on actors. The collider actually subscribed to is remembered apart from the configured
 * field, so the handlers are removed from the right one even if the field has changed since.
 */
#include "physics/combat/cliff_kill_zone.h"

#include "engine/field_visitor.h"
#include "engine/type_registry.h"
#include "units/actor.h"

void CliffKillZone::LogicStart() {
    GPCollider* collider = gpCollider.get();
    if (collider == nullptr) return;
    // A repeated start would otherwise add the handlers a second time.
    Unsubscribe();
    collider->onContactEnter.Add(
        GPCollider::ContactEvent::Handler::Bind<&CliffKillZone::OnContactEnter>(this));
    collider->onSensorEnter.Add(GPCollider::SensorEvent::Handler::Bind<&CliffKillZone::OnSensorEnter>(this));
    m_subscribed = collider;
}

void CliffKillZone::OnLogicDestroy() {
    Unsubscribe();
}

void CliffKillZone::OnDestroy() {
    // Freed without its logic destruction: the collider may outlive it and must not call it.
    Unsubscribe();
}

// May run twice, from the logic destruction and the final one: the reset at the end makes the
// second call do nothing.
void CliffKillZone::Unsubscribe() {
    if (GPCollider* collider = m_subscribed.get()) {
        collider->onContactEnter.Remove(
            GPCollider::ContactEvent::Handler::Bind<&CliffKillZone::OnContactEnter>(this));
        collider->onSensorEnter.Remove(
            GPCollider::SensorEvent::Handler::Bind<&CliffKillZone::OnSensorEnter>(this));
    }
    m_subscribed.reset();
}

void CliffKillZone::OnContactEnter(const GPContact&, GPCollider*, GPCollider* other) {
    Kill(other);
}

void CliffKillZone::OnSensorEnter(GPCollider*, GPCollider* other) {
    Kill(other);
}

// Colliders without a live holder, and holders that are not actors, are ignored.
void CliffKillZone::Kill(GPCollider* other) {
    if (other == nullptr) return;
    engine::Component* holder = other->userData();
    if (holder == nullptr || !engine::IsAlive(holder)) return;
    if (auto* actor = dynamic_cast<Actor*>(holder)) actor->KillActorCliff();
}

void CliffKillZone::VisitFields(engine::FieldVisitor& v) {
    LogicBehaviour::VisitFields(v);
    v.Field("gpCollider", gpCollider);
}
