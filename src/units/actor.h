// Least form of the actor that the match runtime and the hit tests need, to be replaced by the units
// layer's actor (life, damage, healing, hit reactions) and player actor (key states, button events):
// the player that steers it, its hit points, its bot controller, the entry of input commands, the
// body-state flags that hit tests read and the cliff death.
#pragma once

#include <cstdint>
#include <string>

#include "core/game_event.h"
#include "engine/ref.h"
#include "engine/vector2.h"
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

/// The actor received damage. Least form, for the listeners of the battle rules: sent on the global
/// channel with the damaged actor.
class Actor_ReceiveDamage : public GameEventOf<Actor_ReceiveDamage> {
public:
    Actor* actor = nullptr;
    /// The root actor of the damaging unit; none for damage without a source.
    Actor* sender = nullptr;
    /// Damage the actor received.
    std::int32_t damageReceive = 0;
    /// The damage scale of the hit.
    float damageScale = 1.0f;
    /// The hit killed the actor.
    bool kill = false;
    void Init() override {
        actor = nullptr;
        sender = nullptr;
        damageReceive = 0;
        damageScale = 1.0f;
        kill = false;
    }
};

/// A dead actor has left the field and stopped colliding. Least form: sent on the global channel with
/// the actor.
class Actor_Disappear : public GameEventOf<Actor_Disappear> {
public:
    Actor* actor = nullptr;
    void Init() override { actor = nullptr; }
};

/// A player marked a spot on the map. Least form: sent on the global channel with the marking actor.
class Actor_Mark_Target : public GameEventOf<Actor_Mark_Target> {
public:
    enum class MarkType : std::int32_t { Group = 0, Attack = 1, Defend = 2 };
    Actor* actor = nullptr;
    MarkType type = MarkType::Group;
    std::int32_t id = 0;
    /// x and the ground-plane z.
    engine::Vector2 position{0.0f, 0.0f};
    void Init() override {
        actor = nullptr;
        type = MarkType::Group;
        id = 0;
        position = {0.0f, 0.0f};
    }
};

class Actor : public LogicUnit {
public:
    /// The bot controller among the actor's children (authored).
    engine::Ref<ActorAIController> AIController;
    /// The player that steers the actor; -1 for none.
    std::int32_t PlayerId = -1;
    std::string PlayerName;
    std::int32_t m_hp = 0;
    std::int32_t m_maxHp = 0;
    /// Counts as an occupier on capture points (authored).
    bool pointTaker = true;
    /// The root actor of the last unit that damaged this actor; none before any damage.
    engine::Ref<Actor> LastDamageSender;
    // Body states that hit tests and collider listeners read (set by the actor's actions).
    bool IsDodgingBody = false;
    bool IsJuggleBody = false;
    bool IsLyingBody = false;
    bool IsDeadBody = false;
    /// The state the cliff death forces (authored).
    std::string State_Die_Cliff = "Die_Cliff";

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

    /// Brings a dead actor back to life where it stands. Least form: full hit points, body alive.
    virtual void Born() {
        m_hp = m_maxHp;
        IsDeadBody = false;
    }

    /// Kills a living actor at once: hit points 0, Actor_Dead, then the forced transit to
    /// State_Die_Cliff. An actor already at 0 hit points is left alone.
    void KillActorCliff();

    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;

    /// The last command applied (a copy).
    const InputCommand& lastCommand() const { return m_lastCommand; }

private:
    InputCommand m_lastCommand;
};
