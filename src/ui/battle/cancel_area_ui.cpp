/*
 * Tests whether a point lies within a scaled radius of this node's local origin. Awake links it
 * with the BattleUI above it in both directions, which the radius depends on, and then hides it
 * until BattleUI::SetCancelAreaVisible shows it.
 */
#include "ui/battle/cancel_area_ui.h"

#include "engine/field_visitor.h"
#include "engine/node.h"
#include "engine/ui/rect.h"
#include "ui/battle/battle_ui.h"

float CancelAreaUI::areaRadiusScaled() const {
    const BattleUI* root = battleUI.get();
    return root != nullptr ? areaRadius * root->uiScaler() : 0.0f;
}

void CancelAreaUI::SetVisible(bool visible) {
    node().SetActive(visible);
}

bool CancelAreaUI::CheckCancel(engine::Vector3 worldPoint) const {
    const auto* rect = GetComponent<ui::Rect>();
    const engine::Vector3 local = rect != nullptr ? rect->InverseTransformPoint(worldPoint)
                                                  : transform().InverseTransformPoint(worldPoint);
    const float r = areaRadiusScaled();
    // Squared lengths are compared, so no root is needed. A radius of 40 at scale 1.5 is 60, and a
    // local offset of (36, 48, 0) lies exactly on the edge and counts. With a zero radius only the
    // origin itself passes.
    return local.x * local.x + local.y * local.y + local.z * local.z <= r * r;
}

void CancelAreaUI::Awake() {
    battleUI = GetComponentInParent<BattleUI>(true);
    if (BattleUI* root = battleUI.get()) root->cancelArea = this;
    SetVisible(false);
}

void CancelAreaUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("areaRadius", areaRadius);
}
