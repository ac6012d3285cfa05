// The living unit and base of every hero: hit points and MP, the life cycle born, dead, disappeared,
// damage with the receive scale and lethal protection, heals and regeneration, and the hit
// reactions: the hit state of the action graph, pushes accumulated as signed squares, stun, freeze
// frames and wall impacts. The actor drives its own state machine once per logic update, so that a
// freeze holds it still.
#pragma once

#include <cstdint>
#include <string>

#include "actionplayer/callback_list.h"
#include "engine/ref.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "match/input_command.h"
#include "units/actor_ai_controller.h"
#include "units/actor_events.h"
#include "units/injury_type.h"
#include "units/logic_unit.h"

class Actor : public LogicUnit {
public:
    static constexpr float IMPACT_WALL_COSINE = 0.707f;
    static constexpr float JUGGLE_FACE_UP_ANGLE = 45.0f;
    static constexpr float JUGGLE_PUSH_SCALE = 0.65f;
    static constexpr float JUGGLE_PUSH_DEFAULT_Y = 9.0f;
    static inline float MAX_JUGGLE_ANIMATION_SPEED = 3.0f;

    Actor();

    /// The actor's visual model (authored, presentation).
    engine::Ref<engine::Node> ActorModel;
    /// The bot controller among the actor's children (authored).
    engine::Ref<ActorAIController> AIController;
    /// The player that steers the actor; -1 for none.
    std::int32_t PlayerId = -1;
    std::string PlayerName;
    std::int32_t m_hp = 0;
    std::int32_t m_maxHp = 0;
    /// Regeneration waits this long after the last damage (seconds).
    float hpRecoverDelay = 0.0f;
    std::int32_t hpRecover = 0;
    /// Regeneration in percent of maxHp.
    float hpRecoverPercent = 0.0f;
    float mp = 0.0f;
    float maxMp = 6000.0f;
    float mpRecoverDuration = 0.0f;
    float mpBonusScale = 1.0f;
    std::int32_t balance = 0;
    std::int32_t baseBalance = 0;
    /// From birth until the actor disappears; a dead body stays alive until then.
    bool alive = false;
    bool pointTaker = true;
    bool visibleToEnemy = false;
    bool visibleToEnemyCache = false;
    // Names of the action graph's states.
    std::string State_Idle, State_Move, State_Attack, State_Skill0, State_Skill1, State_Skill2, State_Ultra,
        State_Born, State_Hit_Stand, State_Hit_StandBack, State_Hit_Juggle, State_Hit_JuggleDown,
        State_Hit_JuggleAway, State_Hit_JuggleSpin, State_Hit_JuggleOnWall, State_Hit_Stun, State_Fall,
        State_FallAway, State_FallOnWall, State_Rise, State_RiseB, State_Roll, State_Die, State_Die_Cliff;
    std::string State_InstantRespawn = "InstantRespawn";
    float JuggleAnimeSpeed = 1.0f;
    /// Angle of the last applied push, degrees.
    float JuggleAngle = 0.0f;
    float SightRadius = 20.0f;
    float MoveSpeedScale = 1.0f;
    bool CanControl = true;
    bool IsBlind = false;
    // Body flags, set by the action graph's states.
    bool IsAirborneBody = false;
    bool IsDodgingBody = false;
    bool IsJuggleBody = false;
    bool IsLyingBody = false;
    bool IsSuperBalanced = false;
    bool IsDeadBody = false;
    bool IsInfraredExposed = false;
    bool IsStealth = false;
    bool IsCompleteStealth = false;
    bool IsHit = false;
    /// Set by StrikeAction, cleared by the next late update.
    bool OnStrike = false;
    bool SoftPushApply = true;
    bool SoftPushReceive = false;
    bool UIHide = false;
    /// Last position on the ground while alive, above height -5.
    engine::Vector3 LastOnGroundPosition{0.0f, 0.0f, 0.0f};
    float RollDistanceScale = 1.0f;
    float RollSpeedScale = 1.0f;
    /// Extra factor on the damage dealt while at full hit points.
    float FoolDamageScale = 1.0f;
    float damageScale = 1.0f;
    /// Extra factor on damage dealt to a target in a hit reaction.
    float HitDamageScale = 1.0f;
    float MpDamageBonusScale = 1.0f;
    /// Life steal: share of the damage dealt that heals this actor.
    float DamageRecoverScale = 0.0f;
    float Const_DefaultMoveSpeed = 6.0f;
    float Const_DefaultMoveAcceleration = 60.0f;
    float Const_DefaultTurnSpeed = 720.0f;
    float Const_Radius = 0.5f;
    float Const_Height = 1.8f;
    float Const_SightRadius = 20.0f;
    float Const_DefaultFriction = 30.0f;
    float Const_DefaultDamping = 0.0f;
    bool CanSeeThrough = false;
    /// Last logic frame of the current freeze.
    std::int32_t m_freezeFrame = -1;
    bool m_freezeHit = false;
    /// Accumulated push in signed squares.
    engine::Vector3 m_pushForceSQ{0.0f, 0.0f, 0.0f};
    float m_freezeDir = 0.0f;
    /// Logic time at which the stun ends.
    float m_stunTime = 0.0f;
    bool m_impactWall = false;
    float m_impactWallBounceAngel = 0.0f;
    engine::Vector3 m_preFreezeVelocity{0.0f, 0.0f, 0.0f};
    engine::Vector3 m_lockFreezePosition{0.0f, 0.0f, 0.0f};
    float m_lockFreezeRotation = 0.0f;
    float m_lastDamageTime = -100.0f;
    engine::Ref<Actor> LastJuggleAwaySender;
    /// Share of damage removed by lethal protection; 0 switches it off.
    float LethalProtectionRatio = 0.0f;
    /// Recharge, 1 = ready.
    float LethalProtectionCDValue = 1.0f;
    float LethalProtectionCDDuration = 0.0f;
    float LethalProtectionStartTime = 0.0f;
    float LethalProtectionDuration = 0.0f;

    // Overrides of the unit's values.
    std::int32_t hp() const override { return m_hp; }
    void set_hp(std::int32_t value) override { m_hp = value; }
    std::int32_t maxHp() const override { return m_maxHp; }
    /// 0 is ignored; otherwise hp keeps its share (integer division, within [1, value]; 0 stays 0).
    void set_maxHp(std::int32_t value) override;
    float finalDamageScale() const override;
    LogicUnitType unitType() const override { return LogicUnitType::Actor; }
    bool uiVisible() const override;
    float GetHitEffectRadius() const override { return Physics_Radius; }

    // Properties.
    virtual bool canGainMP() const { return alive; }
    bool OnImpactWall() const { return m_impactWall; }
    float OnImpactWallBounceAngel() const { return m_impactWallBounceAngel; }
    bool IsAirborne() const;
    /// IsAirborne() for the position Physics_Position() gave.
    bool IsAirborneAt(engine::Vector3 position) const;
    bool IsStun() const;
    float Friction() const;
    void set_Friction(float value);
    float Damping() const;
    void set_Damping(float value);
    float MoveSpeed() const { return MoveSpeedScale * Const_DefaultMoveSpeed; }
    engine::Vector2 Current_LocalVelocity() const;
    engine::Vector2 Current_LocalNormalizedVelocity() const;
    float Current_Speed() const;
    float Current_NormalizedSpeed() const;
    float Current_VerticalSpeed() const;
    float Current_FaceAngle() const;
    engine::Vector3 Current_FaceDirection() const;
    bool Func_DisableLogicCollision() const { return false; }
    void set_Func_DisableLogicCollision(bool) { DisableLogicCollision(); }
    std::int32_t Func_FreezeFrameBeHit() const { return 0; }
    void set_Func_FreezeFrameBeHit(std::int32_t count) { FreezeFrame(count, true); }
    bool freezingFrame() const;
    bool freezingFrameShake() const { return freezingFrame() && m_freezeHit; }
    bool freezeHit() const { return m_freezeHit; }
    float mpScale() const { return mp / maxMp; }
    bool LethalProtecting() const;
    /// The player's PP scale in the PP manager; 1 and ignored writes while there is none.
    float PPBonusScale() const;
    void set_PPBonusScale(float value);

    // Damage, heals, MP.
    std::int32_t ReceiveDamage(std::int32_t damage, LogicUnit* sender, float damageScale) override;
    /// Heals an actor whose hit points are not 0.
    void Heal(std::int32_t heal, Actor* sender);
    void HealInternal(std::int32_t heal, Actor* sender);
    /// Adds MP; never lowers it and never passes maxMp.
    void BonusMp(float value);

    // Hit reactions.
    virtual void StrikeAction(InjuryType injuryType, engine::Vector3 pushForce, bool turnVictim,
                              bool breakSuperBody, Actor* senderRootActor);
    /// The state to enter for a hit; nullptr for none.
    const std::string* GetHitState(InjuryType injuryType, bool forceStun) const;
    void Stun(float time);
    void AddStun(float time);
    /// Freezes for count logic frames (twice as many at 60 per second); a running freeze is
    /// extended, never shortened.
    virtual void FreezeFrame(std::int32_t count, bool beHit);

    // Commands and events.
    /// One input command of the running frame addressed to this actor's player (the command
    /// executor calls it for every command but equipment commands).
    void ApplyCommand(const InputCommand& command);
    /// What the actor does with a command; nothing here (the player actor turns it into key states
    /// and button events).
    virtual void OnApplyCommand(const InputCommand& command) { (void)command; }
    /// The last command applied (a copy).
    const InputCommand& lastCommand() const { return m_lastCommand; }
    /// Sends a field-less event type on the actor's dispatcher.
    template <class T>
    void SendButtonEvent() {
        dispatcher().SendMessage<T>();
    }

    // Life cycle.
    void Born();
    /// Hit points 0 and Actor_Dead, without a state change.
    void Die();
    /// The state machine stopped or the actor left: no longer alive, no unit collision.
    void Disappear();
    /// Kills a living actor at once: hit points 0, Actor_Dead, then the forced transit to
    /// State_Die_Cliff. An actor already at 0 hit points is left alone.
    void KillActorCliff();
    virtual void ResetActor();
    virtual void OnResetActor() {}
    virtual void ResetLogicCollision();
    void DisableLogicCollision();
    void ResetStateNames();

    /// The wall-impact test of one pre-solve contact (public for the contact routing and tests).
    void OnPreSolve(const GPContact& contact, ::GPCollider* selfCollider, ::GPCollider* other);

    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void LogicStart() override;
    void LogicUpdate() override;
    void LogicLateUpdate() override;
    void OnLogicDestroy() override;
    /// Regeneration, strike flag and last ground position; then the late update recharges the
    /// lethal protection.
    virtual void OnLogicLateUpdate();

private:
    void ApplyPush();
    void SendDead();
    void OnMachineStop();
    void SubscribePreSolve();
    void UnsubscribePreSolve();
    void UnsubscribeMachine();

    InputCommand m_lastCommand;
    engine::Ref<::GPCollider> m_preSolveCollider;
    ::ActionPlayer::StateMachine* m_stopMachine = nullptr;
    ::ActionPlayer::CallbackList<::ActionPlayer::State*>::Id m_stopId = 0;
};
