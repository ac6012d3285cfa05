// Lilith, a fighter: the ghost charge (skill 0) that spends energy, the strike (skill 1), the soul
// blast (skill 2) and the puppet ultimate. The skill values that the puppet shares with its Lilith
// are overridable properties over protected fields, so that the puppet can read and write its
// Lilith's values instead of its own.
#pragma once

#include <cstdint>
#include <string>

#include "actionplayer/player.h"
#include "engine/component.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/vector3.h"
#include "units/fighter_actor.h"

// The virtual accessors are what lets the puppet redirect a value. Code that reads an m_ field
// directly gets this object's own copy and bypasses the redirection, so shared values should be
// reached through their accessors. The plain public fields cannot be redirected: a puppet has its
// own copy of each of them, whatever its Lilith holds.
class Lilith_Actor : public Fighter_Actor {
public:
    engine::Ref<engine::Node> Const_GhostModel;
    engine::Ref<engine::Component> Const_GhostAnimator;
    // A plain field, so a change made on Lilith does not reach a puppet that is already following
    // her.
    float AttackSpeed = 1.0f;
    float SoulAttackRadiusScale = 1.0f;
    float AttackMoveSpeedScale = 0.8f;
    bool PlayGhostDisappearFX = false;

    // The shared skill values.
    virtual float Skill0_Const_DamageScaleMax() const { return m_skill0_Const_DamageScaleMax; }
    // Stored as given, without a range check. On a puppet that follows a Lilith, the override
    // writes to her and leaves the puppet's own field untouched.
    virtual void set_Skill0_Const_DamageScaleMax(float value) { m_skill0_Const_DamageScaleMax = value; }
    virtual float Skill0_Const_Duration() const { return m_skill0_Const_Duration; }
    virtual void set_Skill0_Const_Duration(float value) { m_skill0_Const_Duration = value; }
    virtual float Skill0_Const_MoveSpeed() const { return m_skill0_Const_MoveSpeed; }
    virtual void set_Skill0_Const_MoveSpeed(float value) { m_skill0_Const_MoveSpeed = value; }
    virtual float Skill0_Const_DamageRatio() const { return m_skill0_Const_DamageRatio; }
    virtual void set_Skill0_Const_DamageRatio(float value) { m_skill0_Const_DamageRatio = value; }
    virtual float Skill0_Const_CooldownTime() const { return m_skill0_Const_CooldownTime; }
    virtual void set_Skill0_Const_CooldownTime(float value) { m_skill0_Const_CooldownTime = value; }
    // The puppet does not override this accessor, so a puppet answers with its own rate, even
    // though its Skill0_DamageScale is taken from its Lilith.
    virtual float Skill0_ChargeRate() const { return m_skill0_ChargeRate; }
    // The rate is not clamped here but where the damage scale is computed. With a maximum of 3, a
    // rate of 0.5 gives 1 + (3 - 1) * 0.5 = 2, and a rate of 1.5 gives 3, the same as a rate of 1.
    virtual void set_Skill0_ChargeRate(float value) { m_skill0_ChargeRate = value; }
    // Like the charge rate, the recover speed and the gain per attack below are virtual but not
    // overridden by the puppet, so they stay separate for each object.
    virtual float Skill0_Const_DamageRatioRecoverSpeed() const {
        return m_skill0_Const_DamageRatioRecoverSpeed;
    }
    virtual void set_Skill0_Const_DamageRatioRecoverSpeed(float value) {
        m_skill0_Const_DamageRatioRecoverSpeed = value;
    }
    virtual float Skill0_Const_DamageRatioAddByAttack() const {
        return m_skill0_Const_DamageRatioAddByAttack;
    }
    virtual void set_Skill0_Const_DamageRatioAddByAttack(float value) {
        m_skill0_Const_DamageRatioAddByAttack = value;
    }
    // Returned by value, so a caller's copy stays valid when the name is changed later.
    virtual std::string State_Skill0_Back() const { return m_state_Skill0_Back; }
    virtual void set_State_Skill0_Back(std::string value) { m_state_Skill0_Back = std::move(value); }
    virtual std::string State_Skill0_Break() const { return m_state_Skill0_Break; }
    virtual void set_State_Skill0_Break(std::string value) { m_state_Skill0_Break = std::move(value); }
    virtual bool Skill0_StartDamageScaleCooldown() const { return m_skill0_StartDamageScaleCooldown; }
    virtual void set_Skill0_StartDamageScaleCooldown(bool value) {
        m_skill0_StartDamageScaleCooldown = value;
    }
    /// Lerp(1, Skill0_Const_DamageScaleMax, Skill0_ChargeRate), the rate clamped to [0, 1].
    virtual float Skill0_DamageScale() const;
    // Shared with the puppet: while it follows a Lilith, both objects give the same answer, and
    // setting it through either one changes it for both.
    virtual bool Skill0_IsGhostState() const { return m_skill0_IsGhostState; }
    virtual void set_Skill0_IsGhostState(bool value) { m_skill0_IsGhostState = value; }
    virtual float Skill0_StartTime() const { return m_skill0_StartTime; }
    virtual void set_Skill0_StartTime(float value) { m_skill0_StartTime = value; }
    // The four skill-1 values are shared as well, so a change made during the ultimate applies to
    // Lilith and her puppet alike.
    virtual std::int32_t Skill1_Const_Damage() const { return m_skill1_Const_Damage; }
    virtual void set_Skill1_Const_Damage(std::int32_t value) { m_skill1_Const_Damage = value; }
    virtual std::int32_t Skill1_Const_FreezeFrame() const { return m_skill1_Const_FreezeFrame; }
    virtual void set_Skill1_Const_FreezeFrame(std::int32_t value) { m_skill1_Const_FreezeFrame = value; }
    // Returned by value: to change one component, read the vector, alter the copy and hand it back
    // to the setter.
    virtual engine::Vector3 Skill1_Const_Push() const { return m_skill1_Const_Push; }
    virtual void set_Skill1_Const_Push(engine::Vector3 value) { m_skill1_Const_Push = value; }
    virtual float Skill1_Const_DistanceScale() const { return m_skill1_Const_DistanceScale; }
    virtual void set_Skill1_Const_DistanceScale(float value) { m_skill1_Const_DistanceScale = value; }
    // None of the skill-2 accessors is overridden by the puppet, so its soul blast values are its
    // own and must be set on the puppet itself.
    virtual float Skill2_Const_Radius() const { return m_skill2_Const_Radius; }
    virtual void set_Skill2_Const_Radius(float value) { m_skill2_Const_Radius = value; }
    virtual std::int32_t Skill2_Const_Damage() const { return m_skill2_Const_Damage; }
    virtual void set_Skill2_Const_Damage(std::int32_t value) { m_skill2_Const_Damage = value; }
    virtual std::int32_t Skill2_Const_BlastCount() const { return m_skill2_Const_BlastCount; }
    virtual void set_Skill2_Const_BlastCount(std::int32_t value) { m_skill2_Const_BlastCount = value; }
    virtual float Skill2_Const_BlastInterval() const { return m_skill2_Const_BlastInterval; }
    virtual void set_Skill2_Const_BlastInterval(float value) { m_skill2_Const_BlastInterval = value; }
    /// The soul blast generator's template.
    virtual LogicUnit* Skill2_Const_BlastGeneraterPrefab() const {
        // Hands out the raw pointer held by the reference, so check it for null before use.
        return m_skill2_Const_BlastGeneraterPrefab.get();
    }
    virtual void set_Skill2_Const_BlastGeneraterPrefab(LogicUnit* value) {
        m_skill2_Const_BlastGeneraterPrefab = value;
    }

    float Skill0_ReceiveDamageRatio = 0.5f;
    float Skill0_FreshHPScale = 0.3f;
    // The gate compares strictly: with 0.2 here, an energy of 0.2 is refused, while 0.21 passes if
    // the player-actor gate agrees.
    float Skill0_Const_EnergyMinimumCost = 0.2f;
    float Skill0_Const_EnergyCostSpeed = 0.2f;
    float Skill0_Const_EnergyChargeDuration = 10.0f;
    float Skill0_Const_EnergyMax = 1.0f;
    // Starts at 0, below the default minimum cost, so skill 0 stays unavailable until the energy
    // has risen above that cost.
    float Skill0_Energy = 0.0f;
    /// The ghostless body's template.
    engine::Ref<Actor> Skill0_Const_FreshPrefab;
    /// The ghostless body left behind (a live unit).
    engine::Ref<Actor> Skill0_FreshInstance;
    // Holds the action player rather than the state machine itself, which is reached through the
    // player's stateMachine().
    engine::Ref<::ActionPlayer::Player> Skill0_FreshStateMachine;
    engine::Vector3 Skill0_FreshInstancePosition{0.0f, 0.0f, 0.0f};
    float Skill0_FreshInstanceRotation = 0.0f;
    float Skill1_AttackStartSpeed = 1.0f;
    float Skill1_AttackAngle = 0.0f;
    float Skill1_Const_CDBonusTime = 0.0f;
    // Not virtual, unlike the two skill-0 state names, so a puppet uses its own name here.
    std::string State_Skill2_Ghost() const { return m_state_Skill2_Ghost; }
    void set_State_Skill2_Ghost(std::string value) { m_state_Skill2_Ghost = std::move(value); }
    float Ultra_AttackRadiusScale = 1.0f;
    /// The puppet's template.
    engine::Ref<Actor> Ultra_Const_PuppetPrefab;
    float Ultra_Const_Duration = 0.0f;
    /// The puppet of the running ultimate (a live unit).
    engine::Ref<Actor> Ultra_PuppetInstance;
    // The puppet reads this field on itself, not on its Lilith: it is the distance along the
    // recorded facing that the puppet's offset eases towards.
    float Ultra_ForwardOffset = 0.0f;

    /// The player-actor gate, and more energy than the minimum cost (an equal amount is not enough).
    bool Skill0_CanTransit() const override;

    // The puppet's override calls this first and then adds its own fields, so a field added here
    // also shows up in the puppet's state.
    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    // On a puppet, this and the other shared fields are only the fallback, used while it follows
    // no Lilith. At the default of 0 a full charge would scale to Lerp(1, 0, 1) = 0, so a maximum
    // above 1 has to be set for charging to raise the damage.
    float m_skill0_Const_DamageScaleMax = 0.0f;
    float m_skill0_Const_Duration = 0.0f;
    float m_skill0_Const_MoveSpeed = 0.0f;
    float m_skill0_Const_DamageRatio = 0.0f;
    float m_skill0_Const_CooldownTime = 0.0f;
    float m_skill0_ChargeRate = 0.0f;
    float m_skill0_Const_DamageRatioRecoverSpeed = 0.0f;
    float m_skill0_Const_DamageRatioAddByAttack = 0.0f;
    std::string m_state_Skill0_Back = "Skill0_Back";
    std::string m_state_Skill0_Break = "Skill0_Break";
    bool m_skill0_StartDamageScaleCooldown = false;
    bool m_skill0_IsGhostState = false;
    float m_skill0_StartTime = 0.0f;
    std::int32_t m_skill1_Const_Damage = 0;
    std::int32_t m_skill1_Const_FreezeFrame = 0;
    engine::Vector3 m_skill1_Const_Push{0.0f, 0.0f, 0.0f};
    float m_skill1_Const_DistanceScale = 0.0f;
    float m_skill2_Const_Radius = 0.0f;
    std::int32_t m_skill2_Const_Damage = 0;
    std::int32_t m_skill2_Const_BlastCount = 0;
    float m_skill2_Const_BlastInterval = 0.0f;
    engine::Ref<LogicUnit> m_skill2_Const_BlastGeneraterPrefab;
    std::string m_state_Skill2_Ghost = "Skill2_Ghost";

private:
    // Private, so the puppet reaches these values only through the two public visits of this
    // class.
    void VisitLilithValues(engine::FieldVisitor& v);
};
