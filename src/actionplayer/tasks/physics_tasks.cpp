/*
 * Moves and turns a physics body and reshapes a collider, with inputs read from the variable table
 * handed to each call. The instant tasks are shared between users, so they read their inputs
 * afresh in Do and keep nothing in members. The two durational tasks store where they began in
 * Enter, which has to run before Do, and each user therefore keeps its own copy. The body or
 * collider is resolved first, and the call ends there when none is found.
 */
#include "actionplayer/tasks/physics_tasks.h"

#include <cmath>

#include "core/logic_time.h"
#include "engine/field_visitor.h"
#include "engine/mathf.h"
#include "math/vector_ext_game.h"
#include "variables/variable_catalog.h"

namespace ActionPlayer {

namespace {

// Wraps a literal as a value source, so a freshly built task already passes the Required checks
// before anything is authored.
template <class T>
ValuePtr<T> Const(T value) {
    return std::make_shared<typename Struct<T>::Const>(value);
}

// Tests the binding before asking for the value, so an unbound reference and a bound one that
// yields null both reach the caller as nullptr.
template <class T>
T* Read(const expressions::ClassRef<T*>& ref, IVariableTable* table) {
    return ref.baseVariable() ? ref.GetValue(table) : nullptr;
}

// NaN fails both comparisons and comes back unchanged, so this limits the range but does not
// filter bad numbers.
float Clamp01(float value) {
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

}  // namespace

Class<GPBody*>::Ref DefaultBodyRef() {
    return Class<GPBody*>::Ref(VariableCatalog::Instance().Create("ActionPlayer.IGPBodyScriptVariable"));
}

// --- GPMoveBySpeedTask ---

GPMoveBySpeedTask::GPMoveBySpeedTask()
    : body(DefaultBodyRef()),
      direction(Const(engine::Vector3{0.0f, 0.0f, 0.0f})),
      speed(Const(1.0f)),
      acceleration(Const(10.0f)),
      plainMove(Const(true)) {}

// Builds the wanted velocity from direction and speed, then steps the body's present velocity
// towards it. It has to run on every logic step to reach the target while acceleration is
// positive. The required sources are read only after the body is found, so a missing one throws
// only when there is a body to drive.
void GPMoveBySpeedTask::Do(IVariableTable* variableTable) {
    GPBody* b = Read(body, variableTable);
    if (b == nullptr) return;
    const bool plain = Required(plainMove, "plainMove").GetValue(variableTable);
    const float s = Required(speed, "speed").GetValue(variableTable);
    engine::Vector3 v = Required(direction, "direction").GetValue(variableTable) * s;
    const float a = Required(acceleration, "acceleration").GetValue(variableTable);
    // x' = x cos θ + z sin θ, z' = z cos θ − x sin θ: the heading's turn of the ground-plane part.
    if (localDirection) v = VectorExt::PlainRotateGame(v, b->rotation());
    // The largest velocity change for this call. With acceleration 10 and a step of 0.02 it is
    // 0.2, so going from rest to speed 1 takes about five calls.
    const float maxStep = a * LogicTime::logicDeltaTime();
    // The plain form drives x and z only, with game z carried in the second component of the
    // Vector2. The y of the direction is dropped here, while the other branch steers all three
    // axes.
    if (plain) {
        const engine::Vector2 target{v.x, v.z};
        b->set_plainLinearVelocity(
            a > 0.0f ? engine::Vector2::MoveTowards(b->plainLinearVelocity(), target, maxStep) : target);
    } else {
        b->set_linearVelocity(a > 0.0f ? engine::Vector3::MoveTowards(b->linearVelocity(), v, maxStep) : v);
    }
}

void GPMoveBySpeedTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("body", body);
    v.Field("direction", direction);
    v.Field("speed", speed);
    v.Field("acceleration", acceleration);
    v.Field("plainMove", plainMove);
    v.Field("localDirection", localDirection);
}

// --- GPMoveToInstantTask ---

GPMoveToInstantTask::GPMoveToInstantTask()
    : body(DefaultBodyRef()), targetPosition(Const(engine::Vector3{0.0f, 0.0f, 0.0f})) {}

// The target is an absolute position reached in one call, with no speed or step involved.
void GPMoveToInstantTask::Do(IVariableTable* variableTable) {
    GPBody* b = Read(body, variableTable);
    if (b == nullptr) return;
    b->SetPosition(Required(targetPosition, "targetPosition").GetValue(variableTable), true);
}

void GPMoveToInstantTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("body", body);
    v.Field("targetPosition", targetPosition);
}

// --- GPMoveToTask ---

GPMoveToTask::GPMoveToTask()
    : body(DefaultBodyRef()),
      targetPosition(Const(engine::Vector3{0.0f, 0.0f, 0.0f})),
      curve(std::make_shared<Class<engine::AnimationCurve>::Const>()) {}

// Fixes the starting point for the whole move. Do measures from it rather than from the current
// position, so the steps do not build on one another.
void GPMoveToTask::Enter(IVariableTable* variableTable) {
    GPBody* b = Read(body, variableTable);
    if (b == nullptr) return;
    m_startPosition = b->position();
}

// The target is read again on each call, so a changing target is followed while the start stays
// fixed. From x = 2 to x = 10 with a curve value of 0.25, the body is put at x = 4.
void GPMoveToTask::Do(IVariableTable* variableTable, float normalizedTime) {
    GPBody* b = Read(body, variableTable);
    if (b == nullptr) return;
    const engine::Vector3 target = Required(targetPosition, "targetPosition").GetValue(variableTable);
    const float k = Clamp01(Required(curve, "curve").GetValue(variableTable).Evaluate(normalizedTime));
    // The unclamped form is enough because k has already been limited; a curve that overshoots 1
    // holds the body at the target.
    b->set_position(engine::Vector3::LerpUnclamped(m_startPosition, target, k));
}

void GPMoveToTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("body", body);
    v.Field("targetPosition", targetPosition);
    v.Field("curve", curve);
}

// --- GPTurnToTask ---

GPTurnToTask::GPTurnToTask() : body(DefaultBodyRef()), target(Const(0.0f)) {}

void GPTurnToTask::Do(IVariableTable* variableTable) {
    GPBody* b = Read(body, variableTable);
    if (b == nullptr) return;
    b->SetRotation(Required(target, "target").GetValue(variableTable), true);
}

void GPTurnToTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("body", body);
    v.Field("target", target);
}

// --- GPTurnToSpeedTask ---

GPTurnToSpeedTask::GPTurnToSpeedTask() : body(DefaultBodyRef()), target(Const(0.0f)), speed(Const(1.0f)) {}

// Works out one step from the present heading, so repeated calls are what complete the turn.
void GPTurnToSpeedTask::Do(IVariableTable* variableTable) {
    GPBody* b = Read(body, variableTable);
    if (b == nullptr) return;
    const float wanted = GPBody::FoldHeading(Required(target, "target").GetValue(variableTable));
    // Leaves the heading alone when the target is not a number. A NaN delta would fail both
    // comparisons below and still turn the body by -maxStep.
    if (std::isnan(wanted)) return;
    const float s = Required(speed, "speed").GetValue(variableTable);
    const float current = b->rotation();
    const float delta = GPBody::HeadingDelta(wanted, current);  // the shorter arc, in (-180, 180]
    float heading;
    if (lerpSpeed) {
        // The fraction applies to what is left and is not scaled by the logic step. With speed
        // 0.25 and 80 degrees to go, calls turn 20, then 15, so the turn slows as it nears the
        // target.
        heading = current + delta * Clamp01(s);
    } else {
        // At speed 90 and a step of 0.02 the limit is 1.8 degrees. Going from 350 to 10 the delta
        // is 20, so the heading becomes 351.8. Once the rest fits in the limit the whole delta is
        // added, which prevents swinging back and forth around the target.
        const float maxStep = s * LogicTime::logicDeltaTime();
        heading =
            std::fabs(delta) <= maxStep ? current + delta : current + (delta > 0.0f ? maxStep : -maxStep);
    }
    b->set_rotation(heading);
}

void GPTurnToSpeedTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("body", body);
    v.Field("target", target);
    v.Field("speed", speed);
    v.Field("lerpSpeed", lerpSpeed);
    v.Field("localDirection", localDirection);
}

// --- GPTurnToDurationalTask ---

GPTurnToDurationalTask::GPTurnToDurationalTask() : body(DefaultBodyRef()), target(Const(0.0f)) {}

// Captures both ends of the turn, so a target source that changes later has no effect until the
// next Enter, unlike in GPMoveToTask.
void GPTurnToDurationalTask::Enter(IVariableTable* variableTable) {
    GPBody* b = Read(body, variableTable);
    if (b == nullptr) return;
    m_startAngle = GPBody::FoldHeading(b->rotation());
    m_targetAngle = GPBody::FoldHeading(Required(target, "target").GetValue(variableTable));
}

void GPTurnToDurationalTask::Do(IVariableTable* variableTable, float normalizedTime) {
    GPBody* b = Read(body, variableTable);
    if (b == nullptr) return;
    // With squared, half the time gives 1 - 0.5 * 0.5 = 0.75 of the turn: fast at first, slow at
    // the end. From 350 to 10 that is 350 + 20 * 0.75 = 365, a sum that may pass a full circle.
    const float rest = 1.0f - normalizedTime;
    const float p = Clamp01(squared ? 1.0f - rest * rest : normalizedTime);
    b->set_rotation(m_startAngle + GPBody::HeadingDelta(m_targetAngle, m_startAngle) * p);
}

// Writes the stored target itself, so a turn cut short still ends there, and a heading summed past
// 360 is replaced by the folded one.
void GPTurnToDurationalTask::Exit(IVariableTable* variableTable) {
    GPBody* b = Read(body, variableTable);
    if (b == nullptr) return;
    b->set_rotation(m_targetAngle);
}

// The captured angles are left out because Enter sets them again for each run.
void GPTurnToDurationalTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("body", body);
    v.Field("target", target);
    v.Field("squared", squared);
}

// --- collider tasks ---

GPSetColliderBoxSize::GPSetColliderBoxSize() : size(Const(engine::Vector2{1.0f, 1.0f})) {}
// The collider reference has no default binding, unlike the body above, so this and the other
// collider tasks change nothing until one is bound. The size source is read only once a collider
// is found.
void GPSetColliderBoxSize::Do(IVariableTable* variableTable) {
    if (GPCollider* c = Read(collider, variableTable))
        c->size = Required(size, "size").GetValue(variableTable);
}
void GPSetColliderBoxSize::VisitFields(engine::FieldVisitor& v) {
    v.Field("collider", collider);
    v.Field("size", size);
}

GPSetColliderCenter::GPSetColliderCenter() : center(Const(engine::Vector2{0.0f, 0.0f})) {}
void GPSetColliderCenter::Do(IVariableTable* variableTable) {
    if (GPCollider* c = Read(collider, variableTable))
        c->center = Required(center, "center").GetValue(variableTable);
}
void GPSetColliderCenter::VisitFields(engine::FieldVisitor& v) {
    v.Field("collider", collider);
    v.Field("center", center);
}

GPSetColliderCircleRadius::GPSetColliderCircleRadius() : radius(Const(1.0f)) {}
void GPSetColliderCircleRadius::Do(IVariableTable* variableTable) {
    if (GPCollider* c = Read(collider, variableTable))
        c->radius = Required(radius, "radius").GetValue(variableTable);
}
void GPSetColliderCircleRadius::VisitFields(engine::FieldVisitor& v) {
    v.Field("collider", collider);
    v.Field("radius", radius);
}

GPSetColliderHeight::GPSetColliderHeight() : height(Const(1.0f)) {}
// Height and height center go through setters, whereas size, center and radius are assigned to the
// collider's fields directly.
void GPSetColliderHeight::Do(IVariableTable* variableTable) {
    if (GPCollider* c = Read(collider, variableTable))
        c->set_height(Required(height, "height").GetValue(variableTable));
}
void GPSetColliderHeight::VisitFields(engine::FieldVisitor& v) {
    v.Field("collider", collider);
    v.Field("height", height);
}

GPSetColliderHeightCenter::GPSetColliderHeightCenter() : heightCenter(Const(0.0f)) {}
void GPSetColliderHeightCenter::Do(IVariableTable* variableTable) {
    if (GPCollider* c = Read(collider, variableTable))
        c->set_heightCenter(Required(heightCenter, "heightCenter").GetValue(variableTable));
}
void GPSetColliderHeightCenter::VisitFields(engine::FieldVisitor& v) {
    v.Field("collider", collider);
    v.Field("heightCenter", heightCenter);
}

}  // namespace ActionPlayer
