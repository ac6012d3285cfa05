// The minimap: the level's picture with one icon per marked unit (heroes, capture points, the load
// point), placed every rendered frame from the unit's rendered position; the picture turns once at
// match start so that its up matches the camera's view.
#pragma once

#include <deque>
#include <utility>
#include <vector>

#include "core/singleton_behaviour.h"
#include "engine/ref.h"

class Actor;
class LogicBehaviour;
class LogicUnit;
class MinimapAgent;
class UISetPlayerColor;

namespace engine {
class Node;
}
namespace ui {
class Canvas;
class CanvasGroup;
class RawImage;
}  // namespace ui

/// Base of the icons: the marker it shows, set on the clone before it is activated.
class MinimapIconUI : public engine::Component {
public:
    engine::Ref<MinimapAgent> agent;
    void VisitFields(engine::FieldVisitor& v) override;
};

class MinimapUI : public SingletonBehaviour<MinimapUI> {
public:
    engine::Ref<ui::RawImage> mapTextureImage;
    /// Camera yaw at match start, degrees.
    float cameraAngle = 0.0f;

    static void AddMinimapUI(MinimapAgent* agent);
    static void RemoveMinimapUI(MinimapAgent* agent);
    /// Markers waiting for a minimap (enabled while none existed), first in first out.
    static std::deque<engine::Ref<MinimapAgent>>& agentsToAdd();

    float alpha() const { return m_alpha; }
    void set_alpha(float value);
    /// The icon made for a marker, nullptr when it has none.
    MinimapIconUI* IconOf(const MinimapAgent* agent) const;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void CreateIcon(MinimapAgent* agent);
    void OnGameStart();

    float m_alpha = 1.0f;
    engine::Ref<ui::CanvasGroup> m_canvasGroup;
    std::vector<std::pair<engine::Ref<MinimapAgent>, engine::Ref<MinimapIconUI>>> m_agentsSet;
    bool m_listening = false;
};

/// Marks a unit for the minimap while enabled.
class MinimapAgent : public engine::Component {
public:
    engine::Ref<LogicBehaviour> target;
    engine::Ref<MinimapIconUI> minimapIconPrefab;

    LogicUnit* unit() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    /// A marker destroyed while it waits (its scene unloads) leaves the queue.
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class MinimapActorIconUI : public MinimapIconUI {
public:
    static constexpr float ALPHA_FADE_DURATION = 0.25f;
    engine::Ref<ui::RawImage> iconImage;
    engine::Ref<UISetPlayerColor> setPlayerColor;

    Actor* actor() const;
    /// The alpha the icon moves toward now.
    float TargetAlpha() const;

    void Start() override;
    void LateUpdate() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Ref<ui::CanvasGroup> m_group;
    engine::Ref<ui::Canvas> m_canvas;
};

class MinimapControlPointUI : public MinimapIconUI {
public:
    engine::Ref<engine::Node> controlPointUI;
    engine::Ref<ui::CanvasGroup> canvasGroup;
    engine::Ref<engine::Node> activateEffect, friendlyTakeOverEffect, hostileTakeOverEffect;

    LogicBehaviour* controlPoint() const;
    /// The point's ControlPoint_Activate and ControlPoint_TakeOver (the adapter forwards them).
    void OnActivate();
    void OnTakeOver();

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class MinimapDPControlPointUI : public MinimapIconUI {
public:
    engine::Ref<ui::CanvasGroup> canvasGroup;

    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;
};
