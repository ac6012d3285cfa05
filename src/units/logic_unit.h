// The base of every simulated battle unit (actors, bullets, buildings): identity (registry id,
// team, kind), the links to its pose, body, collider and action player, its own event dispatcher,
// the twelve collision settings that its collider's filter follows, the routing of contacts and
// sensors into one hit hook and typed collision events, child units made from the logic-object
// pool, and the one description of its simulated state. The unit is the variable table its
// actions evaluate against.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "actionplayer/player.h"
#include "core/game_event_dispatcher.h"
#include "core/logic_behaviour.h"
#include "engine/field_visitor.h"
#include "engine/ref.h"
#include "engine/vector3.h"
#include "physics/combat/obstacle.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "physics/unit_filter_source.h"
#include "units/actor_info.h"
#include "variables/builtin_variables.h"
#include "variables/numeric_mod_table.h"
#include "variables/object.h"
#include "variables/variable_table.h"

class Actor;
class LogicTransform;

/// A unit's collision setting: 0 no contact with that kind, 1 reported without blocking, 2 reported
/// and blocking.
#define FRAY_UNIT_COLLISION_SETTING(Name) \
    std::int32_t Name() const {           \
        return m_collision.Name;          \
    }                                     \
    void set_##Name(std::int32_t value) { \
        m_collision.Name = value;         \
        UpdateFilterData();               \
    }

class LogicUnit : public LogicBehaviour,
                  public IVariableTable,
                  public IGameEventDispatcher,
                  public IHitEffectTarget,
                  public ::ActionPlayer::IGPBodyHolder,
                  public IFilterSource {
public:
    LogicUnit();
    ~LogicUnit() override;

    /// Registry id from the match manager; 0 while the unit is not registered.
    std::uint16_t id = 0;
    /// The actor that owns the unit: an actor itself once reset, the creator's root for a child.
    engine::Ref<Actor> rootActor;
    /// Catalogue entry of the hero that owns the unit (authored).
    engine::Ref<ActorInfoSO> actorInfo;
    /// The unit's animator runtime (authored; a presentation component, held by its base type).
    engine::Ref<engine::Component> AnimatorRuntime;
    /// The unit's physics body (authored).
    engine::Ref<::GPBody> GPBody;
    /// The unit's main collider (authored).
    engine::Ref<::GPCollider> GPCollider;
    /// The unit's action player (authored).
    engine::Ref<::ActionPlayer::Player> ActionPlayer;
    /// The unit that made this one through CreateUnit.
    engine::Ref<LogicUnit> Creator;
    /// Skin of the owning hero, passed on to created units.
    std::int32_t skinIndex = 0;
    /// Factor on incoming damage.
    float receiveDamageScale = 1.0f;
    /// Keep ContactRecord up to date.
    bool Physics_RecordContact = false;
    /// Radius used by hit tests and hit effects; actors set it on reset.
    float Physics_Radius = 0.0f;
    float Physics_Height = 0.0f;
    /// Root actor of the last damage taken.
    engine::Ref<Actor> LastDamageSender;
    HitEffectType m_hitEffectType = HitEffectType::Earth;
    /// Logic time at which the unit started (an actor restamps it at each birth).
    float m_birthTime = 0.0f;
    /// Owners of the colliders touching the unit's collider, while Physics_RecordContact is set.
    variables::List<variables::object> ContactRecord;

    // The twelve collision settings, as properties: every write updates the collider's filter.
    FRAY_UNIT_COLLISION_SETTING(Physics_CollideBorder)
    FRAY_UNIT_COLLISION_SETTING(Physics_CollideCliff)
    FRAY_UNIT_COLLISION_SETTING(Physics_CollideWall)
    FRAY_UNIT_COLLISION_SETTING(Physics_CollideWallThin)
    FRAY_UNIT_COLLISION_SETTING(Physics_CollideEnemyActor)
    FRAY_UNIT_COLLISION_SETTING(Physics_CollideEnemyBullet)
    FRAY_UNIT_COLLISION_SETTING(Physics_CollideEnemySolidBullet)
    FRAY_UNIT_COLLISION_SETTING(Physics_CollideEnemyBuilding)
    FRAY_UNIT_COLLISION_SETTING(Physics_CollideFriendlyActor)
    FRAY_UNIT_COLLISION_SETTING(Physics_CollideFriendlyBullet)
    FRAY_UNIT_COLLISION_SETTING(Physics_CollideFriendlySolidBullet)
    FRAY_UNIT_COLLISION_SETTING(Physics_CollideFriendlyBuilding)

    // Body and time properties.
    engine::Vector3 Physics_LinearVelocity() const;
    void set_Physics_LinearVelocity(engine::Vector3 value);
    engine::Vector3 Physics_LinearVelocityDirection() const { return Physics_LinearVelocity().normalized(); }
    engine::Vector3 Physics_Position() const;
    float Physics_Rotation() const;
    bool Physics_OnGround() const;
    float GravityScale() const;
    void set_GravityScale(float value);
    float BirthTime() const { return m_birthTime; }
    float LiveTime() const;
    /// hp / maxHp; writing sets hp to maxHp × value truncated toward zero.
    float hpScale() const;
    void set_hpScale(float value);
    /// The collider's world centre, or the pose's position without a collider.
    engine::Vector3 colliderCenter() const;
    ::LogicTransform* LogicTransform() const { return logicTransform.get(); }
    LogicUnit* self() { return this; }
    /// Registered in the logic tick.
    bool UnitEnabled() const { return logicEnable(); }
    /// actorInfo's name, or "(None Actor Info)".
    std::string ActorName() const;

    // Overridable values.
    LogicUnitTeam team() const override { return m_team; }
    virtual void set_team(LogicUnitTeam value);
    /// Hit points; a unit without any has none (reads 0, ignores writes).
    virtual std::int32_t hp() const { return 0; }
    virtual void set_hp(std::int32_t) {}
    virtual std::int32_t maxHp() const { return 0; }
    virtual void set_maxHp(std::int32_t) {}
    /// Factor on the damage the unit deals: its root actor's, 1 without one.
    virtual float finalDamageScale() const;
    virtual void set_finalDamageScale(float) {}
    LogicUnitType unitType() const override = 0;
    virtual bool uiVisible() const { return true; }

    // Tables, holders and targets.
    std::string name() const override { return node().name(); }
    NumericModTable* modTable() override;
    GameEventDispatcher& dispatcher() override { return *m_dispatcher; }
    ::GPBody* gpbody() override { return GPBody.get(); }
    HitEffectType hitEffectType() const override { return m_hitEffectType; }
    float radius() const override { return GetHitEffectRadius(); }
    engine::Vector3 position() const override { return colliderCenter(); }
    const UnitCollisionValues& collisionValues() const override { return m_collision; }
    /// A unit owns the logic behaviours on its object and below it.
    bool masterLogic() const override { return true; }

    /// The unit that sent an event on its own dispatcher; nullptr for any other dispatcher.
    static LogicUnit* SenderOf(const GameEventDispatcher* dispatcher);
    /// The nearest unit among the component's object and its parents; nullptr for none.
    static LogicUnit* GetParentLogicUnit(const engine::Component* component);

    /// Raises onFilterUpdate (after several settings were written directly).
    void UpdateFilterData() { onFilterUpdate.Raise(); }

    /// A child unit from the logic-object pool at the pose, with this unit's team, root actor and
    /// skin, not yet woken into the tick: the caller wakes it once it has set it up. Null for a
    /// null template (logged) or an empty pool.
    virtual LogicUnit* CreateUnit(LogicUnit* prefab, engine::Vector3 position, float rotation);
    /// Called on a new unit right after CreateUnit filled it.
    virtual void OnCreate(LogicUnit* creator) { (void)creator; }
    /// Asks the state machine to enter the named state. A forced transit happens at once, except
    /// inside the physics step (contact handlers), where it waits for the machine's next update.
    bool TryTransit(const std::string& stateName, bool force);
    /// Damage actually taken; a unit without hit points takes none.
    virtual std::int32_t ReceiveDamage(std::int32_t damage, LogicUnit* sender, float damageScale);
    /// The unit's collider started touching something that has an owner.
    virtual void OnHit(engine::Component* hitTarget, engine::Vector3 hitPoint);
    virtual float GetHitEffectRadius() const { return 0.0f; }

    // Ground and contact handlers, called by the physics layer.
    virtual void OnHitGround();
    virtual void OnLeaveGround();
    virtual void OnContactEnter(const GPContact& contact, ::GPCollider* selfCollider, ::GPCollider* other);
    virtual void OnSensorEnter(::GPCollider* selfCollider, ::GPCollider* other);
    virtual void OnContactExit(const GPContact& contact, ::GPCollider* selfCollider, ::GPCollider* other);
    virtual void OnSensorExit(::GPCollider* selfCollider, ::GPCollider* other);

    /// The state machine's current state, or nullptr without player, machine or state.
    const ::ActionPlayer::State* currentState() const;

    /// Lists every simulated field of the unit, in a fixed order. This one routine feeds the match
    /// state hash and its readable dump (match/unit_state_visitor.h); each kind of unit appends its own
    /// fields after those of its base.
    virtual void VisitSimulatedState(engine::FieldVisitor& v);

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    /// Subscribes the contact and ground handlers to the collider and body.
    void Awake() override;
    void OnDestroy() override;
    /// Clears ContactRecord and refreshes the filter.
    void LogicAwake() override;
    /// Stamps the birth time, resets the action player and registers with the match manager.
    void LogicStart() override;
    /// Leaves the match manager's registry.
    void OnLogicDestroy() override;

    /// Subscribes the body's ground handlers once (the base does it when the unit has a collider).
    void SubscribeGroundHandlers();

    LogicUnitTeam m_team = LogicUnitTeam::Neutral;
    UnitCollisionValues m_collision;

private:
    void RecordContact(engine::Component* owner);
    void ForgetContact(engine::Component* owner);
    void SendEnter(engine::Component* owner, engine::Vector3 hitPoint);
    void SendExit(engine::Component* owner);
    void UnsubscribeHandlers();

    std::unique_ptr<GameEventDispatcher> m_dispatcher;
    std::unique_ptr<NumericModTable> m_modTable;
    engine::Ref<::GPCollider> m_subscribedCollider;
    engine::Ref<::GPBody> m_subscribedBody;
};

#undef FRAY_UNIT_COLLISION_SETTING

namespace LogicUnitTeamExtension {
/// 0 for Neutral, 1 for the local player's team, 2 for the other team.
std::int32_t IdenticialIndex(LogicUnitTeam team);
}  // namespace LogicUnitTeamExtension
