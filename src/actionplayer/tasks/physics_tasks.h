// Tasks that move, turn and reshape physics bodies and colliders. Angles are headings in degrees on
// the ground plane, positions game axes with y as the height, times logic time. The trigonometry
// goes through GameMath (VectorExt::*Game), never the platform's, so every client computes the same
// bits. A body or collider that reads none (or an unbound reference) makes the call do nothing.
#pragma once

#include "actionplayer/tasks/task.h"
#include "engine/animation_curve.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "variables/builtin_variables.h"
#include "variables/value_sources.h"

namespace ActionPlayer {

/// A body reference bound to the "gpbody" accessor: an unedited task moves the body of its table.
Class<GPBody*>::Ref DefaultBodyRef();

/// "GamePhysics/Move By Speed": drives the body's velocity towards speed × direction, by at most
/// acceleration × the logic step per call (at once without a positive acceleration).
class GPMoveBySpeedTask : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "GamePhysics/Move By Speed";
    GPMoveBySpeedTask();
    Class<GPBody*>::Ref body;
    ValuePtr<engine::Vector3> direction;
    ValuePtr<float> speed;
    ValuePtr<float> acceleration;
    ValuePtr<bool> plainMove;
    /// Turns the direction by the body's heading.
    bool localDirection = false;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "GamePhysics/Move To Instant": places the body with teleport.
class GPMoveToInstantTask : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "GamePhysics/Move To Instant";
    GPMoveToInstantTask();
    Class<GPBody*>::Ref body;
    ValuePtr<engine::Vector3> targetPosition;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "GamePhysics/Move To": from the position at Enter to the target along the curve (limited to 0..1).
class GPMoveToTask : public MemberwiseCopy<GPMoveToTask, CopiedDurationalTask> {
public:
    static constexpr const char* kMenu = "GamePhysics/Move To";
    GPMoveToTask();
    Class<GPBody*>::Ref body;
    ValuePtr<engine::Vector3> targetPosition;
    ValuePtr<engine::AnimationCurve> curve;
    engine::Vector3 m_startPosition{0.0f, 0.0f, 0.0f};
    bool needUpdate() const override { return true; }
    void Enter(IVariableTable* variableTable) override;
    void Do(IVariableTable* variableTable, float normalizedTime) override;
    /// The last update decides where the body stays.
    void Exit(IVariableTable*) override {}
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "GamePhysics/Turn To Instant": sets the heading with teleport.
class GPTurnToTask : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "GamePhysics/Turn To Instant";
    GPTurnToTask();
    Class<GPBody*>::Ref body;
    ValuePtr<float> target;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "GamePhysics/Turn To Speed": turns along the shorter arc, by the fraction `speed` (lerpSpeed) or
/// by at most speed × the logic step degrees, stopping on the target.
class GPTurnToSpeedTask : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "GamePhysics/Turn To Speed";
    GPTurnToSpeedTask();
    Class<GPBody*>::Ref body;
    ValuePtr<float> target;
    ValuePtr<float> speed;
    bool lerpSpeed = false;
    /// Authored, not read: the target is absolute.
    bool localDirection = false;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "GamePhysics/Turn To": from the heading at Enter to the target along the shorter arc, eased
/// (1 − (1 − t)²) with `squared`; Exit lands on the target.
class GPTurnToDurationalTask : public MemberwiseCopy<GPTurnToDurationalTask, CopiedDurationalTask> {
public:
    static constexpr const char* kMenu = "GamePhysics/Turn To";
    GPTurnToDurationalTask();
    Class<GPBody*>::Ref body;
    ValuePtr<float> target;
    bool squared = true;
    float m_startAngle = 0.0f;
    float m_targetAngle = 0.0f;
    bool needUpdate() const override { return true; }
    void Enter(IVariableTable* variableTable) override;
    void Do(IVariableTable* variableTable, float normalizedTime) override;
    void Exit(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// The collider tasks store the value only; when it reaches an existing native fixture is the
/// physics layer's decision.
class GPSetColliderBoxSize : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "GamePhysics/Collider/Set Box Size";
    GPSetColliderBoxSize();
    Class<GPCollider*>::Ref collider;
    ValuePtr<engine::Vector2> size;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class GPSetColliderCenter : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "GamePhysics/Collider/Set Center";
    GPSetColliderCenter();
    Class<GPCollider*>::Ref collider;
    ValuePtr<engine::Vector2> center;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class GPSetColliderCircleRadius : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "GamePhysics/Collider/Set Circle Radius";
    GPSetColliderCircleRadius();
    Class<GPCollider*>::Ref collider;
    ValuePtr<float> radius;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class GPSetColliderHeight : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "GamePhysics/Collider/Set Height";
    GPSetColliderHeight();
    Class<GPCollider*>::Ref collider;
    ValuePtr<float> height;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class GPSetColliderHeightCenter : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "GamePhysics/Collider/Set Height Center";
    GPSetColliderHeightCenter();
    Class<GPCollider*>::Ref collider;
    ValuePtr<float> heightCenter;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace ActionPlayer
