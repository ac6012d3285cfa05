/*
 * Turns the curves of a UI clip into writes on live nodes for one moment in time. Sample finds
 * each curve's node by path, evaluates the curve and hands the number to Apply, which picks the
 * setter for the keyed property. Curves run in list order, so the later of two that key the same
 * property on one node wins.
 */
#include "engine/ui/animation_clip.h"

#include <cmath>

#include "engine/exception.h"
#include "engine/node.h"
#include "engine/transform.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect.h"

namespace ui {
namespace {

// Only one number arrives per call, so for a vector or colour the present value is read, one part
// replaced and the whole written back; the other parts stay as earlier curves or other code left
// them.
void Apply(engine::Node& node, ClipProperty property, float value) {
    using P = ClipProperty;
    if (property == P::Active) {
        // The cut is at one half: 0.6 switches the node on, exactly 0.5 switches it off.
        node.SetActive(value > 0.5f);
        return;
    }
    // This range test and the one for colours rely on the order of ClipProperty: a member added
    // between PosX and PivotY would land in this branch and, without a case of its own, do
    // nothing.
    if (property >= P::PosX && property <= P::PivotY) {
        Rect* r = node.GetComponent<Rect>();
        if (r == nullptr) return;
        auto set = [&](engine::Vector2 v, bool y, auto setter) {
            (y ? v.y : v.x) = value;
            (r->*setter)(v);
        };
        switch (property) {
            case P::PosX:
                set(r->anchoredPosition(), false, &Rect::set_anchoredPosition);
                break;
            case P::PosY:
                set(r->anchoredPosition(), true, &Rect::set_anchoredPosition);
                break;
            case P::SizeX:
                set(r->sizeDelta(), false, &Rect::set_sizeDelta);
                break;
            case P::SizeY:
                set(r->sizeDelta(), true, &Rect::set_sizeDelta);
                break;
            case P::AnchorMinX:
                set(r->anchorMin(), false, &Rect::set_anchorMin);
                break;
            case P::AnchorMinY:
                set(r->anchorMin(), true, &Rect::set_anchorMin);
                break;
            case P::AnchorMaxX:
                set(r->anchorMax(), false, &Rect::set_anchorMax);
                break;
            case P::AnchorMaxY:
                set(r->anchorMax(), true, &Rect::set_anchorMax);
                break;
            case P::PivotX:
                set(r->pivot(), false, &Rect::set_pivot);
                break;
            case P::PivotY:
                set(r->pivot(), true, &Rect::set_pivot);
                break;
            default:
                break;
        }
        return;
    }
    engine::Transform& t = node.transform();
    switch (property) {
        case P::ScaleX:
            t.set_localScale({value, t.localScale().y, t.localScale().z});
            return;
        case P::ScaleY:
            t.set_localScale({t.localScale().x, value, t.localScale().z});
            return;
        case P::ScaleZ:
            t.set_localScale({t.localScale().x, t.localScale().y, value});
            return;
        // The pose holds a quaternion, so x and y are angles worked out from it, and the setter
        // builds a new quaternion from all three.
        case P::RotationZ: {
            engine::Vector3 e = t.localEulerAngles();
            e.z = value;
            t.set_localEulerAngles(e);
            return;
        }
        default:
            break;
    }
    if (property >= P::ColorR && property <= P::ColorA) {
        for (Graphic* g : node.GetComponents<Graphic>()) {
            engine::Color c = g->color();
            // The distance from ColorR is the channel index, so ColorB writes c[2].
            c[static_cast<int>(property) - static_cast<int>(P::ColorR)] = value;
            g->set_color(c);
        }
        return;
    }
    if (property == P::Alpha) {
        if (CanvasGroup* group = node.GetComponent<CanvasGroup>()) group->set_alpha(value);
        return;
    }
    if (property == P::FillAmount)
        if (Image* image = node.GetComponent<Image>()) image->set_fillAmount(value);
}

}  // namespace

void ClipCurve::VisitFields(engine::FieldVisitor& v) {
    v.Field("path", path);
    v.Field("property", property);
    v.Field("curve", curve);
}

void AnimationClip::Sample(engine::Node& root, float time) const {
    // Applying a curve can run other code, for example through SetActive; the Ref is tested before
    // each curve so that a root destroyed meanwhile ends the loop.
    const engine::Ref<engine::Node> rootRef(&root);
    for (const ClipCurve& c : curves) {
        if (!rootRef) return;
        engine::Node* target = c.path.empty() ? &root : root.Find(c.path);
        if (target == nullptr || target->destroyRequested()) continue;
        const float value = c.curve.Evaluate(time);
        // A NaN or infinite value is dropped and the property keeps what it had.
        if (std::isfinite(value)) Apply(*target, c.property, value);
    }
}

void AnimationClip::VisitFields(engine::FieldVisitor& v) {
    v.Field("length", length);
    v.Field("loop", loop);
    v.Field("curves", curves);
}

void AnimationClip::OnAfterLoad() {
    // The negated comparison refuses NaN as well as zero and negatives. ClipPlayback::Advance
    // takes fmod by this length, and zero would turn its time into NaN.
    if (!(length > 0.0f) || !std::isfinite(length))
        throw engine::ArgumentException("length must be positive");
}

}  // namespace ui
