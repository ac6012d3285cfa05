/*
 * Turns pointer events on a HUD button into input commands and draws its icon, charges and
 * overlays from value sources. A press clears dragPos, drag steps refill it from the touch, and
 * each command sent reads it, so it must be set before SendCommand. Awake finds the HUD root and
 * the variables, OnEnable stores the corners that a floating drag centre needs, and Start records
 * the sibling index that a release restores. The move button also writes its direction to the HUD
 * root, where other buttons can take it as their default.
 */
#include "ui/battle/action_button_ui.h"

#include <algorithm>
#include <cmath>

#include "engine/mathf.h"
#include "engine/node.h"
#include "engine/quaternion.h"
#include "engine/time.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect.h"
#include "engine/ui/text.h"
#include "match/game_manager.h"
#include "presentation/effect_player.h"
#include "services/vector_ext.h"
#include "ui/battle/battle_ui.h"
#include "ui/battle/hud_commands.h"
#include "ui/battle/image_number.h"
#include "units/actor.h"
#include "variables/value_sources.h"

namespace {

// Wraps a fixed value as a source, so defaults are read through the same GetValue call as
// variable-driven ones.
template <class T>
ValuePtr<T> Const(T value) {
    return std::make_shared<typename Struct<T>::Const>(value);
}

bool IsZero(engine::Vector2 v) {
    return v.x == 0.0f && v.y == 0.0f;
}

float SqrLength(engine::Vector2 v) {
    return v.x * v.x + v.y * v.y;
}

}  // namespace

// With these defaults the bar is empty, the charge count stays hidden because barMax is not above
// 1, and the button counts as available.
ActionButtonVariables::ActionButtonVariables()
    : hasDefaultDirection(Const(false)),
      barValue(Const(0.0f)),
      barMax(Const(1.0f)),
      available(Const(true)),
      disabled(Const(false)) {}

void ActionButtonVariables::VisitFields(engine::FieldVisitor& v) {
    v.Field("hasDefaultDirection", hasDefaultDirection);
    v.Field("barValue", barValue);
    v.Field("barMax", barMax);
    v.Field("available", available);
    v.Field("disabled", disabled);
}

const std::array<std::string, 11> ActionButtonUI::LABEL_NUMBER = {"0", "1", "2", "3", "4", "5",
                                                                  "6", "7", "8", "9", "+"};

const std::string& ActionButtonUI::GetNumberLabel(std::int32_t count) {
    // Clamping keeps the index inside the table: 12 gives entry 10, "+", and -1 gives "0".
    return LABEL_NUMBER[static_cast<std::size_t>(std::clamp(count, 0, 10))];
}

// Without a HUD root each scaled distance is 0: DragStep then has no dead zone, and its vector is
// zero unless normalizeDragPos is set.
float ActionButtonUI::Scaled(float value) const {
    const BattleUI* root = battleUI.get();
    return root != nullptr ? value * root->uiScaler() : 0.0f;
}

Actor* ActionButtonUI::actor() const {
    const BattleUI* root = battleUI.get();
    return root != nullptr ? root->actor.get() : nullptr;
}

IVariableTable* ActionButtonUI::table() const {
    return actor();
}

// The member pointer lets one function serve each field; a missing component and an unset source
// both give the fallback. The table handed to GetValue is null while there is no hero.
template <class T>
T ActionButtonUI::Evaluate(const ValuePtr<T> ActionButtonVariables::*field, T fallback) const {
    const ActionButtonVariables* vars = variables.get();
    if (vars == nullptr) return fallback;
    const ValuePtr<T>& source = vars->*field;
    return source != nullptr ? source->GetValue(table()) : fallback;
}

void ActionButtonUI::SendCommand(CommandType cmdType) {
    SendCommand(cmdType, buttonType, buttonIndex);
}

void ActionButtonUI::SendCommand(CommandType cmdType, ButtonType btnType, std::int32_t index) {
    // Only the command is dropped while control is disabled; the callers' drag state and visuals
    // still advance.
    if (GameManager::disableControl()) return;
    InputCommand command;
    command.btn = btnType;
    command.cmd = cmdType;
    command.index = index;
    engine::Vector2 pos = dragPos;
    if (!IsZero(pos)) pos = hud::RotateByCameraYaw(pos);
    // Tests the raw drag vector. moveDirection was already turned by the camera yaw in DragStep,
    // so it is not turned again here.
    if (IsZero(dragPos) && Evaluate(&ActionButtonVariables::hasDefaultDirection, false)) {
        if (const BattleUI* root = battleUI.get()) pos = root->moveDirection;
    }
    command.set_pos(pos);
    hud::SendCommand(command);
}

void ActionButtonUI::OnSwipe() {
    SendCommand(CommandType::Release, swipeButtonType, swipeButtonIndex);
}

// Only Ultra and Skill 0 to 2 take their icon from the HUD root; other buttons keep the texture
// their image already has.
void ActionButtonUI::UpdateVisual() {
    const BattleUI* root = battleUI.get();
    ui::RawImage* icon = iconImage.get();
    if (root == nullptr || icon == nullptr) return;
    if (buttonType == ButtonType::Ultra) {
        icon->set_texture(root->ultraIcon.get());
    } else if (buttonType == ButtonType::Skill && buttonIndex >= 0 && buttonIndex < 3) {
        icon->set_texture(root->skillIcon[static_cast<std::size_t>(buttonIndex)].get());
    }
}

void ActionButtonUI::UpdateBarValue() {
    const float m = Evaluate(&ActionButtonVariables::barMax, 1.0f);
    const float v = Evaluate(&ActionButtonVariables::barValue, 0.0f);
    if (ui::Image* bar = barImage.get()) {
        if (displayBar) {
            // With barMax 3, a value of 2.25 fills a quarter and counts 2. At exactly 3 the
            // fraction would be 0, so the full bar is a separate case.
            bar->set_fillAmount(v == m ? 1.0f : v - std::floor(v));
        } else {
            bar->node().SetActive(false);
        }
    }
    if (engine::Node* group = barCountGroup.get()) {
        const bool show = m > 1.0f && displayBar;
        SetActive(group, show);
        if (show) {
            const auto count = static_cast<std::int32_t>(std::floor(v));
            if (ui::Text* label = barCountLabel.get()) label->set_text(GetNumberLabel(count));
            if (ImageNumber* number = barCountNumber.get()) number->Set(count);
        }
    }
    const bool available = Evaluate(&ActionButtonVariables::available, true);
    // Plays the effect on the change from unavailable to available only, not on each update while
    // available.
    if (!m_lastAvailable && available) {
        if (EffectPlayer* fx = m_skillReadyFX.get()) fx->Play();
    }
    m_lastAvailable = available;
}

// The result is in the button's local space, the same space as m_cornors and dragCenter. Without a
// HUD root the screen coordinates are taken as world coordinates.
engine::Vector2 ActionButtonUI::ToLocal(engine::Vector2 screen) const {
    const BattleUI* root = battleUI.get();
    const engine::Vector3 world =
        root != nullptr ? root->GetWorldPoint(screen) : engine::Vector3{screen.x, screen.y, 0};
    const auto* rect = GetComponent<ui::Rect>();
    const engine::Vector3 local =
        rect != nullptr ? rect->InverseTransformPoint(world) : transform().InverseTransformPoint(world);
    return {local.x, local.y};
}

// Accepts null and skips calls that would change nothing, as updates and drag steps repeat the
// same state.
void ActionButtonUI::SetActive(engine::Node* target, bool active) {
    if (target != nullptr && target->activeSelf() != active) target->SetActive(active);
}

bool ActionButtonUI::HandlesPointer(ui::PointerEventKind kind) const {
    switch (kind) {
        case ui::PointerEventKind::Down:
        case ui::PointerEventKind::Up:
            return canPress;
        case ui::PointerEventKind::BeginDrag:
        case ui::PointerEventKind::Drag:
        case ui::PointerEventKind::EndDrag:
            return canDrag;
        case ui::PointerEventKind::Click:
            return false;
    }
    return false;
}

void ActionButtonUI::OnPointerDown(const ui::PointerEventData&) {
    if (!canPress) return;
    // Moves the button behind its siblings in order for the length of the press; OnPointerUp puts
    // it back.
    if (auto* rect = GetComponent<ui::Rect>()) rect->SetAsLastSibling();
    pressing = true;
    // Cleared before sending, or Press would carry the direction left from the last drag.
    dragPos = {};
    SendCommand(CommandType::Press);
}

void ActionButtonUI::OnBeginDrag(const ui::PointerEventData& data) {
    if (!canDrag) return;
    // A button that takes drags but no presses gets its Press here; OnEndDrag sends the matching
    // release.
    if (!canPress) {
        dragPos = {};
        SendCommand(CommandType::Press);
    }
    dragTime = engine::Time::unscaledTime();
    if (floatingDragCenter) {
        // Uses where the touch began, not where it is now, so movement made before the drag was
        // recognised counts towards the vector.
        const engine::Vector2 p = ToLocal(data.pressPosition);
        const engine::Vector3 bl = m_cornors[0], tl = m_cornors[1], tr = m_cornors[2];
        // With x from -50 to 50 and margins of 0.2 left and 0.1 right, the centre stays between
        // -30 and 40.
        const float xMin = std::lerp(bl.x, tr.x, limitMargin.x), xMax = std::lerp(tr.x, bl.x, limitMargin.z);
        const float yMin = std::lerp(bl.y, tl.y, limitMargin.y), yMax = std::lerp(tl.y, bl.y, limitMargin.w);
        // Large margins can cross: 0.7 and 0.6 on that width give 20 and -10. std::clamp needs its
        // bounds in order, hence the min and max.
        dragCenter = {std::clamp(p.x, std::min(xMin, xMax), std::max(xMin, xMax)),
                      std::clamp(p.y, std::min(yMin, yMax), std::max(yMin, yMax))};
    } else {
        dragCenter = {};
    }
    DragStep(data);
}

void ActionButtonUI::OnDrag(const ui::PointerEventData& data) {
    if (!canDrag) return;
    DragStep(data);
    if (canCancel) {
        if (BattleUI* root = battleUI.get()) root->SetCancelAreaVisible(true);
    }
}

// Shared by the begin and drag events. The vector and the cancel flag are settled before the
// command goes out, since it depends on both.
void ActionButtonUI::DragStep(const ui::PointerEventData& data) {
    dragPos = ToLocal(data.position) - dragCenter;
    const float deadzone = dragDeadzoneRadiusScaled();
    if (SqrLength(dragPos) < deadzone * deadzone) {
        // Until a drag has started, a touch in the dead zone sends nothing. Once started, coming
        // back inside makes the vector zero but still runs the rest of the step.
        if (!dragging) return;
        dragPos = {};
    }
    dragging = true;
    // Normalizing keeps the direction alone. Otherwise strength counts: with a scaled radius of
    // 40, an offset of 30 gives 0.75 and one of 80 is cut to 1. Both branches guard the division
    // by zero.
    if (normalizeDragPos) {
        const float length = std::sqrt(SqrLength(dragPos));
        dragPos = length > 0.0f ? dragPos / length : engine::Vector2{};
    } else {
        const float radius = dragRadiusScaled();
        dragPos = radius > 0.0f ? dragPos / radius : engine::Vector2{};
        const float length = std::sqrt(SqrLength(dragPos));
        if (length > 1.0f) dragPos = dragPos / length;
    }
    BattleUI* root = battleUI.get();
    // dragPos itself stays in the button's axes, which the visuals below need; only the stored and
    // sent copies are turned.
    if (buttonType == ButtonType::Move && root != nullptr)
        root->moveDirection = hud::RotateByCameraYaw(dragPos);

    if (ui::Rect* panel = dragPanel.get()) {
        SetActive(&panel->node(), true);
        if (alignUIMoveCenter) panel->set_anchoredPosition(dragCenter);
    }
    const bool zero = IsZero(dragPos);
    // Straight up, (0, 1), is 90 degrees and gives no turn; right, (1, 0), gives -90. The images
    // are therefore expected to point up when unrotated.
    const engine::Quaternion turn =
        engine::Quaternion::Euler(0.0f, 0.0f, VectorExt::AngleCW(dragPos) - 90.0f);
    if (ui::Rect* point = dragPoint.get()) {
        SetActive(&point->node(), !zero);
        if (!zero) {
            point->node().transform().set_localRotation(turn);
            // Scales the vector back to local units: 0.75 at radius 40 puts the point 30 from the
            // centre, and it cannot pass the radius.
            point->set_anchoredPosition(dragCenter + dragPos * dragRadiusScaled());
        }
    }
    if (ui::Rect* direction = dragDirection.get()) {
        SetActive(&direction->node(), !zero);
        if (!zero) {
            direction->node().transform().set_localRotation(turn);
            if (alignUIMoveCenter) direction->set_anchoredPosition(dragCenter);
        }
    }
    // Kept for the release, which has no test of its own. The flag is set even without canCancel,
    // but changes no command then.
    m_cancelled = root != nullptr && root->ChekcCancel(data.position);
    SendCommand(canCancel && m_cancelled ? CommandType::CancelDrag : CommandType::Drag);
}

void ActionButtonUI::OnPointerUp(const ui::PointerEventData&) {
    if (!canPress) return;
    pressing = false;
    if (auto* rect = GetComponent<ui::Rect>()) rect->SetSiblingIndex(m_originalSiblingIndex);
    // After a drag dragPos is kept, so the release carries the aimed direction; a plain tap, or a
    // touch that never left the dead zone, releases with zero.
    if (dragging) {
        dragging = false;
    } else {
        dragPos = {};
    }
    SendCommand(canCancel && m_cancelled ? CommandType::CancelRelease : CommandType::Release);
    // The gesture is over: the next press starts from a clean cancel flag.
    m_cancelled = false;
}

void ActionButtonUI::OnEndDrag(const ui::PointerEventData& data) {
    if (!canDrag) return;
    if (ui::Rect* r = dragPanel.get()) SetActive(&r->node(), false);
    if (ui::Rect* r = dragPoint.get()) SetActive(&r->node(), false);
    if (ui::Rect* r = dragDirection.get()) SetActive(&r->node(), false);
    // Time runs from OnBeginDrag, so holding still before moving does not use up swipeTime, while
    // distance runs from the press. With the default 15 and a scaler of 2, that is 30 units in
    // under 0.15 seconds.
    if (canSwipe) {
        const engine::Vector2 d = data.position - data.pressPosition;
        const float distance = swipeDistanceScaled();
        if (engine::Time::unscaledTime() - dragTime < swipeTime && SqrLength(d) >= distance * distance)
            SendCommand(CommandType::Release, swipeButtonType, swipeButtonIndex);
    }
    // Buttons that take presses are released in OnPointerUp; sending here as well would release
    // them twice.
    if (!canPress) SendCommand(canCancel && m_cancelled ? CommandType::CancelRelease : CommandType::Release);
    // The drag is over: the next drag passes the dead zone anew and is not cancelled by this one.
    dragging = false;
    m_cancelled = false;
    if (canCancel) {
        if (BattleUI* root = battleUI.get()) root->SetCancelAreaVisible(false);
    }
}

void ActionButtonUI::Awake() {
    battleUI = GetComponentInParent<BattleUI>(true);
    variables = GetComponent<ActionButtonVariables>();
}

void ActionButtonUI::OnEnable() {
    // Runs before the effect lookup below: on the first enable the handle is still empty, so a
    // button that starts available records that without playing the effect.
    if (table() != nullptr) {
        UpdateVisual();
        UpdateBarValue();
    }
    if (engine::Node* ready = skillReady.get())
        m_skillReadyFX = ready->GetComponentInChildren<EffectPlayer>(true);
    if (ui::Rect* r = dragPanel.get()) SetActive(&r->node(), false);
    if (ui::Rect* r = dragPoint.get()) SetActive(&r->node(), false);
    if (ui::Rect* r = dragDirection.get()) SetActive(&r->node(), false);
    if (EffectPlayer* fx = m_skillReadyFX.get()) SetActive(&fx->node(), false);
    // Read once per enable; a later change of the rectangle reaches the floating centre only after
    // the next enable.
    if (const auto* rect = GetComponent<ui::Rect>()) m_cornors = rect->GetLocalCorners();
}

void ActionButtonUI::Start() {
    // The resting position, taken once; a release returns here even if the siblings were reordered
    // since.
    if (const auto* rect = GetComponent<ui::Rect>()) m_originalSiblingIndex = rect->GetSiblingIndex();
}

void ActionButtonUI::Update() {
    UpdateBarValue();
    if (ui::RawImage* icon = iconImage.get())
        icon->set_color(Evaluate(&ActionButtonVariables::available, true) ? availableColor
                                                                          : notAvailableColor);
    SetActive(disabledUI.get(), Evaluate(&ActionButtonVariables::disabled, false));
}

// The same lookup as in Awake; keep the two in step.
void ActionButtonUI::OnValidate() {
    battleUI = GetComponentInParent<BattleUI>(true);
    variables = GetComponent<ActionButtonVariables>();
}

// Covers the authored fields only; drag state and the handles filled by Awake and OnEnable are
// left out.
void ActionButtonUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("buttonType", buttonType);
    v.Field("buttonIndex", buttonIndex);
    v.Field("canPress", canPress);
    v.Field("canDrag", canDrag);
    v.Field("normalizeDragPos", normalizeDragPos);
    v.Field("dragDeadzoneRadius", dragDeadzoneRadius);
    v.Field("dragRadius", dragRadius);
    v.Field("canCancel", canCancel);
    v.Field("dragCancelRadius", dragCancelRadius);
    v.Field("floatingDragCenter", floatingDragCenter);
    v.Field("canSwipe", canSwipe);
    v.Field("alignUIMoveCenter", alignUIMoveCenter);
    v.Field("swipeButtonType", swipeButtonType);
    v.Field("swipeButtonIndex", swipeButtonIndex);
    v.Field("swipeTime", swipeTime);
    v.Field("swipeDistance", swipeDistance);
    v.Field("displayBar", displayBar);
    v.Field("limitMargin", limitMargin);
    v.Field("availableColor", availableColor);
    v.Field("notAvailableColor", notAvailableColor);
    v.Field("barImage", barImage);
    v.Field("iconImage", iconImage);
    v.Field("barCountGroup", barCountGroup);
    v.Field("barCountNumber", barCountNumber);
    v.Field("barCountLabel", barCountLabel);
    v.Field("disabledUI", disabledUI);
    v.Field("skillReady", skillReady);
    v.Field("dragPanel", dragPanel);
    v.Field("dragPoint", dragPoint);
    v.Field("dragDirection", dragDirection);
}
