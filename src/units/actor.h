// Least form of the actor that the match runtime and the hit tests need, to be replaced by the units
// layer's actor (life, damage, healing, hit reactions) and player actor (key states, button events):
// the player that steers it, its hit points, its bot controller, the entry of input commands, the
// body-state flags that hit tests read and the cliff death.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/game_event.h"
#include "core/game_event_dispatcher.h"
#include "engine/ref.h"
#include "match/input_command.h"
#include "units/actor_ai_controller.h"
#include "units/logic_unit.h"

class Actor;

/// The actor's hit points reached 0. Least form: sent on the global channel with the actor (the
/// units layer sends it on the actor's own dispatcher, where listeners learn the actor from it).
class Actor_Dead : public GameEventOf<Actor_Dead> {
public:
    Actor* actor = nullptr;
    void Init() override { actor = nullptr; }
};

/// Each birth of the actor (sent without a message on the actor's dispatcher).
class Actor_Born : public GameEventOf<Actor_Born> {};
/// The actor left the battle until its next birth (sent without a message on its dispatcher).
class Actor_Disappear : public GameEventOf<Actor_Disappear> {};

class Actor : public LogicUnit {
public:
    /// The bot controller among the actor's children (authored).
    engine::Ref<ActorAIController> AIController;
    /// The player that steers the actor; -1 for none.
    std::int32_t PlayerId = -1;
    std::string PlayerName;
    std::int32_t m_hp = 0;
    std::int32_t m_maxHp = 0;
    // Body states that hit tests and collider listeners read (set by the actor's actions).
    bool IsDodgingBody = false;
    bool IsJuggleBody = false;
    bool IsLyingBody = false;
    bool IsDeadBody = false;
    /// The state the cliff death forces (authored).
    std::string State_Die_Cliff = "Die_Cliff";
    // Life cycle, MP, control, sight and soft push (least form, read by the player actor, the
    // visibility pass and the soft push).
    /// From birth until the actor disappears; a dead body stays alive until then.
    bool alive = false;
    /// The actor accepts control; set again by every reset.
    bool CanControl = true;
    float mp = 0.0f;
    float maxMp = 6000.0f;
    /// Logic time up to which the actor is stunned.
    float m_stunTime = 0.0f;
    float SightRadius = 20.0f;
    float Const_SightRadius = 20.0f;
    float Const_Radius = 0.5f;
    /// Sight shrinks to radius 1.
    bool IsBlind = false;
    /// The actor's sight passes fog occluders.
    bool CanSeeThrough = false;
    bool SoftPushApply = true;
    bool SoftPushReceive = false;
    /// Seen by the other team (the visibility pass's result) and the pass's work flag.
    bool visibleToEnemy = false;
    bool visibleToEnemyCache = false;

    std::int32_t hp() const override { return m_hp; }
    void set_hp(std::int32_t value) override { m_hp = value; }
    std::int32_t maxHp() const override { return m_maxHp; }
    void set_maxHp(std::int32_t value) override { m_maxHp = value; }
    LogicUnitType unitType() const override { return LogicUnitType::Actor; }

    /// One input command of the running frame addressed to this actor's player (the command
    /// executor calls it for every command but equipment commands).
    void ApplyCommand(const InputCommand& command);
    /// What the actor does with a command; nothing here (the player actor turns it into key states
    /// and button events).
    virtual void OnApplyCommand(const InputCommand& command) { (void)command; }

    /// The actor's own event hub; its sender is the actor as a LogicUnit*.
    GameEventDispatcher& dispatcher();
    /// Sends the field-less event type T on the actor's dispatcher without a message.
    template <class T>
    void SendButtonEvent() {
        dispatcher().SendMessage<T>();
    }
    /// Logic time is at most the stun time.
    bool IsStun() const;
    /// The body's heading in degrees (the logic pose's without a body).
    float Current_FaceAngle() const;
    virtual bool canGainMP() const { return alive; }

    /// Birth (and every respawn): alive, ResetActor, then Actor_Born.
    void Born();
    /// Not alive any more, then Actor_Disappear.
    void Disappear();
    /// Restores the per-life values, then OnResetActor.
    virtual void ResetActor();
    virtual void OnResetActor() {}
    /// The actor's late-update work.
    virtual void OnLogicLateUpdate() {}
    void LogicLateUpdate() override { OnLogicLateUpdate(); }

    /// Kills a living actor at once: hit points 0, Actor_Dead, then the forced transit to
    /// State_Die_Cliff. An actor already at 0 hit points is left alone.
    void KillActorCliff();

    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;

    /// The last command applied (a copy).
    const InputCommand& lastCommand() const { return m_lastCommand; }

private:
    InputCommand m_lastCommand;
    std::unique_ptr<GameEventDispatcher> m_dispatcher;
};
