// The base of every projectile and thrown object: its live flag and life span, a target for homing
// graphs, the state names its graph transits to, and the removal one logic tick after it starts to
// disappear (back to its pool, or destroyed when it did not come from one).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/logic_coroutine.h"
#include "core/logic_transform.h"
#include "engine/ref.h"
#include "engine/vector3.h"
#include "units/logic_unit.h"
#include "units/machine_stop_hook.h"

class Bullet : public LogicUnit {
public:
    Bullet();

    std::int32_t m_hp = 0;
    std::int32_t m_maxHp = 0;
    /// Damage dealt through this bullet may show the HUD's hit feedback.
    bool showHitFeedback = true;
    std::int32_t Damage = 0;
    /// Live; cleared once the bullet starts to disappear.
    bool Active = true;
    /// Life span in seconds of logic time.
    float Life = 1.0f;
    engine::Ref<LogicUnit> targetUnit;
    engine::Ref<::LogicTransform> targetTransform;
    engine::Vector3 targetPosition{0.0f, 0.0f, 0.0f};
    std::string State_Disappear;
    std::string State_Hit_Wall;
    std::string State_Hit_WallThin;
    std::string State_Hit_Ground;
    std::string State_Hit_Actor;
    std::string State_Hit_Bullet;
    std::string State_Hit_Building;

    std::int32_t hp() const override { return m_hp; }
    void set_hp(std::int32_t value) override { m_hp = value; }
    std::int32_t maxHp() const override { return m_maxHp; }
    void set_maxHp(std::int32_t value) override { m_maxHp = value; }
    LogicUnitType unitType() const override {
        return m_solid ? LogicUnitType::SolidBullet : LogicUnitType::Bullet;
    }
    bool Physics_IsSolidBullet() const { return m_solid; }
    /// Stores the flag and refreshes the collision filter.
    void set_Physics_IsSolidBullet(bool value);
    /// max(0, Life − live time).
    float Status_RemainLife() const;
    bool Status_LifeEnd() const { return Status_RemainLife() == 0.0f; }

    /// Starts the removal of a live bullet; nothing once it is no longer active.
    void Disappear();
    virtual void ResetBullet() { Active = true; }
    void ResetStateNames();

    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void LogicStart() override;
    void OnStateMachineStop() { Disappear(); }
    virtual LogicRoutine CoDisappear();
    /// Back to the pool, or destroyed when the bullet did not come from one.
    void Remove();

private:
    bool m_solid = false;
    MachineStopHook m_stopHook;
};
