// Markers that keep a target on the screen: the edge indicator that stays inside a circle around
// the followed hero (and the enemy-hero form of it), the arrow that turns toward a target leaving
// a circle or border, and the canvas marker over a world position kept inside a radius.
#pragma once

#include "engine/ref.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "variables/authored_bases.h"
#include "variables/value_source.h"

class Actor;
class BattleUI;

namespace engine {
class Node;
}
namespace ui {
class Animator;
class Canvas;
class CanvasGroup;
class Rect;
}  // namespace ui

class InFieldUILimiter : public engine::Component {
public:
    engine::Ref<engine::Node> target;
    engine::Ref<ui::Rect> direction;
    engine::Ref<ui::CanvasGroup> group;
    /// Fraction of the screen height.
    float limitRadiusScale = 0.5f;
    /// Pixels of overshoot over which the marker fades in.
    float fadeDistance = 1.0f;
    float fadeAlphaDuration = 0.2f;

    engine::Vector3 targetScreenPosition() const { return m_targetScreenPosition; }
    engine::Vector3 finalScreenPosition() const { return m_finalScreenPosition; }

    virtual float GetAlpha(float inputAlpha, engine::Vector2 targetScreenPos, engine::Vector2 finalScreenPos);
    void LateUpdate() override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    engine::Vector3 m_targetScreenPosition;
    engine::Vector3 m_finalScreenPosition;
};

/// The edge indicator of an enemy hero: hidden for allies, invisible or dead heroes and heroes on
/// screen; plays "OnHit" or "OnKill" when the local hero damages its hero.
class ActorDirectionIndicator : public InFieldUILimiter {
public:
    engine::Ref<ui::Animator> animator;

    Actor* hero() const { return m_actor.get(); }
    /// The hero's Actor_ReceiveDamage (the adapter forwards it).
    void OnReceiveDamage(const Actor* attacker, bool kill);

    float GetAlpha(float inputAlpha, engine::Vector2 targetScreenPos,
                   engine::Vector2 finalScreenPos) override;
    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Ref<Actor> m_actor;
};

class UIPointLimiter : public engine::Component {
public:
    engine::Ref<engine::Node> target;
    engine::Ref<ui::Rect> direction;
    float limitRadiusScale = 0.0f;
    float limitBorderScale = 0.0f;

    void LateUpdate() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// A canvas marker over a world position read from the local hero's variables.
class DirectionIndicatorUI : public FSBehaviour {
public:
    DirectionIndicatorUI();
    ValuePtr<engine::Vector3> worldPosition;
    /// Canvas units.
    float limitRadius = 100.0f;
    engine::Ref<ui::Rect> indicatorUI;

    void LateUpdate() override;
    void VisitFields(engine::FieldVisitor& v) override;
};
