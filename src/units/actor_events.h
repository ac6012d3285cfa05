// The events an actor sends on its own dispatcher (and so on the global channel). Events without
// fields are sent without a message; a listener learns the actor from the sending dispatcher
// (LogicUnit::SenderOf).
#pragma once

#include <cstdint>

#include "core/game_event.h"

class Actor;
class LogicUnit;

class Actor_Created : public GameEventOf<Actor_Created> {};
class Actor_Born : public GameEventOf<Actor_Born> {};
class Actor_Disappear : public GameEventOf<Actor_Disappear> {};
class Actor_LethalProtectionTriggered : public GameEventOf<Actor_LethalProtectionTriggered> {};

/// The actor's hit points reached 0. Sent with a message that names the actor, so that listeners
/// on the global channel need not look the dispatcher up.
class Actor_Dead : public GameEventOf<Actor_Dead> {
public:
    Actor* actor = nullptr;
    void Init() override { actor = nullptr; }
};

/// Damage taken by a living actor.
class Actor_ReceiveDamage : public GameEventOf<Actor_ReceiveDamage> {
public:
    std::int32_t damageDelt = 0;
    float damageScale = 0.0f;
    std::int32_t damageReceive = 0;
    float damageReceiveScale = 0.0f;
    bool kill = false;
    /// The root actor of the unit that dealt the damage; none when it is gone.
    LogicUnit* sender = nullptr;
    void Init() override {
        damageDelt = damageReceive = 0;
        damageScale = damageReceiveScale = 0.0f;
        kill = false;
        sender = nullptr;
    }
};

/// The same damage, sent on the dispatcher of the damage sender's root actor.
class Actor_ApplyDamage : public GameEventOf<Actor_ApplyDamage> {
public:
    std::int32_t damageDelt = 0;
    float damageScale = 0.0f;
    std::int32_t damageReceive = 0;
    float damageReceiveScale = 0.0f;
    bool kill = false;
    LogicUnit* damageSender = nullptr;
    LogicUnit* receiver = nullptr;
    void Init() override {
        damageDelt = damageReceive = 0;
        damageScale = damageReceiveScale = 0.0f;
        kill = false;
        damageSender = receiver = nullptr;
    }
};

class Actor_ReceiveHeal : public GameEventOf<Actor_ReceiveHeal> {
public:
    std::int32_t healDelt = 0;
    std::int32_t healReceive = 0;
    LogicUnit* sender = nullptr;
    void Init() override {
        healDelt = healReceive = 0;
        sender = nullptr;
    }
};
