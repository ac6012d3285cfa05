// The actor a player (or a bot in the player's place) steers, base of the hero actors: it turns the
// input commands of each logic frame into the key states of its six buttons and raises one button
// event per change, turns map-mark commands into mark events, and carries the per-button settings
// and gates (cooldowns, disabled flags, transit gates, aim indicators, command directions and
// angles) that hero graphs, bots and the HUD read.
#pragma once

#include <cstdint>

#include "actionplayer/player.h"
#include "engine/ref.h"
#include "engine/vector3.h"
#include "units/actor.h"
#include "units/key_states.h"

class BasePlayerActor : public Actor {
public:
    /// The six buttons, in the order of their key states.
    enum class Button : std::int32_t { Move = 0, Attack = 1, Skill0 = 2, Skill1 = 3, Skill2 = 4, Ultra = 5 };

    bool Const_IsFightHero = false;
    bool Const_IsShootHero = false;

    bool Attack_HasDefaultDirection = false;
    /// For authored graphs; no gate here tests it.
    bool Attack_Disabled = false;
    KeyTriggerType Attack_KeyTriggerType = KeyTriggerType::Pressed;
    bool Attack_ShowIndicator = false;

    bool Skill0_Disabled = false;
    bool Skill0_Using = false;
    engine::Ref<::ActionPlayer::Player> Skill0_TransitSM;
    bool Skill0_ShowIndicator = false;
    bool Skill0_CanBreakHit = false;
    bool Skill0_CanBreakJuggle = false;
    bool Skill0_CanBreakRise = false;
    bool Skill0_CanBreakStun = false;
    float Skill0_CDDuration = 0.0f;
    float Skill0_CDValue = 0.0f;
    float Skill0_CDMaxValue = 0.0f;
    KeyTriggerType Skill0_KeyTriggerType = KeyTriggerType::Pressed;
    bool Skill0_HasDefaultDirection = false;

    bool Skill1_Disabled = false;
    bool Skill1_Using = false;
    engine::Ref<::ActionPlayer::Player> Skill1_TransitSM;
    bool Skill1_ShowIndicator = false;
    bool Skill1_CanBreakHit = false;
    bool Skill1_CanBreakJuggle = false;
    bool Skill1_CanBreakRise = false;
    bool Skill1_CanBreakStun = false;
    float Skill1_CDDuration = 0.0f;
    float Skill1_CDValue = 0.0f;
    float Skill1_CDMaxValue = 0.0f;
    KeyTriggerType Skill1_KeyTriggerType = KeyTriggerType::Pressed;
    bool Skill1_HasDefaultDirection = false;

    bool Skill2_Disabled = false;
    bool Skill2_Using = false;
    engine::Ref<::ActionPlayer::Player> Skill2_TransitSM;
    bool Skill2_ShowIndicator = false;
    bool Skill2_CanBreakHit = false;
    bool Skill2_CanBreakJuggle = false;
    bool Skill2_CanBreakRise = false;
    bool Skill2_CanBreakStun = false;
    float Skill2_CDDuration = 0.0f;
    float Skill2_CDValue = 0.0f;
    float Skill2_CDMaxValue = 0.0f;
    KeyTriggerType Skill2_KeyTriggerType = KeyTriggerType::Pressed;
    bool Skill2_HasDefaultDirection = false;

    /// The ultimate: no cooldown, MP gates it.
    bool Ultra_Using = false;
    engine::Ref<::ActionPlayer::Player> Ultra_TransitSM;
    bool Ultra_Disabled = false;
    bool Ultra_ShowIndicator = false;
    bool Ultra_CanBreakHit = false;
    bool Ultra_CanBreakJuggle = false;
    bool Ultra_CanBreakRise = false;
    bool Ultra_CanBreakStun = false;
    KeyTriggerType Ultra_KeyTriggerType = KeyTriggerType::Pressed;
    bool Ultra_HasDefaultDirection = false;

    // The six buttons. A birth clears them in place (see KeyStateSlot).
    KeyStateSlot Cmd_Move;
    KeyStateSlot Cmd_Attack;
    KeyStateSlot Cmd_Skill0;
    KeyStateSlot Cmd_Skill1;
    KeyStateSlot Cmd_Skill2;
    KeyStateSlot Cmd_Ultra;
    KeyStates& key(Button button) { return *slot(button); }
    const KeyStates& key(Button button) const { return *const_cast<BasePlayerActor*>(this)->slot(button); }

    // Command directions as ground vectors (x, 0, y) and their headings in degrees.
    engine::Vector3 Cmd_MoveDirection() const { return GroundDirection(Button::Move); }
    engine::Vector3 Cmd_AttackDirection() const { return GroundDirection(Button::Attack); }
    engine::Vector3 Cmd_Skill0Direction() const { return GroundDirection(Button::Skill0); }
    engine::Vector3 Cmd_Skill1Direction() const { return GroundDirection(Button::Skill1); }
    engine::Vector3 Cmd_Skill2Direction() const { return GroundDirection(Button::Skill2); }
    engine::Vector3 Cmd_UltraDirection() const { return GroundDirection(Button::Ultra); }
    float Cmd_MoveAngle() const { return GetAngle(Cmd_MoveDirection()); }
    float Cmd_AttackAngle() const { return GetAngle(Cmd_AttackDirection(), Attack_HasDefaultDirection); }
    float Cmd_Skill0Angle() const { return GetAngle(Cmd_Skill0Direction(), Skill0_HasDefaultDirection); }
    float Cmd_Skill1Angle() const { return GetAngle(Cmd_Skill1Direction(), Skill1_HasDefaultDirection); }
    float Cmd_Skill2Angle() const { return GetAngle(Cmd_Skill2Direction(), Skill2_HasDefaultDirection); }
    float Cmd_UltraAngle() const { return GetAngle(Cmd_UltraDirection(), Ultra_HasDefaultDirection); }

    /// The heading of (dir.z, dir.x); the actor's own heading for a zero direction.
    float GetAngle(engine::Vector3 dir) const;
    /// With a default direction, a zero command direction stands for the current facing.
    float GetAngle(engine::Vector3 cmdDir, bool hasDefaultDirection) const;

    // Gates, overridable by the heroes.
    virtual bool Attack_IndicatorAvailable() const { return !key(Button::Attack).cancelled; }
    virtual bool Skill0_CDOK() const { return Skill0_CDValue >= 1.0f; }
    virtual bool Skill0_CanTransit() const {
        return SkillCanTransit(Skill0_CDValue, Skill0_Disabled, Skill0_CanBreakStun);
    }
    virtual bool Skill0_IndicatorAvailable() const {
        return Skill0_CanTransit() && !key(Button::Skill0).cancelled;
    }
    virtual bool Skill1_CDOK() const { return Skill1_CDValue >= 1.0f; }
    virtual bool Skill1_CanTransit() const {
        return SkillCanTransit(Skill1_CDValue, Skill1_Disabled, Skill1_CanBreakStun);
    }
    virtual bool Skill1_IndicatorAvailable() const {
        return Skill1_CanTransit() && !key(Button::Skill1).cancelled;
    }
    virtual bool Skill2_CDOK() const { return Skill2_CDValue >= 1.0f; }
    virtual bool Skill2_CanTransit() const {
        return SkillCanTransit(Skill2_CDValue, Skill2_Disabled, Skill2_CanBreakStun);
    }
    virtual bool Skill2_IndicatorAvailable() const {
        return Skill2_CanTransit() && !key(Button::Skill2).cancelled;
    }
    /// MP exactly full.
    virtual bool Ultra_MPOK() const { return mp == maxMp; }
    virtual bool Ultra_IndicatorAvailable() const { return UltraGate() && !key(Button::Ultra).cancelled; }
    virtual bool CanTransitToAttack() const { return true; }
    virtual bool Common_IsShooterActor() const { return false; }
    /// MP full (or beyond) and not held by a stun it cannot break; Ultra_Disabled is not tested.
    bool Ultra_CanTransit() const { return UltraGate(); }
    bool canGainMP() const override { return Actor::canGainMP() && !Ultra_Using; }

    void OnApplyCommand(const InputCommand& command) override;
    /// Updates one button from a command and raises the matching one of the six events.
    template <class Up, class Down, class Drag, class DoublePress, class CancelDrag, class CancelUp>
    void AlterInputState(const InputCommand& command, KeyStates& keyStates);

    void LogicLateUpdate() override;
    /// Ages the key states (Move first), stops a move stick that is not dragged, then the actor's
    /// late-update work.
    void OnLogicLateUpdate() override;
    /// Fresh key states for every birth.
    void OnResetActor() override;

    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Vector3 GroundDirection(Button button) const {
        const engine::Vector2 d = key(button).direction;
        return {d.x, 0.0f, d.y};
    }
    bool SkillCanTransit(float cdValue, bool disabled, bool canBreakStun) const {
        return cdValue >= 1.0f && !disabled && (!IsStun() || canBreakStun);
    }
    bool UltraGate() const { return mp >= maxMp && (!IsStun() || Ultra_CanBreakStun); }
    KeyStateSlot& slot(Button button);
    /// Applies a command to the attack, a skill or the ultimate, then its aim-indicator flag.
    template <class Up, class Down, class Drag, class DoublePress, class CancelDrag, class CancelUp>
    void AlterAimedButton(const InputCommand& command, Button button, bool& showIndicator);
};
