// The combat updaters of hero graphs: the nearest-angle lock on an actor inside a cone, the skill
// cooldown and combo updaters, and the ballistic move that lands a body on a point.
#pragma once

#include <cstdint>
#include <memory>

#include "actionplayer/tasks/task.h"
#include "engine/vector3.h"
#include "variables/kept_field.h"
#include "variables/value_sources.h"

class LogicUnit;

class LockAngleTask : public ActionPlayer::SingletonInstantTask {
public:
    static constexpr const char* kMenu = "Logic/Lock/Nearest Angle";

    ValuePtr<bool> lockEnemy = std::make_shared<Struct<bool>::Const>(true);
    ValuePtr<bool> lockFriendly = std::make_shared<Struct<bool>::Const>(false);
    ValuePtr<bool> lockLying = std::make_shared<Struct<bool>::Const>(false);
    ValuePtr<bool> lockJuggle = std::make_shared<Struct<bool>::Const>(false);
    Class<LogicUnit*>::Ref sender;
    ValuePtr<float> inputAngle;
    /// Half-width of the cone, degrees.
    ValuePtr<float> lockAngle = std::make_shared<Struct<float>::Const>(30.0f);
    /// Metres; a target at exactly this distance still counts.
    ValuePtr<float> lockDistance = std::make_shared<Struct<float>::Const>(3.0f);
    Struct<float>::Ref saveAngle;
    Class<LogicUnit*>::Ref saveTarget;

    void Do(IVariableTable* table) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class SkillCDUpdaterTask : public ActionPlayer::SingletonInstantTask {
public:
    static constexpr const char* kMenu = "Logic/Update CD";

    Struct<bool>::Ref pause;
    Struct<float>::Ref cdValue;
    Struct<float>::Ref cdMax;
    /// Seconds from 0 to 1; 0 fills the cooldown at once.
    Struct<float>::Ref duration;

    void Do(IVariableTable* table) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    /// Where the four members lie in the tables of the class updated last, while the references
    /// keep their accessors: such a table is updated in place without the four look-ups.
    void Remember(IVariableTable* table);
    variables::KeptField<bool> m_pause;
    variables::KeptField<float> m_value, m_max, m_duration;
};

class ComboStateUpdateTask : public ActionPlayer::SingletonInstantTask {
public:
    static constexpr const char* kMenu = "Logic/Update ComboState";

    Struct<float>::Ref comboCharge;
    Struct<std::int32_t>::Ref attackIndex;
    Struct<bool>::Ref isHit;

    void Do(IVariableTable* table) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class ProjectileMoveTask : public ActionPlayer::SingletonInstantTask {
public:
    static constexpr const char* kMenu = "Logic/Move To Target/Projectile Move";

    ValuePtr<engine::Vector3> destination;
    /// Seconds of flight; 0 or less puts the body on the destination at once.
    ValuePtr<float> duration;

    /// The upward speed that takes a body from height sy to dy in t seconds under gravity g.
    static float SolveSpeedY(float sy, float dy, float t, float g) { return (dy - sy) / t - t * g / 2.0f; }

    void Do(IVariableTable* table) override;
    void VisitFields(engine::FieldVisitor& v) override;
};
