// The transits of hero graphs on key states: a transit when a button triggers, the shooter's shoot
// (or lever) transit while it has bullets, and its reload (or reload-and-lever) transit while the
// magazine is not full.
#pragma once

#include <string>

#include "actionplayer/tasks/task.h"
#include "actionplayer/value_sources.h"
#include "units/key_states.h"
#include "variables/kept_field.h"
#include "variables/value_sources.h"

namespace ActionPlayer {
class Player;
class StateMachine;
}  // namespace ActionPlayer

/// The machine of the evaluated player, else that of the state running the task; null for none.
ActionPlayer::StateMachine* FindTaskStateMachine(const ValuePtr<ActionPlayer::Player*>& player,
                                                 IVariableTable* table, ActionPlayer::Player** owner);

/// Reads a trigger type. A source that is a reference to a variable is kept here, with the
/// source itself so that its address stays its own, and read through the reference's inline read
/// instead of the virtual evaluation; when the reference reads a plain member in place, where that
/// member lies in the last table class read is kept too (the key tasks read the type in every update
/// of every hero).
class TriggerTypeReader {
public:
    KeyTriggerType Read(const ValuePtr<KeyTriggerType>& source, IVariableTable* table) {
        if (source.get() != m_source.get()) Keep(source);
        if (m_ref == nullptr) return source ? source->GetValue(table) : KeyTriggerType::Pressed;
        if (const KeyTriggerType* at = m_place.At(m_ref->variable(), table)) return *at;
        return ReadAndKeepPlace(table);
    }

private:
    void Keep(const ValuePtr<KeyTriggerType>& source);
    KeyTriggerType ReadAndKeepPlace(IVariableTable* table);
    ValuePtr<KeyTriggerType> m_source;
    const Struct<KeyTriggerType>::Ref* m_ref = nullptr;
    variables::KeptField<KeyTriggerType> m_place;
};

class KeyTransitTask : public ActionPlayer::SingletonDurationalTask {
public:
    static constexpr const char* kMenu = "Logic/Transit On Key";

    Class<KeyStates*>::Ref key;
    ValuePtr<KeyTriggerType> triggerType =
        std::make_shared<Struct<KeyTriggerType>::Const>(KeyTriggerType::Pressed);
    float validTime = -1.0f;
    ValuePtr<ActionPlayer::Player*> player;
    ValuePtr<std::string> toState = std::make_shared<Class<std::string>::Const>(std::string());
    bool transitToSelf = false;
    bool overrideTransit = false;
    ActionPlayer::BoolSourcePtr condition;
    Struct<bool>::Ref saveResult;

    bool needUpdate() const override { return true; }
    void Enter(IVariableTable*) override {}
    void Do(IVariableTable* table, float normalizedTime) override;
    void Exit(IVariableTable*) override {}
    void VisitFields(engine::FieldVisitor& v) override;

private:
    TriggerTypeReader m_triggerType;
};

class ShootTransitTask : public ActionPlayer::SingletonDurationalTask {
public:
    static constexpr const char* kMenu = "Logic/Shoot Transit On Key";

    Class<KeyStates*>::Ref key;
    ValuePtr<KeyTriggerType> triggerType =
        std::make_shared<Struct<KeyTriggerType>::Const>(KeyTriggerType::Pressed);
    float validTime = -1.0f;
    ValuePtr<ActionPlayer::Player*> player;
    ValuePtr<std::string> shootState = std::make_shared<Class<std::string>::Const>(std::string());
    ValuePtr<std::string> leverState = std::make_shared<Class<std::string>::Const>(std::string("Lever"));
    Struct<std::int32_t>::Ref bulletCount;
    Struct<bool>::Ref needLever;
    /// Authored; not used.
    bool transitToSelf = false;
    bool overrideTransit = false;
    ActionPlayer::BoolSourcePtr condition;
    Struct<bool>::Ref saveResultShoot;
    Struct<bool>::Ref saveResultLever;

    bool needUpdate() const override { return true; }
    void Enter(IVariableTable*) override {}
    void Do(IVariableTable* table, float normalizedTime) override;
    void Exit(IVariableTable*) override {}
    void VisitFields(engine::FieldVisitor& v) override;

private:
    TriggerTypeReader m_triggerType;
};

class ReloadTask : public ActionPlayer::SingletonInstantTask {
public:
    static constexpr const char* kMenu = "Logic/Reload Transit";

    ValuePtr<ActionPlayer::Player*> player;
    ValuePtr<std::string> reloadState = std::make_shared<Class<std::string>::Const>(std::string("Reload"));
    ValuePtr<std::string> reloadAndLeverState =
        std::make_shared<Class<std::string>::Const>(std::string("ReloadAndLever"));
    Struct<std::int32_t>::Ref bulletCount;
    Struct<std::int32_t>::Ref bulletMaxCount;
    Struct<bool>::Ref needLever;
    /// Authored; not used.
    bool transitToSelf = false;
    bool overrideTransit = false;
    ActionPlayer::BoolSourcePtr condition;
    Struct<bool>::Ref saveResult;

    void Do(IVariableTable* table) override;
    void VisitFields(engine::FieldVisitor& v) override;
};
