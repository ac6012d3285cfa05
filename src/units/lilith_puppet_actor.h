// The puppet of Lilith's ultimate: a copy that replays its Lilith's movement and states a fixed
// number of logic frames late, shares her skill-0 and skill-1 values, and disappears as soon as
// her ultimate ends.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/vector3.h"
#include "units/lilith_actor.h"

class LilithPuppet_Actor : public Lilith_Actor {
public:
    /// One logic frame of the followed Lilith.
    struct StateRecord {
        engine::Vector3 position{0.0f, 0.0f, 0.0f};
        engine::Vector3 velocity{0.0f, 0.0f, 0.0f};
        float rotation = 0.0f;
        std::string stateName;
        float stateTime = 0.0f;
        bool freezeFrame = false;
        bool beHit = false;
    };

    /// The Lilith this puppet copies; none when its creator was not a Lilith.
    engine::Ref<Lilith_Actor> followActor;
    /// Logic frames of delay (authored).
    std::int32_t frameDelay = 0;
    bool playAsPuppet = false;
    float OffsetLerpScale = 0.15f;
    std::string State_Disappear = "Disappear";

    // The shared values read and write the followed Lilith's (the puppet's own without one).
    float Skill0_Const_DamageScaleMax() const override;
    void set_Skill0_Const_DamageScaleMax(float value) override;
    float Skill0_Const_Duration() const override;
    void set_Skill0_Const_Duration(float value) override;
    float Skill0_Const_MoveSpeed() const override;
    void set_Skill0_Const_MoveSpeed(float value) override;
    float Skill0_Const_DamageRatio() const override;
    void set_Skill0_Const_DamageRatio(float value) override;
    float Skill0_Const_CooldownTime() const override;
    void set_Skill0_Const_CooldownTime(float value) override;
    std::string State_Skill0_Back() const override;
    void set_State_Skill0_Back(std::string value) override;
    std::string State_Skill0_Break() const override;
    void set_State_Skill0_Break(std::string value) override;
    bool Skill0_StartDamageScaleCooldown() const override;
    void set_Skill0_StartDamageScaleCooldown(bool value) override;
    float Skill0_DamageScale() const override;
    bool Skill0_IsGhostState() const override;
    void set_Skill0_IsGhostState(bool value) override;
    float Skill0_StartTime() const override;
    void set_Skill0_StartTime(float value) override;
    std::int32_t Skill1_Const_Damage() const override;
    void set_Skill1_Const_Damage(std::int32_t value) override;
    std::int32_t Skill1_Const_FreezeFrame() const override;
    void set_Skill1_Const_FreezeFrame(std::int32_t value) override;
    engine::Vector3 Skill1_Const_Push() const override;
    void set_Skill1_Const_Push(engine::Vector3 value) override;
    float Skill1_Const_DistanceScale() const override;
    void set_Skill1_Const_DistanceScale(float value) override;

    /// Follows a Lilith creator and starts an empty record queue.
    void OnCreate(LogicUnit* creator) override;
    /// No collision setting at all: nothing filters the puppet in as a target.
    void ResetLogicCollision() override;
    /// Ignored: the puppet freezes only by replaying its Lilith's freezes.
    void FreezeFrame(std::int32_t count, bool beHit) override;

    /// Plays the oldest record: freeze, state, pose and velocity.
    void PlayState();
    /// Advances the puppet's own state machine by one logic step.
    void PlayOwnState();
    /// Appends the followed Lilith's current record.
    void RecordState();

    std::size_t recordCount() const { return m_records.size(); }
    const StateRecord& lastPlayedRecord() const { return m_lastRecord; }
    /// A copy of the queue, oldest first, refreshed every logic update (for inspection).
    const std::vector<StateRecord>& recordsForInspection() const { return m_inspection; }
    float forwardOffset() const { return m_forwardOffset; }

    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;

    void LogicLateUpdate() override;

protected:
    void LogicAwake() override;
    void LogicUpdate() override;

private:
    Lilith_Actor* follow() const { return followActor.get(); }

    std::deque<StateRecord> m_records;
    StateRecord m_lastRecord;
    std::vector<StateRecord> m_inspection;
    float m_forwardOffset = 0.0f;
};
