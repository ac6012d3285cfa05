// The action that moves a body along three authored curves over the action's time: each update sets
// the velocity with which the next physics step covers exactly the curve's increment since the last
// update, turned to the body's heading; the exit applies the last increment.
#pragma once

#include "engine/animation_curve.h"
#include "engine/vector3.h"
#include "physics/combat/gp_action_base.h"

class GPMoveByCurveActionData;

class GPMoveByCurveAction : public GPActionBase {
public:
    GPMoveByCurveActionData* data = nullptr;
    /// The curve value applied so far in this entry.
    engine::Vector3 lastCurveValue{0.0f, 0.0f, 0.0f};
    engine::Vector3 orgLocalPos{0.0f, 0.0f, 0.0f};

    const ActionPlayer::BaseActionData* actionData() const override;
    void Enter() override;
    void Exit() override { Step(); }
    void Update() override { Step(); }
    void OnPreviewStart() override;
    void OnPreview(float normalizedPreviewTime) override;
    void OnPreviewEnd() override;

    /// Per axis: the scale's component times that axis's curve at t, 0 (curve not evaluated) where
    /// the component is 0.
    engine::Vector3 GetCurveValue(engine::Vector3 scale, float t) const;
    /// curveStart + (curveEnd - curveStart) * clamp01(normalizedTime).
    float CurveTime(float normalizedTime) const;

protected:
    const GPActionBaseData* baseData() const override;

private:
    void Step();
};

class GPMoveByCurveActionData : public GPActionBaseData {
public:
    GPMoveByCurveActionData();
    ValuePtr<engine::Vector3> curveScale;
    engine::AnimationCurve xCurve, yCurve, zCurve;
    float curveStart = 0.0f;
    float curveEnd = 1.0f;

    const char* typeName() const override { return "GPMoveByCurveActionData"; }
    std::unique_ptr<ActionPlayer::BaseAction> CreateInstance() override;
    bool isInstant() const override { return false; }
    bool needUpdate() const override { return true; }
    bool canPreview() const override { return true; }
    /// "GPMove Curve *{curveScale}".
    std::string displayInfo() const override;
    void VisitFields(engine::FieldVisitor& v) override;
};
