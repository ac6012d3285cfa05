/*
 * Turns three authored curves into velocities for a physics body. Enter stores the curve value at
 * the start as a baseline, and each Step takes the difference to the current value, turns it by
 * the body's rotation and divides it by the logic step. The baseline moves on only when a velocity
 * is really set, so skipped steps lose no distance. The preview methods bypass physics and write
 * the local position directly.
 */
#include "physics/combat/gp_move_by_curve_action.h"

#include "core/logic_time.h"
#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/format.h"
#include "engine/node.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "math/vector_ext_game.h"

namespace {

float Clamp01(float value) {
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

}  // namespace

const ActionPlayer::BaseActionData* GPMoveByCurveAction::actionData() const {
    return data;
}

const GPActionBaseData* GPMoveByCurveAction::baseData() const {
    return data;
}

engine::Vector3 GPMoveByCurveAction::GetCurveValue(engine::Vector3 scale, float t) const {
    return {scale.x != 0.0f ? scale.x * data->xCurve.Evaluate(t) : 0.0f,
            scale.y != 0.0f ? scale.y * data->yCurve.Evaluate(t) : 0.0f,
            scale.z != 0.0f ? scale.z * data->zCurve.Evaluate(t) : 0.0f};
}

// With curveStart 1 and curveEnd 0 the curve runs backwards: normalized time 0.25 reads it at
// 0.75.
float GPMoveByCurveAction::CurveTime(float normalizedTime) const {
    return data->curveStart + (data->curveEnd - data->curveStart) * Clamp01(normalizedTime);
}

void GPMoveByCurveAction::Enter() {
    if (data == nullptr) return;
    if (!data->curveScale) throw engine::NullReferenceException("the value source 'curveScale' is missing");
    // Taking the baseline here keeps a curve that starts away from 0 from making the body jump in
    // the first step.
    lastCurveValue = GetCurveValue(data->curveScale->GetValue(variableTable()), CurveTime(normalizedTime()));
}

void GPMoveByCurveAction::Step() {
    if (data == nullptr) return;
    if (!data->curveScale) throw engine::NullReferenceException("the value source 'curveScale' is missing");
    // Read anew at each step, so a changed scale moves the body too: with the curve resting at
    // 0.5, a scale going from 2 to 3 gives an increment of 0.5.
    const engine::Vector3 scale = data->curveScale->GetValue(variableTable());
    GPBody* body = GetGPBody();
    if (body == nullptr || !engine::IsAlive(body)) return;
    const float dt = LogicTime::logicDeltaTime();
    // Before the first tick there is no step to cover the increment in: it waits for the next update.
    if (!(dt > 0.0f)) return;
    const engine::Vector3 value = GetCurveValue(scale, CurveTime(normalizedTime()));
    // With scale 5 and a curve going from 0.2 to 0.3, the increment is 0.5; over a step of 0.05
    // that becomes a speed of 10.
    const engine::Vector3 delta = value - lastCurveValue;
    lastCurveValue = value;
    const engine::Vector3 turned = VectorExt::PlainRotateGame(delta, body->rotation());
    const engine::Vector3 v{turned.x / dt, turned.y / dt, turned.z / dt};
    const engine::Vector3 current = body->linearVelocity();
    // X and z are driven together because the turn mixes them: a curve on z alone moves a turned
    // body along both axes. With neither scaled, the body keeps its own horizontal velocity.
    const bool plane = scale.x != 0.0f || scale.z != 0.0f;
    // The next world step adds gravity × dt to the vertical speed: cancel it so the body follows y.
    const float vertical = scale.y != 0.0f ? v.y - body->gravity() * dt : current.y;
    body->SetLinearVelocity({plane ? v.x : current.x, vertical, plane ? v.z : current.z});
}

void GPMoveByCurveAction::OnPreviewStart() {
    // Kept so that OnPreviewEnd can put the body back.
    if (GPBody* body = GetGPBody()) orgLocalPos = body->transform().localPosition();
}

void GPMoveByCurveAction::OnPreview(float normalizedPreviewTime) {
    // A missing scale source ends the preview quietly, while Enter and Step throw.
    if (data == nullptr || !data->curveScale) return;
    GPBody* body = GetGPBody();
    if (body == nullptr) return;
    const engine::Vector3 scale = data->curveScale->GetValue(variableTable());
    body->transform().set_localPosition(GetCurveValue(scale, CurveTime(normalizedPreviewTime)));
}

void GPMoveByCurveAction::OnPreviewEnd() {
    if (GPBody* body = GetGPBody()) body->transform().set_localPosition(orgLocalPos);
}

GPMoveByCurveActionData::GPMoveByCurveActionData()
    : curveScale(std::make_shared<Struct<engine::Vector3>::Const>(engine::Vector3{0.0f, 0.0f, 1.0f})),
      xCurve(engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 1.0f)),
      yCurve(engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 1.0f)),
      zCurve(engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 1.0f)) {}

std::unique_ptr<ActionPlayer::BaseAction> GPMoveByCurveActionData::CreateInstance() {
    auto action = ActionPlayer::BaseAction::Pop<GPMoveByCurveAction>();
    // The action holds a plain pointer, so this data must outlive it.
    action->data = this;
    return action;
}

std::string GPMoveByCurveActionData::displayInfo() const {
    return engine::Format("GPMove Curve *{0}", curveScale ? curveScale->ToString() : std::string());
}

void GPMoveByCurveActionData::VisitFields(engine::FieldVisitor& v) {
    GPActionBaseData::VisitFields(v);
    v.Field("curveScale", curveScale);
    v.Field("xCurve", xCurve);
    v.Field("yCurve", yCurve);
    v.Field("zCurve", zCurve);
    v.Field("curveStart", curveStart);
    v.Field("curveEnd", curveEnd);
}
