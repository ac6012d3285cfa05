/*
 * Drives unit health bars and other fill displays. StatsUI finds its unit in Awake and switches
 * its canvas; HPBarUI finds that StatsUI in Start, reads the maximum health through it and builds
 * divider lines sized by StatsUIManager. Health arrives as a fraction through set_progress, which
 * moves the front bar at once while Update lets a second bar trail behind. The other classes
 * spread one value over several images, place a rect at a progress point, or switch a node by an
 * image's fill.
 */
#include "ui/battle/progress_bars.h"

#include <cmath>

#include "engine/field_visitor.h"
#include "engine/mathf.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect.h"
#include "ui/battle/battle_readings.h"
#include "units/actor.h"

void StatsUIManager::VisitFields(engine::FieldVisitor& v) {
    v.Field("skillIndicatorAvailableColor", skillIndicatorAvailableColor);
    v.Field("skillIndicatorUnavailableColor", skillIndicatorUnavailableColor);
    v.Field("hpBlockSize", hpBlockSize);
    v.Field("hpReduceDelay", hpReduceDelay);
    v.Field("hpReduceSpeed", hpReduceSpeed);
}

void StatsUI::Awake() {
    unit = GetComponentInParent<LogicUnit>(true);
}

void StatsUI::Update() {
    const auto* actor = dynamic_cast<const Actor*>(unit.get());
    ui::Canvas* c = canvas.get();
    // A unit that is not an Actor leaves the canvas as it was.
    if (actor == nullptr || c == nullptr) return;
    const hud::UnitFlags flags = hud::Readings().FlagsOf(actor);
    c->set_enabled(!flags.UIHide && flags.uiVisible && actor->hp() > 0);
}

void StatsUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("canvas", canvas);
}

// Falls back to the last known maximum when the unit is missing, so Update sees no change and
// keeps the layout.
std::int32_t HPBarUI::UnitMaxHp() const {
    const StatsUI* stats = m_statsUI.get();
    const LogicUnit* u = stats != nullptr ? stats->unit.get() : nullptr;
    return u != nullptr ? u->maxHp() : m_maxHP;
}

void HPBarUI::Start() {
    m_statsUI = GetComponentInParent<StatsUI>(true);
    if (const StatsUIManager* settings = StatsUIManager::instance()) m_blockSize = settings->hpBlockSize;
    // A block size below 1 would divide by zero and clone without end: one block of 100 instead.
    if (m_blockSize < 1) m_blockSize = 100;
    m_splitter.clear();
    if (ui::Image* line = splitterTemplate.get()) {
        // Enough lines for the highest health allowed are cloned once; later changes only switch
        // them on and off.
        const std::int32_t count = ACTOR_HP_LIMIT / m_blockSize;
        for (std::int32_t i = 0; i < count; ++i) {
            engine::Node* copy = engine::Object::Instantiate(line->node(), &node());
            m_splitter.push_back(copy->GetComponent<ui::Image>());
        }
        line->node().SetActive(false);
    }
    // Update may call LayOut only from here on, once the block size and lines are ready.
    m_started = true;
    LayOut();
}

void HPBarUI::LayOut() {
    m_maxHP = UnitMaxHp();
    // With 450 health and blocks of 100 there are 4 lines, about 0.222 of the bar apart. A maximum
    // of 0 gives no lines and a spacing of 0, at which RefreshLines returns before dividing.
    m_maxBlocks = m_maxHP / m_blockSize;
    m_deltaProgressSize = m_maxHP > 0 ? static_cast<float>(m_blockSize) / static_cast<float>(m_maxHP) : 0.0f;
    for (std::size_t i = 0; i < m_splitter.size(); ++i) {
        ui::Image* line = m_splitter[i].get();
        if (line == nullptr) continue;
        const bool active = static_cast<std::int32_t>(i) < m_maxBlocks;
        if (line->node().activeSelf() != active) line->node().SetActive(active);
        if (!active) continue;
        if (ui::Rect* rect = line->rect()) {
            const float f = static_cast<float>(i + 1) * m_deltaProgressSize;
            rect->set_anchorMin({f, 0.0f});
            rect->set_anchorMax({f, 1.0f});
            rect->set_offsetMin({0.0f, 0.0f});
            rect->set_offsetMax({2.0f, 0.0f});
        }
    }
    RefreshLines();
}

void HPBarUI::RefreshLines() {
    const ui::Image* front = HPBar.get();
    const ui::Image* back = reducedHPBar.get();
    m_maxProgress =
        std::max(back != nullptr ? back->fillAmount() : 0.0f, front != nullptr ? front->fillAmount() : 0.0f);
    if (m_deltaProgressSize <= 0.0f) return;
    const float shown = m_maxProgress / m_deltaProgressSize - 1.0f;
    for (std::size_t i = 0; i < m_splitter.size(); ++i) {
        ui::Image* line = m_splitter[i].get();
        if (line == nullptr || !line->node().activeSelf()) continue;
        line->set_enabled(static_cast<float>(i) < shown);
    }
}

void HPBarUI::set_progress(float value) {
    // Only a drop restarts the delay, so further hits hold the trailing bar in place.
    if (value < m_progress) m_lastReduceTime = engine::Time::time();
    m_progress = value;
    if (ui::Image* front = HPBar.get()) front->set_fillAmount(value);
    RefreshLines();
}

void HPBarUI::Update() {
    if (m_started && UnitMaxHp() != m_maxHP) LayOut();
    const StatsUIManager* settings = StatsUIManager::instance();
    ui::Image* back = reducedHPBar.get();
    // The delay and speed come only from the settings: without them the trailing bar stands still.
    if (settings == nullptr || back == nullptr) return;
    // The trailing bar shrinks by speed times frame time: at 0.5 and 0.02 seconds, 0.8 becomes
    // 0.79. std::max stops it exactly at m_progress, and lifts it there in one step after healing.
    if (engine::Time::time() - m_lastReduceTime > settings->hpReduceDelay &&
        back->fillAmount() != m_progress) {
        back->set_fillAmount(
            std::max(back->fillAmount() - engine::Time::deltaTime() * settings->hpReduceSpeed, m_progress));
        RefreshLines();
    }
}

void HPBarUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("HPBar", HPBar);
    v.Field("reducedHPBar", reducedHPBar);
    v.Field("splitterTemplate", splitterTemplate);
}

void MultiProgressBar::set_progress(float value) {
    m_progress = value;
    if (bars.empty()) return;
    // Three bars at 0.5 give a = 1.5 and j = 1: one full, one half, one empty.
    const float a = value * static_cast<float>(bars.size());
    const float j = std::floor(a);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        ui::Image* bar = bars[i].get();
        if (bar == nullptr) continue;
        const auto fi = static_cast<float>(i);
        bar->set_fillAmount(fi < j ? 1.0f : (fi == j ? a - j : 0.0f));
    }
}

void MultiProgressBar::VisitFields(engine::FieldVisitor& v) {
    v.Field("bars", bars);
}

void FillBarDecoration::set_progress(float value) {
    m_progress = value;
    Place();
}

void FillBarDecoration::Place() {
    ui::Rect* target = attach.get();
    const auto* own = GetComponent<ui::Rect>();
    if (target == nullptr || own == nullptr) return;
    const engine::Rect area = own->rect();
    // Only the position is clamped; m_progress keeps the value as given.
    const float x = engine::Mathf::Lerp(area.xMin(), area.xMax(), engine::Mathf::Clamp01(m_progress));
    const float y = area.y + area.height / 2.0f;
    target->set_position(own->TransformPoint({x, y, 0.0f}));
}

void FillBarDecoration::VisitFields(engine::FieldVisitor& v) {
    v.Field("attach", attach);
}

void ActiveOnFilled::LateUpdate() {
    const ui::Image* image = onFilledImage.get();
    engine::Node* target = activeTarget.get();
    if (image == nullptr || target == nullptr) return;
    // The comparison is exact, so a fill just below 1 counts as not full.
    const bool full = image->fillAmount() == 1.0f;
    if (target->activeSelf() != full) target->SetActive(full);
}

void ActiveOnFilled::VisitFields(engine::FieldVisitor& v) {
    v.Field("onFilledImage", onFilledImage);
    v.Field("activeTarget", activeTarget);
}
