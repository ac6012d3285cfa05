// The injury: every parameter of one hit (damage, reaction, push, stun, freeze frames). Run on an
// actor it is queued with the interaction manager and applied in its late update; buildings and
// breakable walls take their damage at once.
#pragma once

#include <cstdint>
#include <memory>

#include "actionplayer/tasks/task.h"
#include "engine/vector3.h"
#include "units/injury_type.h"
#include "variables/value_sources.h"

class LogicUnit;

class InjuryTask : public ActionPlayer::SingletonInstantTask,
                   public std::enable_shared_from_this<InjuryTask> {
public:
    static constexpr const char* kMenu = "Logic/Interaction/Injury";
    /// Exported for authored data; nothing writes it.
    static inline bool lastInjuryResult = false;

    /// The unit that deals the injury; empty: the table that runs the task, when it is a unit.
    Class<LogicUnit*>::Ref sender;
    Class<LogicUnit*>::Ref target;
    ValuePtr<std::int32_t> freezeFrame = std::make_shared<Struct<std::int32_t>::Const>(1);
    /// Freeze frames of the sender; negative: the same as freezeFrame.
    ValuePtr<std::int32_t> freezeSelf = std::make_shared<Struct<std::int32_t>::Const>(-1);
    ValuePtr<std::int32_t> damage = std::make_shared<Struct<std::int32_t>::Const>(0);
    /// Damage to buildings; -1: damage.
    ValuePtr<std::int32_t> damageToBuilding = std::make_shared<Struct<std::int32_t>::Const>(-1);
    /// Damage to breakable walls; 0 or less: none.
    ValuePtr<std::int32_t> damageToBreakableWall = std::make_shared<Struct<std::int32_t>::Const>(0);
    ValuePtr<InjuryType> injuryType = std::make_shared<Struct<InjuryType>::Const>(InjuryType::NonReaction);
    ValuePtr<bool> turnTarget = std::make_shared<Struct<bool>::Const>(true);
    /// False: a target lying on the ground gets NonReaction.
    ValuePtr<bool> reactionOnLyingBody = std::make_shared<Struct<bool>::Const>(true);
    ValuePtr<bool> breakSpuerBody = std::make_shared<Struct<bool>::Const>(false);
    /// Push speed: x to the sender's right, y up, z forward.
    ValuePtr<engine::Vector3> pushForce = std::make_shared<Struct<engine::Vector3>::Const>(engine::Vector3{});
    InjuryPushType pushType = InjuryPushType::Normal;
    ValuePtr<engine::Vector3> radicalPushForceCenter;
    ValuePtr<float> radicalInnerRadius;
    ValuePtr<float> radicalOuterRadius;
    ValuePtr<float> radicalInnerXZScale = std::make_shared<Struct<float>::Const>(1.0f);
    ValuePtr<float> radicalOuterXZScale = std::make_shared<Struct<float>::Const>(0.1f);
    ValuePtr<float> radicalInnerYScale = std::make_shared<Struct<float>::Const>(1.0f);
    ValuePtr<float> radicalOuterYScale = std::make_shared<Struct<float>::Const>(0.1f);
    ValuePtr<bool> fallOffSquared = std::make_shared<Struct<bool>::Const>(false);
    ValuePtr<float> stunTime = std::make_shared<Struct<float>::Const>(0.0f);
    ValuePtr<float> addStunTime = std::make_shared<Struct<float>::Const>(0.0f);
    ValuePtr<engine::Vector3> hitEffectPositionOffset =
        std::make_shared<Struct<engine::Vector3>::Const>(engine::Vector3{});
    ValuePtr<engine::Vector3> hitEffectRotationOffset =
        std::make_shared<Struct<engine::Vector3>::Const>(engine::Vector3{});
    /// Nothing writes it.
    Struct<bool>::Ref saveResult;

    bool IsRadicalPush() const { return pushType == InjuryPushType::Radical; }

    void Do(IVariableTable* table) override;
    /// Queues the injury for an actor; damages a building or breakable wall at once.
    void Apply(LogicUnit* senderUnit, engine::Object* targetObject, IVariableTable* table);
    void VisitFields(engine::FieldVisitor& v) override;
};
