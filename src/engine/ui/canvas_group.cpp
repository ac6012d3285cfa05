/*
 * Folds the groups on a node and its ancestors into one answer: a product of alphas or a yes/no
 * flag. The three queries share one upward walk and differ in their visitor, which ends the walk
 * by returning false. With no enabled group they give 1 or true.
 */
#include "engine/ui/canvas_group.h"

#include <cmath>

#include "engine/field_visitor.h"
#include "engine/mathf.h"
#include "engine/node.h"

namespace ui {
namespace {

// Visits the enabled groups from the node upwards, stopping after one that ignores its parents.
template <class Visit>
void ForEachGroup(const engine::Node& node, Visit&& visit) {
    for (const engine::Node* n = &node; n != nullptr; n = n->parent()) {
        bool stop = false;
        for (CanvasGroup* group : n->GetComponents<CanvasGroup>()) {
            if (!group->enabled()) continue;
            if (!visit(*group)) return;
            // Acted on only after the node's whole list, so other groups on the same node still
            // count.
            stop = stop || group->ignoreParentGroups;
        }
        if (stop) return;
    }
}

}  // namespace

void CanvasGroup::set_alpha(float value) {
    alpha_ = std::isnan(value) ? 0.0f : engine::Mathf::Clamp01(value);
}

void CanvasGroup::VisitFields(engine::FieldVisitor& v) {
    v.Field("alpha", alpha_);
    v.Field("interactable", interactable);
    v.Field("blocksRaycasts", blocksRaycasts);
    v.Field("ignoreParentGroups", ignoreParentGroups);
    // Reading writes the member directly, so the value goes through the setter to be clamped.
    if (v.reading()) set_alpha(alpha_);
}

float GroupAlpha(const engine::Node& node) {
    float alpha = 1.0f;
    ForEachGroup(node, [&](const CanvasGroup& g) {
        // Groups of 0.5 and 0.5 give 0.25.
        alpha *= g.alpha();
        return true;
    });
    return alpha;
}

bool GroupsInteractable(const engine::Node& node) {
    bool result = true;
    ForEachGroup(node, [&](const CanvasGroup& g) {
        // The first false ends the walk, so no later group can overwrite it.
        result = g.interactable;
        return result;
    });
    return result;
}

bool GroupsBlockHits(const engine::Node& node) {
    bool result = true;
    ForEachGroup(node, [&](const CanvasGroup& g) {
        result = g.blocksRaycasts;
        return result;
    });
    return result;
}

}  // namespace ui
