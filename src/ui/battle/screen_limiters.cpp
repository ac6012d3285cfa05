/*
 * Keeps HUD markers for world positions within a limit on screen and turns them towards their
 * targets. Each component works in LateUpdate: it projects a world point through the main camera,
 * limits the result, and derives a direction from the difference. InFieldUILimiter also fades a
 * group and places its own node on the ground under the limited point; ActorDirectionIndicator
 * changes only that fade, through GetAlpha. The other two work purely on screen, one switching an
 * arrow on and off and the other moving a marker.
 */
#include "ui/battle/screen_limiters.h"

#include <cmath>

#include "engine/camera.h"
#include "engine/field_visitor.h"
#include "engine/mathf.h"
#include "engine/node.h"
#include "engine/quaternion.h"
#include "engine/time.h"
#include "engine/ui/animator.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect.h"
#include "match/game_manager.h"
#include "ui/battle/battle_readings.h"
#include "ui/battle/battle_ui.h"
#include "units/actor.h"
#include "variables/value_sources.h"

namespace {

// Points the rectangle's local x axis along d. A zero vector has no direction, and both callers
// check for a non-zero offset first.
void TurnAlong(ui::Rect& rect, engine::Vector2 d) {
    rect.set_right({d.x, d.y, 0.0f});
}

}  // namespace

float InFieldUILimiter::GetAlpha(float inputAlpha, engine::Vector2, engine::Vector2) {
    return inputAlpha;
}

void InFieldUILimiter::LateUpdate() {
    engine::Camera* camera = engine::Camera::main();
    engine::Node* t = target.get();
    if (camera == nullptr || t == nullptr) return;
    engine::Vector3 s = camera->WorldToScreenPoint(t->transform().position());
    // A negative z means the target is behind the camera, where the projection comes out mirrored.
    // Negating the whole vector turns (300, 200, -5) into (-300, -200, 5).
    if (s.z < 0.0f) s = s * -1.0f;
    m_targetScreenPosition = s;
    const BattleUI* root = BattleUI::instance();
    const engine::Vector2 centre = root != nullptr ? root->followScreenPos : engine::Vector2{};
    float overshoot = 0.0f;
    const engine::Vector2 clamped = BattleUI::GetRadiusLimit(limitRadiusScale, {s.x, s.y}, centre, overshoot);
    m_finalScreenPosition = {clamped.x, clamped.y, 0.0f};
    // Maps the overshoot to an alpha: with fadeDistance at 100, an overshoot of 25 gives 0.25.
    // GetAlpha may then replace the value.
    const float alpha =
        GetAlpha(engine::Mathf::InverseLerp(0.0f, fadeDistance, overshoot), {s.x, s.y}, clamped);
    if (ui::CanvasGroup* g = group.get()) {
        // Covers a share of the remaining gap per frame. With 0.02 s frames and a duration of 0.2
        // the step is 0.1, so alpha climbs from 0 towards 1 as 0.1, then 0.19. A duration of zero
        // jumps straight to the goal and avoids the division.
        const float step = fadeAlphaDuration > 0.0f ? engine::Time::deltaTime() / fadeAlphaDuration : 1.0f;
        g->set_alpha(engine::Mathf::Lerp(g->alpha(), alpha, step));
    }
    if (ui::Rect* arrow = direction.get()) {
        const float angle = std::atan2(s.y - clamped.y, s.x - clamped.x) * engine::Mathf::Rad2Deg;
        arrow->set_rotation(engine::Quaternion::Euler(0.0f, 0.0f, angle));
    }
    engine::Vector3 hit;
    // If the ray finds no ground, the node keeps its previous position.
    if (camera->ScreenPointToGround({clamped.x, clamped.y}, hit)) transform().set_position(hit);
}

void InFieldUILimiter::VisitFields(engine::FieldVisitor& v) {
    v.Field("target", target);
    v.Field("direction", direction);
    v.Field("group", group);
    v.Field("limitRadiusScale", limitRadiusScale);
    v.Field("fadeDistance", fadeDistance);
    v.Field("fadeAlphaDuration", fadeAlphaDuration);
}

// Lets the fade through only for a living, visible enemy that is off screen. Points exactly on the
// screen edge count as on screen.
float ActorDirectionIndicator::GetAlpha(float inputAlpha, engine::Vector2 targetScreenPos, engine::Vector2) {
    const Actor* actor = m_actor.get();
    if (actor == nullptr) return 0.0f;
    const hud::UnitFlags flags = hud::Readings().FlagsOf(actor);
    if (!flags.uiVisible || actor->hp() == 0 || actor->team() == GameManager::playerTeam()) return 0.0f;
    const auto w = static_cast<float>(engine::Screen::width());
    const auto h = static_cast<float>(engine::Screen::height());
    if (targetScreenPos.x >= 0.0f && targetScreenPos.x <= w && targetScreenPos.y >= 0.0f &&
        targetScreenPos.y <= h)
        return 0.0f;
    return inputAlpha;
}

void ActorDirectionIndicator::OnReceiveDamage(const Actor* attacker, bool kill) {
    // The null test is needed even beside the comparison: with no local player, a null attacker
    // would otherwise match.
    if (attacker == nullptr || attacker != GameManager::myPlayer()) return;
    if (ui::Animator* a = animator.get()) a->Play(kill ? "OnKill" : "OnHit", 0, 0.0f);
}

void ActorDirectionIndicator::Awake() {
    m_actor = GetComponentInParent<Actor>(true);
}

void ActorDirectionIndicator::VisitFields(engine::FieldVisitor& v) {
    InFieldUILimiter::VisitFields(v);
    v.Field("animator", animator);
}

void UIPointLimiter::LateUpdate() {
    engine::Camera* camera = engine::Camera::main();
    engine::Node* t = target.get();
    if (camera == nullptr || t == nullptr) return;
    const engine::Vector3 s = camera->WorldToScreenPoint(t->transform().position());
    const engine::Vector2 p{s.x, s.y};
    engine::Vector2 c = p;
    // The radius limit takes precedence over the border limit. With neither set, c stays equal to
    // p and the arrow is hidden.
    if (limitRadiusScale > 0.0f) {
        c = BattleUI::GetRadiusLimit(limitRadiusScale, p);
    } else if (limitBorderScale > 0.0f) {
        c = BattleUI::GetBorderClampLimit(limitBorderScale, p);
    }
    ui::Rect* arrow = direction.get();
    if (arrow == nullptr) return;
    const bool moved = c != p;
    if (arrow->node().activeSelf() != moved) arrow->node().SetActive(moved);
    if (moved) TurnAlong(*arrow, p - c);
}

void UIPointLimiter::VisitFields(engine::FieldVisitor& v) {
    v.Field("target", target);
    v.Field("direction", direction);
    v.Field("limitRadiusScale", limitRadiusScale);
    v.Field("limitBorderScale", limitBorderScale);
}

// Starts with a constant zero vector, so LateUpdate has a source to read until another is
// assigned.
DirectionIndicatorUI::DirectionIndicatorUI()
    : worldPosition(std::make_shared<Struct<engine::Vector3>::Const>(engine::Vector3{})) {}

void DirectionIndicatorUI::LateUpdate() {
    ui::Rect* marker = indicatorUI.get();
    engine::Camera* camera = engine::Camera::main();
    if (marker == nullptr) return;
    if (camera != nullptr) {
        const BattleUI* root = BattleUI::instance();
        IVariableTable* table = root != nullptr ? root->actor.get() : nullptr;
        const engine::Vector3 world =
            worldPosition != nullptr ? worldPosition->GetValue(table) : engine::Vector3{};
        const engine::Vector3 s = camera->WorldToScreenPoint(world);
        marker->set_position({s.x, s.y, 0.0f});
    }
    // Read after the marker has been placed, so this is its offset from the parent for this frame.
    const engine::Vector3 local = marker->localPosition();
    const engine::Vector2 d{local.x, local.y};
    if (d.x * d.x + d.y * d.y > limitRadius * limitRadius) {
        TurnAlong(*marker, d);
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        // Adds a correction instead of an absolute position, so the anchors need not be known.
        // With limitRadius 100 and d = (300, 400), the length is 500, the limited offset is (60,
        // 80) and the correction is (-240, -320). The length cannot be zero here, since it exceeds
        // the radius.
        marker->set_anchoredPosition(marker->anchoredPosition() + (d * (limitRadius / length) - d));
    }
}

void DirectionIndicatorUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("worldPosition", worldPosition);
    v.Field("limitRadius", limitRadius);
    v.Field("indicatorUI", indicatorUI);
}
