/*
 * Gives a battle unit its physics access, its contact routing, its child units and its lifecycle.
 * Awake binds the handlers to the collider and body; LogicAwake and LogicStart then ready the unit
 * for the tick and register it, and OnLogicDestroy takes it out of the registry. A contact or
 * sensor start goes through the record, the OnHit hook and then SendEnter, which turns the owner's
 * class into a typed event on the unit's own dispatcher; an end goes through the record and
 * SendExit. Accessors tolerate a missing body, pose or player by falling back to a neutral value.
 */
#include "units/logic_unit.h"

#include <any>

#include "actionplayer/state.h"
#include "actionplayer/state_machine.h"
#include "core/delegate.h"
#include "core/logic_pool.h"
#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "engine/log.h"
#include "match/game_manager.h"
#include "physics/gp_world.h"
#include "units/actor.h"
#include "units/building.h"
#include "units/unit_events.h"
#include "units/units_registration.h"
#include "variables/cast_cache.h"

namespace {

// How many touching owners a unit usually has; reserved up front so that recording contacts does
// not allocate while a battle runs.
constexpr std::size_t kContactRecordReserve = 16;

// The constructor of this file-level object runs during static initialisation, so the unit types
// are registered without an explicit call from elsewhere.
struct Registrar {
    Registrar() { RegisterUnitTypes(); }
} registrar;

}  // namespace

// The sender is stored as an engine::Component* because SenderOf casts to exactly that type.
// Without the static_cast the std::any would hold a LogicUnit*, and SenderOf would return null for
// every unit.
LogicUnit::LogicUnit()
    : ContactRecord(std::make_shared<std::vector<variables::object>>()),
      m_dispatcher(std::make_unique<GameEventDispatcher>(std::any(static_cast<engine::Component*>(this)),
                                                         "LogicUnit")) {
    ContactRecord->reserve(kContactRecordReserve);
}

// Covers a unit deleted without OnDestroy. After OnDestroy has run, the subscription refs are
// empty and this call does nothing.
LogicUnit::~LogicUnit() {
    UnsubscribeHandlers();
}

// The pointer form of any_cast gives null instead of throwing when the sender has another type, so
// a dispatcher that belongs to something else is a normal case here.
LogicUnit* LogicUnit::SenderOf(const GameEventDispatcher* dispatcher) {
    if (dispatcher == nullptr) return nullptr;
    // Stored as a component, the form event tasks turn into the table they run on.
    engine::Component* const* unit = std::any_cast<engine::Component*>(&dispatcher->sender());
    return unit != nullptr ? variables::CachedDynamicCast<LogicUnit>(*unit) : nullptr;
}

LogicUnit* LogicUnit::GetParentLogicUnit(const engine::Component* component) {
    if (component == nullptr) return nullptr;
    return component->node().GetComponentInParent<LogicUnit>(true);
}

std::string LogicUnit::ActorName() const {
    const ActorInfoSO* info = actorInfo.get();
    return info != nullptr ? info->actorName : "(None Actor Info)";
}

// Created on first use, so a unit that is never asked for its modifiers does not carry a table.
// The pointer stays the same for the rest of the unit's life.
NumericModTable* LogicUnit::modTable() {
    if (!m_modTable) m_modTable = std::make_unique<NumericModTable>(this);
    return m_modTable.get();
}

// The team is stored before the raise, so a filter listener that reads team() sees the new value.
void LogicUnit::set_team(LogicUnitTeam value) {
    m_team = value;
    UpdateFilterData();
}

// An actor is its own root once reset, so the actor class needs its own override: falling back on
// this version would make it call itself without end.
float LogicUnit::finalDamageScale() const {
    const Actor* root = rootActor.get();
    return root != nullptr ? root->finalDamageScale() : 1.0f;
}

engine::Vector3 LogicUnit::Physics_LinearVelocity() const {
    const ::GPBody* body = GPBody.get();
    return body != nullptr ? body->linearVelocity() : engine::Vector3{0.0f, 0.0f, 0.0f};
}

// Without a body the write is dropped, and the getter goes on reading zero.
void LogicUnit::set_Physics_LinearVelocity(engine::Vector3 value) {
    if (::GPBody* body = GPBody.get()) body->SetLinearVelocity(value);
}

// The body wins over the pose when both exist; a unit with neither reads as the origin.
engine::Vector3 LogicUnit::Physics_Position() const {
    if (const ::GPBody* body = GPBody.get()) return body->position();
    if (const ::LogicTransform* pose = logicTransform.get()) return pose->position();
    return {0.0f, 0.0f, 0.0f};
}

// Uses the same order as Physics_Position, so position and rotation come from the same source.
float LogicUnit::Physics_Rotation() const {
    if (const ::GPBody* body = GPBody.get()) return body->rotation();
    if (const ::LogicTransform* pose = logicTransform.get()) return pose->plainRotation();
    return 0.0f;
}

// A unit without a body counts as not on the ground, though it is not airborne either.
bool LogicUnit::Physics_OnGround() const {
    const ::GPBody* body = GPBody.get();
    return body != nullptr && !body->airborne();
}

float LogicUnit::GravityScale() const {
    const ::GPBody* body = GPBody.get();
    return body != nullptr ? body->gravityScale() : 0.0f;
}

void LogicUnit::set_GravityScale(float value) {
    if (::GPBody* body = GPBody.get()) body->set_gravityScale(value);
}

float LogicUnit::LiveTime() const {
    return LogicTime::logicTime() - m_birthTime;
}

// Both values are cast before dividing: 450 of 600 gives 0.75, where integer division would give
// 0.
float LogicUnit::hpScale() const {
    return static_cast<float>(hp()) / static_cast<float>(maxHp());
}

// Goes through the virtual set_hp, so a subclass's own handling of hit points applies. With maxHp
// 999, a scale of 0.5 gives 499.5 and sets 499.
void LogicUnit::set_hpScale(float value) {
    set_hp(intarith::FloatToInt(static_cast<float>(maxHp()) * value));
}

// The collider is asked only when it is attached to a body; otherwise the pose stands in for it.
engine::Vector3 LogicUnit::colliderCenter() const {
    const ::GPCollider* collider = GPCollider.get();
    if (collider != nullptr && collider->body != nullptr) return collider->worldCenter();
    if (const ::LogicTransform* pose = logicTransform.get()) return pose->position();
    return {0.0f, 0.0f, 0.0f};
}

const ::ActionPlayer::State* LogicUnit::currentState() const {
    const ::ActionPlayer::Player* player = ActionPlayer.get();
    if (player == nullptr) return nullptr;
    const ::ActionPlayer::StateMachine* machine = player->stateMachine();
    return machine != nullptr ? machine->currentState : nullptr;
}

// The child is linked in two ways: Creator is the direct maker, while rootActor is passed down
// unchanged. If an actor makes a bullet and that bullet makes another, the second has the bullet
// as Creator and still the actor as root.
LogicUnit* LogicUnit::CreateUnit(LogicUnit* prefab, engine::Vector3 position, float rotation) {
    if (prefab == nullptr) {
        engine::Debug::LogError("Create Unit Prefab Null ");
        return nullptr;
    }
    // The rotation is a single angle about the vertical axis, so the other two angles are zero.
    auto* unit = LogicPoolExtension::Spawn<LogicUnit>(prefab, position, {0.0f, rotation, 0.0f}, true);
    if (unit == nullptr) return nullptr;
    unit->Creator = this;
    unit->rootActor = rootActor;
    unit->skinIndex = skinIndex;
    // Writing m_team directly skips set_team, which is why the filter is refreshed by hand on the
    // next line. OnCreate comes last so that the hook finds team, root and skin already filled in.
    unit->m_team = m_team;
    unit->UpdateFilterData();
    unit->OnCreate(this);
    return unit;
}

bool LogicUnit::TryTransit(const std::string& stateName, bool force) {
    ::ActionPlayer::Player* player = ActionPlayer.get();
    if (player == nullptr) return false;
    ::ActionPlayer::StateMachine* machine = player->stateMachine();
    if (machine == nullptr) return false;
    ::ActionPlayer::State* state = machine->GetState(stateName);
    // An unknown state name leaves the machine as it was and is reported only through the return
    // value.
    if (state == nullptr) return false;
    // Inside the physics step a forced transit would run state code from a contact callback.
    if (force && !GPWorld::stepping)
        machine->ForceTransit(state);
    else
        machine->Transit(state);
    // True means that the state exists and was asked for, not that the machine has already entered
    // it.
    return true;
}

std::int32_t LogicUnit::ReceiveDamage(std::int32_t damage, LogicUnit* sender, float damageScale) {
    (void)damage;
    (void)sender;
    (void)damageScale;
    return 0;
}

void LogicUnit::OnHit(engine::Component* hitTarget, engine::Vector3 hitPoint) {
    (void)hitTarget;
    (void)hitPoint;
}

// The event goes out on the unit's own dispatcher, so listeners subscribe per unit. An override
// that does not call this version silences the event.
void LogicUnit::OnHitGround() {
    dispatcher().SendMessage<Unit_HitGround>();
}

void LogicUnit::OnLeaveGround() {
    dispatcher().SendMessage<Unit_LeaveGround>();
}

// Handles a solid touch. The contact is recorded first, so OnHit and the event's listeners already
// find the owner in ContactRecord.
void LogicUnit::OnContactEnter(const GPContact& contact, ::GPCollider* selfCollider, ::GPCollider* other) {
    engine::Component* owner = other != nullptr ? other->userData() : nullptr;
    RecordContact(owner);
    // The hit point is taken at the height of this unit's own collider centre, or at
    // colliderCenter() when the collider has no body.
    const float height = selfCollider != nullptr && selfCollider->body != nullptr
                             ? selfCollider->worldHeightCenter()
                             : colliderCenter().y;
    const engine::Vector3 hitPoint = contact.GetWorldManifold().GetMidPoint(height);
    if (owner == nullptr) return;
    // OnHit can be overridden and may destroy this unit. The Ref then tests false, and SendEnter
    // is not run on a dead object.
    const engine::Ref<LogicUnit> alive(this);
    OnHit(owner, hitPoint);
    if (alive) SendEnter(owner, hitPoint);
}

void LogicUnit::OnSensorEnter(::GPCollider* selfCollider, ::GPCollider* other) {
    (void)selfCollider;
    engine::Component* owner = other != nullptr ? other->userData() : nullptr;
    RecordContact(owner);
    if (owner == nullptr) return;
    // A sensor overlap comes without a contact manifold, so the other collider's centre serves as
    // the hit point, or this unit's own centre if the other has no body.
    const engine::Vector3 hitPoint = other->body != nullptr ? other->worldCenter() : colliderCenter();
    const engine::Ref<LogicUnit> alive(this);
    OnHit(owner, hitPoint);
    if (alive) SendEnter(owner, hitPoint);
}

// Solid and sensor touches end alike. The call is virtual, so an override of OnSensorExit also
// receives the end of solid contacts.
void LogicUnit::OnContactExit(const GPContact& contact, ::GPCollider* selfCollider, ::GPCollider* other) {
    (void)contact;
    OnSensorExit(selfCollider, other);
}

void LogicUnit::OnSensorExit(::GPCollider* selfCollider, ::GPCollider* other) {
    (void)selfCollider;
    engine::Component* owner = other != nullptr ? other->userData() : nullptr;
    // Removed before the event is sent, so exit listeners no longer find the owner in the list.
    ForgetContact(owner);
    if (owner != nullptr) SendExit(owner);
}

// Keeps the list free of duplicates: an owner that touches with two colliders is entered once. The
// linear scan is fine for the few owners a unit touches.
void LogicUnit::RecordContact(engine::Component* owner) {
    if (!Physics_RecordContact || owner == nullptr) return;
    const variables::object box = variables::Box(owner);
    for (const variables::object& entry : *ContactRecord)
        if (variables::SameObject(entry, box)) return;
    ContactRecord->push_back(box);
}

void LogicUnit::ForgetContact(engine::Component* owner) {
    if (!Physics_RecordContact || owner == nullptr) return;
    const variables::object box = variables::Box(owner);
    std::vector<variables::object>& list = *ContactRecord;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!variables::SameObject(list[i], box)) continue;
        // The last entry fills the gap, which avoids shifting but changes the order: removing B
        // from A, B, C, D leaves A, D, C. One removal is enough because RecordContact refuses
        // duplicates.
        list[i] = list.back();
        list.pop_back();
        return;
    }
}

namespace {

/// A bullet is a unit of a bullet kind that is neither an actor nor a building.
LogicUnit* AsBullet(engine::Component* owner) {
    auto* unit = variables::CachedDynamicCast<LogicUnit>(owner);
    if (unit == nullptr) return nullptr;
    const LogicUnitType kind = unit->unitType();
    return kind == LogicUnitType::Bullet || kind == LogicUnitType::SolidBullet ? unit : nullptr;
}

}  // namespace

// The first matching kind wins and exactly one event is sent; an owner of no listed kind sends
// nothing. Each message is filled before it is sent, since listeners read the hit point and target
// from it.
void LogicUnit::SendEnter(engine::Component* owner, engine::Vector3 hitPoint) {
    // OnHit ran just before and may have destroyed the owner.
    if (!engine::IsAlive(owner)) return;
    if (auto* actor = variables::CachedDynamicCast<Actor>(owner)) {
        auto* message = GameEvent::Create<Unit_CollisionActorEnter>();
        message->hitPoint = hitPoint;
        message->actor = actor;
        dispatcher().SendMessage(message);
    } else if (LogicUnit* bullet = AsBullet(owner)) {
        auto* message = GameEvent::Create<Unit_CollisionBulletEnter>();
        message->hitPoint = hitPoint;
        message->bullet = bullet;
        dispatcher().SendMessage(message);
    } else if (auto* building = variables::CachedDynamicCast<Building>(owner)) {
        auto* message = GameEvent::Create<Unit_CollisionBuildingEnter>();
        message->hitPoint = hitPoint;
        message->building = building;
        dispatcher().SendMessage(message);
    } else if (auto* obstacle = variables::CachedDynamicCast<Obstacle>(owner)) {
        auto* message = GameEvent::Create<Unit_CollisionObstacleEnter>();
        message->hitPoint = hitPoint;
        message->obstacle = obstacle;
        dispatcher().SendMessage(message);
    }
}

// Tests the kinds in the same order as SendEnter, so an owner gets an exit event of the same kind
// as its enter event. Keep the two chains in step when adding a kind.
void LogicUnit::SendExit(engine::Component* owner) {
    if (!engine::IsAlive(owner)) return;
    if (auto* actor = variables::CachedDynamicCast<Actor>(owner)) {
        auto* message = GameEvent::Create<Unit_CollisionActorExit>();
        message->actor = actor;
        dispatcher().SendMessage(message);
    } else if (LogicUnit* bullet = AsBullet(owner)) {
        auto* message = GameEvent::Create<Unit_CollisionBulletExit>();
        message->bullet = bullet;
        dispatcher().SendMessage(message);
    } else if (auto* building = variables::CachedDynamicCast<Building>(owner)) {
        auto* message = GameEvent::Create<Unit_CollisionBuildingExit>();
        message->building = building;
        dispatcher().SendMessage(message);
    } else if (auto* obstacle = variables::CachedDynamicCast<Obstacle>(owner)) {
        auto* message = GameEvent::Create<Unit_CollisionObstacleExit>();
        message->obstacle = obstacle;
        dispatcher().SendMessage(message);
    }
}

void LogicUnit::Awake() {
    LogicBehaviour::Awake();
    ::GPCollider* collider = GPCollider.get();
    // A unit without a collider stops here, so its ground handlers are not subscribed either; such
    // a unit has to call SubscribeGroundHandlers itself.
    if (collider == nullptr) return;
    collider->onContactEnter.Add(
        Delegate<void(const GPContact&, ::GPCollider*, ::GPCollider*)>::Bind<&LogicUnit::OnContactEnter>(
            this));
    collider->onContactExit.Add(
        Delegate<void(const GPContact&, ::GPCollider*, ::GPCollider*)>::Bind<&LogicUnit::OnContactExit>(
            this));
    collider->onSensorEnter.Add(
        Delegate<void(::GPCollider*, ::GPCollider*)>::Bind<&LogicUnit::OnSensorEnter>(this));
    collider->onSensorExit.Add(
        Delegate<void(::GPCollider*, ::GPCollider*)>::Bind<&LogicUnit::OnSensorExit>(this));
    // GPCollider is a public field and may later point elsewhere, so the collider actually
    // subscribed to is remembered for UnsubscribeHandlers.
    m_subscribedCollider = collider;
    SubscribeGroundHandlers();
}

void LogicUnit::SubscribeGroundHandlers() {
    ::GPBody* body = GPBody.get();
    // Makes a repeated call for the same body harmless. A second subscription would send every
    // landing event twice.
    if (body == nullptr || m_subscribedBody.get() == body) return;
    body->onHitGround.Add(Delegate<void()>::Bind<&LogicUnit::OnHitGround>(this));
    body->onLeaveGround.Add(Delegate<void()>::Bind<&LogicUnit::OnLeaveGround>(this));
    m_subscribedBody = body;
}

// Each delegate is bound again from the same method and object, and Remove finds the subscription
// by that match. A handler added in Awake needs its counterpart here.
void LogicUnit::UnsubscribeHandlers() {
    if (::GPCollider* collider = m_subscribedCollider.get()) {
        collider->onContactEnter.Remove(
            Delegate<void(const GPContact&, ::GPCollider*, ::GPCollider*)>::Bind<&LogicUnit::OnContactEnter>(
                this));
        collider->onContactExit.Remove(
            Delegate<void(const GPContact&, ::GPCollider*, ::GPCollider*)>::Bind<&LogicUnit::OnContactExit>(
                this));
        collider->onSensorEnter.Remove(
            Delegate<void(::GPCollider*, ::GPCollider*)>::Bind<&LogicUnit::OnSensorEnter>(this));
        collider->onSensorExit.Remove(
            Delegate<void(::GPCollider*, ::GPCollider*)>::Bind<&LogicUnit::OnSensorExit>(this));
    }
    if (::GPBody* body = m_subscribedBody.get()) {
        body->onHitGround.Remove(Delegate<void()>::Bind<&LogicUnit::OnHitGround>(this));
        body->onLeaveGround.Remove(Delegate<void()>::Bind<&LogicUnit::OnLeaveGround>(this));
    }
    // With the refs empty, a second call from the destructor finds nothing to remove.
    m_subscribedCollider.reset();
    m_subscribedBody.reset();
}

void LogicUnit::OnDestroy() {
    // The collider and body may outlive this component (a component removed on its own).
    UnsubscribeHandlers();
    LogicBehaviour::OnDestroy();
}

void LogicUnit::LogicAwake() {
    if (::GPBody* body = GPBody.get()) body->userData = this;
    // Clearing keeps the vector's capacity, so the space reserved in the constructor is still
    // there for the new life.
    ContactRecord->clear();
    UpdateFilterData();
}

// The birth time is stamped before the player is reset, so anything the reset runs reads a fresh
// LiveTime(). Registration comes last, when the unit is ready to be found.
void LogicUnit::LogicStart() {
    m_birthTime = LogicTime::logicTime();
    if (::ActionPlayer::Player* player = ActionPlayer.get()) player->ResetPlayer();
    GameManager::RegisterUnit(this);
}

// Counterpart of the registration in LogicStart.
void LogicUnit::OnLogicDestroy() {
    GameManager::UnregisterUnit(this);
}

// Most values come from getters, so they are copied into locals first and the visitor is handed a
// snapshot; writing to them would not change the unit.
void LogicUnit::VisitSimulatedState(engine::FieldVisitor& v) {
    std::int32_t unitId = id;
    // Enumerations as their numbers: the walk runs at every report and must not look names up.
    auto unitTeam = static_cast<std::int32_t>(team());
    auto kind = static_cast<std::int32_t>(unitType());
    engine::Vector3 position{0.0f, 0.0f, 0.0f};
    float rotation = 0.0f;
    // A unit without a pose reports zero position and rotation, so the list of fields keeps the
    // same length for every unit.
    if (const ::LogicTransform* pose = logicTransform.get()) {
        position = pose->position();
        rotation = pose->plainRotation();
    }
    engine::Vector3 velocity{0.0f, 0.0f, 0.0f};
    if (const ::GPBody* body = GPBody.get()) velocity = body->linearVelocity();
    std::int32_t hitPoints = hp();
    std::int32_t maxHitPoints = maxHp();
    // An index of -1 with time 0 stands for having no current state.
    std::int32_t stateIndex = -1;
    float stateTime = 0.0f;
    if (const ::ActionPlayer::State* state = currentState()) {
        stateIndex = state->index();
        stateTime = state->stateTime();
    }
    // The state hash depends on this order, so moving, adding or dropping a field changes the hash
    // of every unit.
    v.Field("id", unitId);
    v.Field("team", unitTeam);
    v.Field("unitType", kind);
    v.Field("position", position);
    v.Field("rotation", rotation);
    v.Field("velocity", velocity);
    v.Field("hp", hitPoints);
    v.Field("maxHp", maxHitPoints);
    v.Field("stateIndex", stateIndex);
    v.Field("stateTime", stateTime);
}

// Unlike the simulated walk, this one hands over the members themselves, so a visitor can write to
// them.
void LogicUnit::VisitFields(engine::FieldVisitor& v) {
    LogicBehaviour::VisitFields(v);
    v.Field("actorInfo", actorInfo);
    v.Field("AnimatorRuntime", AnimatorRuntime);
    v.Field("GPBody", GPBody);
    v.Field("GPCollider", GPCollider);
    v.Field("ActionPlayer", ActionPlayer);
    v.Field("skinIndex", skinIndex);
    v.Field("receiveDamageScale", receiveDamageScale);
    v.Field("Physics_RecordContact", Physics_RecordContact);
    // The keys here differ from the member names, so renaming a member must not change its key. A
    // visitor that writes these values bypasses the setters; the filter follows at the next
    // UpdateFilterData, such as the one in LogicAwake.
    v.Field("m_Physics_CollideBorder", m_collision.Physics_CollideBorder);
    v.Field("m_Physics_CollideCliff", m_collision.Physics_CollideCliff);
    v.Field("m_Physics_CollideWall", m_collision.Physics_CollideWall);
    v.Field("m_Physics_CollideWallThin", m_collision.Physics_CollideWallThin);
    v.Field("m_Physics_CollideEnemyActor", m_collision.Physics_CollideEnemyActor);
    v.Field("m_Physics_CollideEnemyBullet", m_collision.Physics_CollideEnemyBullet);
    v.Field("m_Physics_CollideEnemySolidBullet", m_collision.Physics_CollideEnemySolidBullet);
    v.Field("m_Physics_CollideEnemyBuilding", m_collision.Physics_CollideEnemyBuilding);
    v.Field("m_Physics_CollideFriendlyActor", m_collision.Physics_CollideFriendlyActor);
    v.Field("m_Physics_CollideFriendlyBullet", m_collision.Physics_CollideFriendlyBullet);
    v.Field("m_Physics_CollideFriendlySolidBullet", m_collision.Physics_CollideFriendlySolidBullet);
    v.Field("m_Physics_CollideFriendlyBuilding", m_collision.Physics_CollideFriendlyBuilding);
    v.Field("Physics_Radius", Physics_Radius);
    v.Field("Physics_Height", Physics_Height);
    v.Field("hitEffectType", m_hitEffectType);
    v.Field("m_team", m_team);
}

// The result is relative to the local player: the same team gives 1 on one player's machine and 2
// on the opponent's. It therefore must not feed simulated state.
std::int32_t LogicUnitTeamExtension::IdenticialIndex(LogicUnitTeam team) {
    // Tested first, so Neutral gives 0 whatever the player's team is.
    if (team == LogicUnitTeam::Neutral) return 0;
    return team == GameManager::playerTeam() ? 1 : 2;
}
