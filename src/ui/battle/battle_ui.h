// The root of the battle canvas: what its controls and read-outs share (canvas scale, local hero,
// hero layout, skill icons, the followed hero's screen position, the move-stick direction, the
// cancel area), the conversions and clamps between screen positions and the canvas, and the
// canvas's own buttons (leave, status panel, group mark).
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>

#include "core/singleton_behaviour.h"
#include "engine/ref.h"
#include "engine/vector2.h"
#include "engine/vector3.h"

class Actor;
class ActorButtonLayout;
class CancelAreaUI;

namespace engine {
class Node;
}
namespace ui {
class Canvas;
class CanvasScaler;
class Texture;
}  // namespace ui

class BattleUI : public SingletonBehaviour<BattleUI> {
public:
    engine::Ref<engine::Node> actorLayoutsParent;
    engine::Ref<ui::CanvasScaler> canvasScaler;
    engine::Ref<CancelAreaUI> cancelArea;
    engine::Ref<engine::Node> currentActorLayout;
    engine::Ref<ActorButtonLayout> currentActorButtonLayout;
    engine::Ref<Actor> actor;
    /// The scoreboard's object (hidden at creation, shown by the status button).
    engine::Ref<engine::Node> statusPanel;
    std::array<engine::Ref<ui::Texture>, 3> skillIcon;
    engine::Ref<ui::Texture> ultraIcon;
    engine::Vector3 followScreenTargetOffset{0.0f, 1.2f, 0.0f};
    engine::Vector2 followScreenPos;
    /// World-frame direction of the move stick (written by the move button only).
    engine::Vector2 moveDirection;

    /// The skill icon of a hero (skill 0..2, 3 the ultimate); set by the session layer, which owns
    /// the hero records. Without it the icons stay as authored.
    static inline std::function<ui::Texture*(std::int32_t heroId, std::int32_t skill)> skillIconLoader;

    /// The canvas scaler's scale factor (1 without a scaler).
    float uiScaler() const;
    ui::Canvas* canvas() const { return m_canvas.get(); }

    /// A screen position as a point on the canvas plane (world space); outside the canvas's pixels
    /// it lands on the nearest edge.
    engine::Vector3 GetWorldPoint(engine::Vector2 screenPoint) const;
    /// Whether the screen position lies over the cancel area (edge included); false without one.
    bool ChekcCancel(engine::Vector2 screenPosition) const;
    void SetCancelAreaVisible(bool visible);

    /// Clamps into the circle of radius screen height x scale around the screen centre (integer
    /// halves) or `center`; `deltaDistance` is the overshoot.
    static engine::Vector2 GetRadiusLimit(float scale, engine::Vector2 targetScreenPosition);
    static engine::Vector2 GetRadiusLimit(float scale, engine::Vector2 targetScreenPosition,
                                          engine::Vector2 center);
    static engine::Vector2 GetRadiusLimit(float scale, engine::Vector2 targetScreenPosition,
                                          engine::Vector2 center, float& deltaDistance);
    /// Clamps into the screen rectangle inset by (1 - borderScale) / 2 of each side, along the line
    /// to the centre; `deltaDistance` is how far the point moved.
    static engine::Vector2 GetBorderClampLimit(float borderScale, engine::Vector2 targetScreenPosition);
    static engine::Vector2 GetBorderClampLimit(float borderScale, engine::Vector2 targetScreenPosition,
                                               float& deltaDistance);

    void OnExitButton() { Exit(); }
    void OnStatusButtonClick();
    void OnShopButtonClick() {}
    void OnGroupButtonClick();
    void Exit();

    /// The hero layouts by name.
    const std::map<std::string, engine::Ref<engine::Node>>& layouts() const { return m_layoutDict; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnValidate() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void OnPlayerActorCreate();
    void OnGameFinished();

    std::map<std::string, engine::Ref<engine::Node>> m_layoutDict;
    engine::Ref<ui::Canvas> m_canvas;
    bool m_listening = false;
};

/// Aligns a hero layout's six control buttons to a shared reference layout.
class ActorButtonLayout : public engine::Component {
public:
    engine::Ref<ActorButtonLayout> alignLayout;
    engine::Ref<engine::Node> attackButton, skill0Button, skill1Button, skill2Button, ultraButton, moveButton;

    void UpdatePosition();
    /// `to` takes the world position, world rotation and local scale of `from`, each where it differs.
    static void SyncTransform(engine::Node* from, engine::Node* to);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Ref<BattleUI> m_battle_UI;
};
