// Aim indicators under a hero, shown while it aims a skill: a line (direction and length), a point
// (target circle) or a ballistic arc (thrown projectile). They read the hero's variables only.
#pragma once

#include <vector>

#include "engine/color.h"
#include "engine/ref.h"
#include "engine/vector3.h"
#include "variables/authored_bases.h"
#include "variables/value_source.h"

class Actor;

namespace engine {
class Node;
}
namespace ui {
class Graphic;
class Image;
class LineRenderer;
class Rect;
}  // namespace ui

namespace hud {

/// The points of a throw from `start` to `target` in `duration` seconds under gravity `kg` on the
/// height axis: `count` points at equal times, the first at `start`, the last at `target` (one
/// point: the target).
std::vector<engine::Vector3> ProjectileArc(engine::Vector3 start, engine::Vector3 target, float duration,
                                           float kg, int count);

}  // namespace hud

class IndicatorUI : public VHBehaviour {
public:
    IndicatorUI();
    engine::Ref<engine::Node> hintVisual;
    ValuePtr<bool> active;
    ValuePtr<bool> available;

    Actor* hero() const { return m_actor.get(); }
    /// The available or unavailable colour of the HUD settings.
    engine::Color Tint() const;

    void Awake() override;
    /// Shows or hides the hint; true when it is shown.
    bool UpdateHint();
    void LateUpdate() override { UpdateHint(); }
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    template <class T>
    T Eval(const ValuePtr<T>& source, T fallback) const;
    engine::Ref<Actor> m_actor;
};

class LineIndicatorUI : public IndicatorUI {
public:
    LineIndicatorUI();
    ValuePtr<float> distanceScale;
    /// Degrees about the world vertical axis.
    ValuePtr<float> direction;
    std::vector<engine::Ref<ui::Graphic>> uiGraphics;
    engine::Ref<ui::Rect> uiRect;

    void Start() override;
    void LateUpdate() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    float m_originalLength = 0.0f;
};

class PointIndicatorUI : public IndicatorUI {
public:
    PointIndicatorUI();
    ValuePtr<float> radiusScale;
    ValuePtr<engine::Vector3> targetPosition;
    std::vector<engine::Ref<ui::Graphic>> uiGraphics;

    void LateUpdate() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class ProjectileIndicatorUI : public IndicatorUI {
public:
    ProjectileIndicatorUI();
    /// Offset in the hero's frame.
    ValuePtr<engine::Vector3> startLocalPosition;
    ValuePtr<engine::Vector3> targetPosition;
    ValuePtr<float> duration;
    ValuePtr<float> gravityScale;
    engine::Ref<ui::LineRenderer> lineRenderer;
    std::vector<engine::Ref<ui::Image>> images;
    engine::Ref<engine::Node> destinationIndicator;

    void LateUpdate() override;
    void VisitFields(engine::FieldVisitor& v) override;
};
