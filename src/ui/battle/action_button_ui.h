// One on-screen control of the local hero (move stick, attack, skills, ultimate): turns the touches
// on it into input commands and shows the action's state (tint, charges, disabled overlay, ready
// effect, drag visuals).
#pragma once

#include <array>
#include <string>

#include "engine/color.h"
#include "engine/field_visitor.h"
#include "engine/ref.h"
#include "engine/ui/pointer.h"
#include "engine/vector2.h"
#include "engine/vector4.h"
#include "match/input_command.h"
#include "variables/authored_bases.h"
#include "variables/value_source.h"

class Actor;
class BattleUI;
class EffectPlayer;
class ImageNumber;
class IVariableTable;

namespace engine {
class Node;
}
namespace ui {
class Image;
class RawImage;
class Rect;
class Text;
}  // namespace ui

FRAY_ENUM(InputCommand::ButtonType, {InputCommand::ButtonType::Move, "Move"},
          {InputCommand::ButtonType::Attack, "Attack"}, {InputCommand::ButtonType::Skill, "Skill"},
          {InputCommand::ButtonType::Ultra, "Ultra"}, {InputCommand::ButtonType::MarkGroup, "MarkGroup"},
          {InputCommand::ButtonType::MarkAttack, "MarkAttack"},
          {InputCommand::ButtonType::MarkDefend, "MarkDefend"}, {InputCommand::ButtonType::Equip, "Equip"},
          {InputCommand::ButtonType::Item, "Item"});

/// What a button shows, as value sources evaluated against the hero's variables.
class ActionButtonVariables : public VHBehaviour {
public:
    ActionButtonVariables();
    /// A command with a zero drag vector carries the move direction instead.
    ValuePtr<bool> hasDefaultDirection;
    /// Whole part: full charges; fraction: progress of the next.
    ValuePtr<float> barValue;
    ValuePtr<float> barMax;
    ValuePtr<bool> available;
    ValuePtr<bool> disabled;

    void VisitFields(engine::FieldVisitor& v) override;
};

class ActionButtonUI : public ui::PointerHandler {
public:
    using ButtonType = InputCommand::ButtonType;
    using CommandType = InputCommand::CommandType;

    ButtonType buttonType = ButtonType::Move;
    std::int32_t buttonIndex = 0;
    bool canPress = true;
    bool canDrag = false;
    bool normalizeDragPos = false;
    float dragDeadzoneRadius = 5.0f;
    float dragRadius = 10.0f;
    bool canCancel = false;
    /// Drawn by the editor only.
    float dragCancelRadius = 20.0f;
    bool floatingDragCenter = false;
    bool canSwipe = false;
    bool alignUIMoveCenter = true;
    ButtonType swipeButtonType = ButtonType::Move;
    std::int32_t swipeButtonIndex = 0;
    /// Unscaled seconds within which a flick must end.
    float swipeTime = 0.15f;
    float swipeDistance = 15.0f;
    bool displayBar = true;
    /// Insets of the floating centre as fractions of the rectangle: x left, y bottom, z right, w top.
    engine::Vector4 limitMargin;
    engine::Color availableColor = engine::Color::white();
    engine::Color notAvailableColor = engine::Color::white();

    engine::Ref<ui::Image> barImage;
    engine::Ref<ui::RawImage> iconImage;
    engine::Ref<engine::Node> barCountGroup;
    engine::Ref<ImageNumber> barCountNumber;
    engine::Ref<ui::Text> barCountLabel;
    engine::Ref<engine::Node> disabledUI;
    engine::Ref<engine::Node> skillReady;
    engine::Ref<ui::Rect> dragPanel;
    engine::Ref<ui::Rect> dragPoint;
    engine::Ref<ui::Rect> dragDirection;

    // Run-time state.
    engine::Vector2 dragCenter;
    engine::Vector2 dragPos;
    bool pressing = false;
    bool dragging = false;
    float dragTime = 0.0f;
    engine::Ref<BattleUI> battleUI;
    engine::Ref<ActionButtonVariables> variables;

    static const std::array<std::string, 11> LABEL_NUMBER;

    float dragDeadzoneRadiusScaled() const { return Scaled(dragDeadzoneRadius); }
    float dragRadiusScaled() const { return Scaled(dragRadius); }
    float dragCancelRadiusScaled() const { return Scaled(dragCancelRadius); }
    float swipeDistanceScaled() const { return Scaled(swipeDistance); }
    /// The local hero (none without a HUD root).
    Actor* actor() const;
    /// The result of the latest cancel test.
    bool cancelled() const { return m_cancelled; }

    void SendCommand(CommandType cmdType);
    void SendCommand(CommandType cmdType, ButtonType btnType, std::int32_t index);
    void OnSwipe();
    void UpdateVisual();
    void UpdateBarValue();
    static const std::string& GetNumberLabel(std::int32_t count);

    bool HandlesPointer(ui::PointerEventKind kind) const override;
    void OnPointerDown(const ui::PointerEventData& data) override;
    void OnPointerUp(const ui::PointerEventData& data) override;
    void OnBeginDrag(const ui::PointerEventData& data) override;
    void OnDrag(const ui::PointerEventData& data) override;
    void OnEndDrag(const ui::PointerEventData& data) override;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnValidate() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    float Scaled(float value) const;
    IVariableTable* table() const;
    template <class T>
    T Evaluate(const ValuePtr<T> ActionButtonVariables::*field, T fallback) const;
    engine::Vector2 ToLocal(engine::Vector2 screen) const;
    void DragStep(const ui::PointerEventData& data);
    void SetActive(engine::Node* node, bool active);

    bool m_lastAvailable = false;
    engine::Ref<EffectPlayer> m_skillReadyFX;
    int m_originalSiblingIndex = 0;
    bool m_cancelled = false;
    std::array<engine::Vector3, 4> m_cornors{};
};
