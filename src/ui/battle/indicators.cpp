/*
 * Each indicator evaluates value sources against the hero found above it and poses its visuals
 * from the results every late frame. The constructors fill the sources with constants, so an
 * indicator works before its fields are set and stays hidden while active is still its default.
 * Each LateUpdate starts with UpdateHint and stops when that returns false, so a hidden indicator
 * costs one evaluation. The arc variant also samples a throw through hud::ProjectileArc and places
 * its end marker on the last sample.
 */
#include "ui/battle/indicators.h"

#include "core/logic_transform.h"
#include "engine/field_visitor.h"
#include "engine/node.h"
#include "engine/quaternion.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/line_renderer.h"
#include "engine/ui/rect.h"
#include "math/vector_ext_game.h"
#include "physics/gp_world.h"
#include "ui/battle/progress_bars.h"
#include "units/actor.h"
#include "variables/value_sources.h"

namespace {

// Wraps a plain value as a constant source, so a default goes through the same Eval path as a
// source that depends on the hero.
template <class T>
ValuePtr<T> Const(T value) {
    return std::make_shared<typename Struct<T>::Const>(value);
}

void TintAll(const std::vector<engine::Ref<ui::Graphic>>& graphics, engine::Color colour) {
    for (const auto& g : graphics)
        if (ui::Graphic* graphic = g.get()) graphic->set_color(colour);
}

}  // namespace

namespace hud {

// Solves for the launch velocity that lands on the target after exactly duration seconds, then
// samples the motion at equal time steps. A count of zero or less gives an empty list.
std::vector<engine::Vector3> ProjectileArc(engine::Vector3 start, engine::Vector3 target, float duration,
                                           float kg, int count) {
    std::vector<engine::Vector3> points;
    if (count <= 0) return points;
    // A single point has no step and a zero duration no velocity. Returning here keeps the
    // divisions by count - 1 and by T below away from zero.
    if (count == 1 || duration <= 0.0f) {
        points.push_back(target);
        return points;
    }
    const float T = duration;
    // The height term cancels the drop gathered during the flight. With equal start and target
    // heights, T = 2 and kg = -10, v.y is 0 - 0.5 * 2 * -10 = 10. The height is then 10 - 5 = 5 at
    // t = 1 and 20 - 20 = 0 at t = 2.
    const engine::Vector3 v{(target.x - start.x) / T, (target.y - start.y) / T - 0.5f * T * kg,
                            (target.z - start.z) / T};
    for (int i = 0; i < count; ++i) {
        // Dividing by count - 1 puts the last sample at T: five points over 2 seconds fall at 0,
        // 0.5, 1, 1.5 and 2.
        const float t = T / static_cast<float>(count - 1) * static_cast<float>(i);
        engine::Vector3 p = start + v * t;
        p.y += 0.5f * kg * t * t;
        points.push_back(p);
    }
    return points;
}

}  // namespace hud

IndicatorUI::IndicatorUI() : active(Const(false)), available(Const(true)) {}

// The fallback covers a source that was cleared. The hero handed to the source is null until Awake
// finds one, or when there is no Actor above.
template <class T>
T IndicatorUI::Eval(const ValuePtr<T>& source, T fallback) const {
    return source != nullptr ? source->GetValue(m_actor.get()) : fallback;
}

// Without a settings object the tint is white, whatever the availability.
engine::Color IndicatorUI::Tint() const {
    const StatsUIManager* settings = StatsUIManager::instance();
    const bool ok = Eval(available, true);
    if (settings == nullptr) return engine::Color::white();
    return ok ? settings->skillIndicatorAvailableColor : settings->skillIndicatorUnavailableColor;
}

void IndicatorUI::Awake() {
    m_actor = GetComponentInParent<Actor>(true);
}

// Returns false without a hint node even while active is true. Callers rely on this: after a true
// result hintVisual can be dereferenced.
bool IndicatorUI::UpdateHint() {
    const bool v = Eval(active, false);
    engine::Node* hint = hintVisual.get();
    if (hint == nullptr) return false;
    if (hint->activeSelf() != v) hint->SetActive(v);
    return v;
}

void IndicatorUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("hintVisual", hintVisual);
    v.Field("active", active);
    v.Field("available", available);
}

LineIndicatorUI::LineIndicatorUI() : distanceScale(Const(1.0f)), direction(Const(0.0f)) {}

// Remembers the authored height once. LateUpdate scales this value and not the current height,
// otherwise the factor would compound from frame to frame.
void LineIndicatorUI::Start() {
    if (const ui::Rect* r = uiRect.get()) m_originalLength = r->rect().height;
}

void LineIndicatorUI::LateUpdate() {
    if (!UpdateHint()) return;
    // This is a world rotation, so the line keeps its direction when the hero turns.
    transform().set_rotation(engine::Quaternion::Euler(0.0f, Eval(direction, 0.0f), 0.0f));
    TintAll(uiGraphics, Tint());
    if (ui::Rect* r = uiRect.get())
        r->SetSizeWithCurrentAnchors(ui::Axis::Vertical, Eval(distanceScale, 1.0f) * m_originalLength);
}

// The base call has to stay, or the fields shared by the indicators would not be visited.
void LineIndicatorUI::VisitFields(engine::FieldVisitor& v) {
    IndicatorUI::VisitFields(v);
    v.Field("distanceScale", distanceScale);
    v.Field("direction", direction);
    v.Field("uiGraphics", uiGraphics);
    v.Field("uiRect", uiRect);
}

PointIndicatorUI::PointIndicatorUI() : radiusScale(Const(1.0f)), targetPosition(Const(engine::Vector3{})) {}

void PointIndicatorUI::LateUpdate() {
    if (!UpdateHint()) return;
    engine::Node* hint = hintVisual.get();
    // No null check is needed, because UpdateHint returned true.
    hint->transform().set_position(Eval(targetPosition, engine::Vector3{}));
    const float s = Eval(radiusScale, 1.0f);
    hint->transform().set_localScale({s, s, s});
    TintAll(uiGraphics, Tint());
}

void PointIndicatorUI::VisitFields(engine::FieldVisitor& v) {
    IndicatorUI::VisitFields(v);
    v.Field("radiusScale", radiusScale);
    v.Field("targetPosition", targetPosition);
    v.Field("uiGraphics", uiGraphics);
}

ProjectileIndicatorUI::ProjectileIndicatorUI()
    : startLocalPosition(Const(engine::Vector3{})),
      targetPosition(Const(engine::Vector3{})),
      duration(Const(1.0f)),
      gravityScale(Const(1.0f)) {}

// Builds the arc from the hero's logic pose. Without a hero or pose the start offset is taken from
// the world origin with heading 0, and without a world gravity is 0, which makes the path a
// straight line.
void ProjectileIndicatorUI::LateUpdate() {
    if (!UpdateHint()) return;
    const Actor* actor = m_actor.get();
    const LogicTransform* pose = actor != nullptr ? actor->logicTransform.get() : nullptr;
    const engine::Vector3 origin = pose != nullptr ? pose->position() : engine::Vector3{};
    const float heading = pose != nullptr ? pose->plainRotation() : 0.0f;
    const engine::Vector3 start =
        origin + VectorExt::PlainRotateGame(Eval(startLocalPosition, engine::Vector3{}), heading);
    const engine::Vector3 target = Eval(targetPosition, engine::Vector3{});
    const GPWorld* world = GPWorld::instance();
    const float kg = Eval(gravityScale, 1.0f) * (world != nullptr ? world->gravity : 0.0f);
    const engine::Color tint = Tint();
    // The end marker falls back to the target when there is no line with at least two positions.
    engine::Vector3 last = target;
    if (ui::LineRenderer* line = lineRenderer.get(); line != nullptr && line->positionCount() > 1) {
        std::vector<engine::Vector3> points =
            hud::ProjectileArc(start, target, Eval(duration, 1.0f), kg, line->positionCount());
        // Read before the points are moved into the line. The list holds at least one point here,
        // because the position count is above 1.
        last = points.back();
        line->SetPositions(std::move(points));
        line->startColor = tint;
        line->endColor = tint;
    }
    if (engine::Node* destination = destinationIndicator.get()) destination->transform().set_position(last);
    for (const auto& i : images)
        if (ui::Image* image = i.get()) image->set_color(tint);
}

void ProjectileIndicatorUI::VisitFields(engine::FieldVisitor& v) {
    IndicatorUI::VisitFields(v);
    v.Field("startLocalPosition", startLocalPosition);
    v.Field("targetPosition", targetPosition);
    v.Field("duration", duration);
    v.Field("gravityScale", gravityScale);
    v.Field("lineRenderer", lineRenderer);
    v.Field("images", images);
    v.Field("destinationIndicator", destinationIndicator);
}
