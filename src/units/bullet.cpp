/*
 * Runs a projectile from start to removal. LogicStart makes it live, and Disappear, called
 * directly or when the state machine stops, clears Active and starts a coroutine that removes the
 * bullet after a yield. Active is the gate that lets this happen once per life.
 */
#include "units/bullet.h"

#include <algorithm>

#include "core/logic_pool.h"
#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(Bullet, "Bullet", "Units/Bullet");

Bullet::Bullet() {
    ResetStateNames();
}

// Run by the constructor to supply the defaults; a later call discards names changed since.
void Bullet::ResetStateNames() {
    State_Disappear = "Disappear";
    State_Hit_Wall = "Hit_Wall";
    State_Hit_WallThin = "Hit_WallThin";
    State_Hit_Ground = "Hit_Ground";
    State_Hit_Actor = "Hit_Actor";
    State_Hit_Bullet = "Hit_Bullet";
    State_Hit_Building = "Hit_Building";
}

void Bullet::set_Physics_IsSolidBullet(bool value) {
    // Stored before the refresh because unitType() depends on it.
    m_solid = value;
    UpdateFilterData();
}

float Bullet::Status_RemainLife() const {
    // With Life 1.0, a live time of 0.25 leaves 0.75 and one of 1.5 leaves 0. The clamp yields an
    // exact 0, which Status_LifeEnd compares against.
    return std::max(0.0f, Life - LiveTime());
}

void Bullet::Awake() {
    LogicUnit::Awake();
    m_stopHook.Subscribe(ActionPlayer.get(), [this] { OnStateMachineStop(); });
}

void Bullet::OnDestroy() {
    m_stopHook.Unsubscribe(ActionPlayer.get());
    LogicUnit::OnDestroy();
}

void Bullet::LogicStart() {
    LogicUnit::LogicStart();
    ResetBullet();
}

void Bullet::Disappear() {
    // Without this guard a second call would start a second coroutine and remove the bullet twice.
    if (!Active) return;
    Active = false;
    StartLogicCoroutine(CoDisappear());
}

LogicRoutine Bullet::CoDisappear() {
    // Yields first, so the bullet still exists, inactive, for whatever else handles it in this
    // tick.
    co_yield nullptr;
    Remove();
}

void Bullet::Remove() {
    if (!LogicPoolExtension::TryDespawn(this)) engine::Object::Destroy(this);
}

void Bullet::VisitSimulatedState(engine::FieldVisitor& v) {
    LogicUnit::VisitSimulatedState(v);
    v.Field("Active", Active);
    v.Field("Life", Life);
    v.Field("Damage", Damage);
    v.Field("solid", m_solid);
    v.Field("targetPosition", targetPosition);
}

void Bullet::VisitFields(engine::FieldVisitor& v) {
    LogicUnit::VisitFields(v);
    v.Field("m_hp", m_hp);
    v.Field("m_maxHp", m_maxHp);
    v.Field("showHitFeedback", showHitFeedback);
    v.Field("Damage", Damage);
    v.Field("Active", Active);
    v.Field("Life", Life);
    v.Field("targetUnit", targetUnit);
    v.Field("targetTransform", targetTransform);
    v.Field("targetPosition", targetPosition);
    v.Field("m_solid", m_solid);
    v.Field("State_Disappear", State_Disappear);
    v.Field("State_Hit_Wall", State_Hit_Wall);
    v.Field("State_Hit_WallThin", State_Hit_WallThin);
    v.Field("State_Hit_Ground", State_Hit_Ground);
    v.Field("State_Hit_Actor", State_Hit_Actor);
    v.Field("State_Hit_Bullet", State_Hit_Bullet);
    v.Field("State_Hit_Building", State_Hit_Building);
}
