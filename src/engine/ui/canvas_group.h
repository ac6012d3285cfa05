// A group over a UI subtree: its alpha multiplies down the tree, and it can make the controls
// below not interactable or let hits pass through them.
#pragma once

#include "engine/component.h"

namespace ui {

class CanvasGroup : public engine::Component {
public:
    float alpha() const { return alpha_; }
    /// Clamped to 0..1; NaN becomes 0.
    void set_alpha(float value);
    bool interactable = true;
    bool blocksRaycasts = true;
    /// The groups above this one have no effect below it.
    bool ignoreParentGroups = false;

    void VisitFields(engine::FieldVisitor& v) override;

private:
    float alpha_ = 1.0f;
};

/// Product of the alphas of the enabled groups at and above the node.
float GroupAlpha(const engine::Node& node);
/// False when an enabled group at or above the node is not interactable.
bool GroupsInteractable(const engine::Node& node);
/// False when an enabled group at or above the node lets hits pass.
bool GroupsBlockHits(const engine::Node& node);

}  // namespace ui
