// Equipment assets (resource folder "Equip") and the events of equipping and disarming. An
// equipment belongs to an upgrade chain (its type id) at a level; its effect is an authored
// durational task entered on the hero while the equipment is held.
#pragma once

#include <cstdint>
#include <string>

#include "actionplayer/tasks/task.h"
#include "core/game_event.h"
#include "engine/field_visitor.h"
#include "engine/ref.h"
#include "units/actor.h"
#include "variables/authored_bases.h"
#include "variables/variable_table.h"

enum class ActorEquipCategory : std::int32_t { Defense = 0, Offense = 1, Special = 2, Exclusive = 3 };
FRAY_ENUM(ActorEquipCategory, {ActorEquipCategory::Defense, "Defense"},
          {ActorEquipCategory::Offense, "Offense"}, {ActorEquipCategory::Special, "Special"},
          {ActorEquipCategory::Exclusive, "Exclusive"});

/// An equipment asset; as a variable table it is itself, with no modification table.
class BaseActorEquipSO : public VHScriptableObject, public IVariableTable {
public:
    /// Catalogue id, 1 or more.
    std::int32_t equipId = 0;
    /// Upgrade chain: 0 no chain record and no maximum level; negative no level requirement and no
    /// level record.
    std::int32_t equipTypeId = 0;
    /// Level within the chain, 1..n.
    std::int32_t equipTypeLevel = 0;
    std::string equipName;
    std::string icon;
    std::string displayName;
    std::string displayBrief;
    std::string displayDesc;
    /// Hero id the equipment is offered to; 0 for every hero.
    std::int32_t actorTypeId = 0;
    ActorEquipCategory category = ActorEquipCategory::Defense;
    /// Hp and attack levels the equipment adds to its holder's sums.
    std::int32_t equipAddHp = 0;
    std::int32_t equipAddAtk = 0;
    /// PP price.
    std::int32_t cost = 0;
    /// Free parameters of the effect task.
    float floatValue0 = 0.0f;
    float floatValue1 = 0.0f;
    float floatValue2 = 0.0f;

    virtual void ApplyActor(Actor* actor) = 0;
    virtual void RemoveActor(Actor* actor) = 0;

    std::string name() const override { return engine::Object::name(); }
    NumericModTable* modTable() override { return nullptr; }
    void VisitFields(engine::FieldVisitor& v) override;
};

/// The equipment whose effect is one authored durational task, entered with the asset as its table.
class CommonActorEquipSO : public BaseActorEquipSO {
public:
    ActionPlayer::DurationalTaskPtr task;
    /// The hero being equipped or disarmed, set only while the task runs.
    static inline engine::Ref<Actor> targetActor;

    void ApplyActor(Actor* actor) override;
    void RemoveActor(Actor* actor) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// An equipment entered a slot of the player's hero.
class ActorEquip_Equip : public GameEventOf<ActorEquip_Equip> {
public:
    Actor* actor = nullptr;
    std::int32_t index = 0;
    BaseActorEquipSO* equip = nullptr;
    void Init() override {
        actor = nullptr;
        index = 0;
        equip = nullptr;
    }
};

/// An equipment left its slot.
class ActorEquip_Disarm : public GameEventOf<ActorEquip_Disarm> {
public:
    Actor* actor = nullptr;
    std::int32_t index = 0;
    BaseActorEquipSO* equip = nullptr;
    void Init() override {
        actor = nullptr;
        index = 0;
        equip = nullptr;
    }
};
