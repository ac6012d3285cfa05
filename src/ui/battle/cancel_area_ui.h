// The one cancel zone of the battle canvas: a drag released over it is a cancel. It registers with
// the HUD root when created and stays hidden until a cancellable drag moves.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/vector3.h"

class BattleUI;

class CancelAreaUI : public engine::Component {
public:
    /// Canvas units before scaling.
    float areaRadius = 40.0f;
    engine::Ref<BattleUI> battleUI;

    /// `areaRadius` times the canvas scale (0 without a HUD root).
    float areaRadiusScaled() const;
    void SetVisible(bool visible);
    /// Whether the canvas-plane point lies inside the radius (edge included).
    bool CheckCancel(engine::Vector3 worldPoint) const;

    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;
};
