/*
 * Gives a building its life cycle: it starts, takes damage down to 0 hit points, goes through its
 * destroyed state and can be born again. LogicStart announces the building and then calls Born,
 * which Rebuild also uses, so a first start and a rebuild share one path. ReceiveDamage lowers
 * m_hp, asks the state machine for the destroyed state on the killing hit, then reports first to
 * the attacking actor and then on the building's own dispatcher. When the state machine stops, the
 * building leaves the field through its pool or by destruction.
 */
#include "units/building.h"

#include <algorithm>

#include "core/logic_pool.h"
#include "engine/node.h"
#include "engine/type_registry.h"
#include "units/actor.h"
#include "units/actor_events.h"
#include "units/building_events.h"

FRAY_REGISTER_TYPE(Building, "Building", "Units/Building");

bool Building::NavMeshObstacleEnable() const {
    const engine::NavMeshObstacle* obstacle = m_navMeshObstacle.get();
    return obstacle != nullptr && obstacle->enabled();
}

// Without an obstacle the value is dropped, so the getter still answers false after a set to true.
void Building::set_NavMeshObstacleEnable(bool value) {
    if (engine::NavMeshObstacle* obstacle = m_navMeshObstacle.get()) obstacle->set_enabled(value);
}

void Building::Awake() {
    LogicUnit::Awake();
    m_stopHook.Subscribe(ActionPlayer.get(), [this] { OnStateMachineStop(); });
    // Only the child objects are searched: the building's own object may carry many components.
    m_navMeshObstacle.reset();
    // The first child with an obstacle wins; obstacles under later children are not switched by
    // NavMeshObstacleEnable.
    for (const auto& child : node().children()) {
        if (auto* obstacle = child->GetComponentInChildren<engine::NavMeshObstacle>(true)) {
            m_navMeshObstacle = obstacle;
            break;
        }
    }
}

void Building::OnDestroy() {
    // The callback captures this, so it has to be removed before the building goes away.
    m_stopHook.Unsubscribe(ActionPlayer.get());
    LogicUnit::OnDestroy();
}

void Building::LogicStart() {
    LogicUnit::LogicStart();
    SendCreated();
    Born();
}

void Building::OnStateMachineStop() {
    // The pool only switches the node off; a building outside a pool goes at the end of the frame.
    if (!LogicPoolExtension::TryDespawn(this)) engine::Object::Destroy(this);
}

void Building::Born() {
    // Clears the credit for the last hit, so that a rebuilt building does not carry over the
    // attacker from its previous life.
    LastDamageSender.reset();
    m_hp = m_maxHp;
    // Hit points are refilled before the transit, and Building_Born follows even when there is no
    // state machine.
    if (ActionPlayer) TryTransit(State_Rebuild, false);
    SendBorn();
}

void Building::Destroy() {
    if (ActionPlayer) TryTransit(State_Destroyed, false);
}

std::int32_t Building::ReceiveDamage(std::int32_t damage, LogicUnit* sender, float damageScale) {
    // Stops hits on an already broken building from sending a second kill.
    if (m_hp == 0 || !destroyable) return 0;
    const bool senderAlive = engine::IsAlive(sender);
    Actor* senderRoot = senderAlive ? sender->rootActor.get() : nullptr;
    // Overwritten on each accepted hit, so a sender that is dead or has no root actor clears it.
    LastDamageSender = senderRoot;
    const std::int32_t dealt = std::max(damage, 0);
    const std::int32_t before = m_hp;
    m_hp = std::max(0, before - dealt);
    // With 30 of 100 hit points left, a hit of 50 gives dealt 50, taken 30, share 0.3 and kill
    // true.
    const std::int32_t taken = before - m_hp;
    const bool kill = before > 0 && m_hp == 0;
    if (kill) Destroy();
    // maxHp 0 with hp above 0 cannot be reached through Born; guard the share anyway.
    const float share = m_maxHp > 0 ? static_cast<float>(taken) / static_cast<float>(m_maxHp) : 0.0f;
    const engine::Ref<Building> alive(this);
    if (senderRoot != nullptr) {
        auto* applied = GameEvent::Create<Actor_ApplyDamage>();
        applied->damageDelt = dealt;
        applied->damageScale = damageScale;
        applied->damageReceive = taken;
        applied->damageReceiveScale = share;
        applied->kill = kill;
        applied->damageSender = sender;
        applied->receiver = this;
        senderRoot->dispatcher().SendMessage(applied);
    }
    // Checked again because a listener of the sender's message may have destroyed this building;
    // the results sit in locals.
    if (alive) SendReceiveDamage(dealt, taken, share, kill, senderRoot);
    return taken;
}

void Building::SendCreated() {
    dispatcher().SendMessage<Building_Created>();
}

void Building::SendBorn() {
    dispatcher().SendMessage<Building_Born>();
}

void Building::SendDestroyed() {
    dispatcher().SendMessage<Building_Destroyed>();
}

void Building::SendDisappear() {
    dispatcher().SendMessage<Building_Disappear>();
}

void Building::SendReceiveDamage(std::int32_t damageDelt, std::int32_t damageReceive,
                                 float damageReceiveScale, bool killed, Actor* sender) {
    auto* message = GameEvent::Create<Building_ReceiveDamage>();
    message->damageDelt = damageDelt;
    message->damageReceive = damageReceive;
    message->damageReceiveScale = damageReceiveScale;
    message->kill = killed;
    message->sender = sender;
    dispatcher().SendMessage(message);
}

void Building::VisitSimulatedState(engine::FieldVisitor& v) {
    LogicUnit::VisitSimulatedState(v);
    v.Field("destroyable", destroyable);
    v.Field("targetPosition", targetPosition);
}

void Building::VisitFields(engine::FieldVisitor& v) {
    LogicUnit::VisitFields(v);
    v.Field("destroyable", destroyable);
    v.Field("m_maxHp", m_maxHp);
    v.Field("State_Normal", State_Normal);
    v.Field("State_Destroyed", State_Destroyed);
    v.Field("State_Rebuild", State_Rebuild);
    v.Field("targetPosition", targetPosition);
    v.Field("occluderMesh", occluderMesh);
}
