// Keeps touching actors apart: a sensor of the actor's radius lists the soft-push sensors of other
// actors that touch it, and every late update the actor is pushed away from each of them, hardest
// when the centres coincide, a tenth as hard from one radius apart outwards.
#pragma once

#include <vector>

#include "core/logic_behaviour.h"
#include "engine/ref.h"

class Actor;
class GPCollider;

class ActorSoftPush : public LogicBehaviour {
public:
    ActorSoftPush();
    ~ActorSoftPush() override;

    /// Impulse per second at full strength.
    float pushForce = 100.0f;
    /// Replaced by the actor's Const_Radius when the component is created.
    float radius = 0.3f;
    /// The soft-push sensor: the collider on this object.
    engine::Ref<GPCollider> selfCollider;
    /// Sensors of other actors that touch this one.
    std::vector<engine::Ref<GPCollider>> m_colliderContacts;

    /// The live actor that owns the sensor's body, or nullptr.
    Actor* actor() const;
    /// The push strength at a squared centre distance: 1 at 0, 0.1 from one radius on.
    float PushFactor(float distanceSquared) const;

    void Awake() override;
    void LogicStart() override;
    void LogicLateUpdate() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void OnSensorEnter(GPCollider* self, GPCollider* other);
    void OnSensorExit(GPCollider* self, GPCollider* other);
    void Unsubscribe();

    engine::Ref<GPCollider> m_subscribedTo;
};
