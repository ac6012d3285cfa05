// A collider area that kills every living actor that touches it (cliffs, pits).
#pragma once

#include "core/logic_behaviour.h"
#include "engine/ref.h"
#include "physics/gp_collider.h"

class CliffKillZone : public LogicBehaviour {
public:
    engine::Ref<GPCollider> gpCollider;

    void LogicStart() override;
    void OnLogicDestroy() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void OnContactEnter(const GPContact& contact, GPCollider* self, GPCollider* other);
    void OnSensorEnter(GPCollider* self, GPCollider* other);
    void Kill(GPCollider* other);
    void Unsubscribe();

    engine::Ref<GPCollider> m_subscribed;
};
