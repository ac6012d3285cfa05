/*
 * Keeps the game mode's HUD read-outs current. The score, load-point and wall components poll
 * GameVT, hud::Readings() or LogicTime in Update, while event handlers pick sprites, show messages
 * and start timers. The two score components subscribe to GameManager_GameStartEvent in Start,
 * settle their friendly or hostile look when it fires, and unsubscribe in OnDestroy. Phase
 * countdowns pass from ResLoadGameModeMessageUI, which waits on engine::Time, to TimerMessageUI,
 * which counts on LogicTime. Widgets are null-checked, so a missing one is skipped.
 */
#include "ui/battle/mode_readouts.h"

#include <cmath>

#include "core/global_game_event.h"
#include "core/logic_behaviour.h"
#include "core/logic_time.h"
#include "engine/field_visitor.h"
#include "engine/format.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/time.h"
#include "engine/ui/animator.h"
#include "engine/ui/asset_field.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect.h"
#include "engine/ui/text.h"
#include "match/game_manager.h"
#include "match/game_manager_events.h"
#include "presentation/effect_player.h"
#include "ui/battle/battle_readings.h"
#include "ui/battle/progress_bars.h"
#include "variables/game_vt.h"

namespace {

// Skips a null node and one already in the wanted state, so it can be called per frame without
// toggling the node again.
void SetActive(engine::Node* node, bool active) {
    if (node != nullptr && node->activeSelf() != active) node->SetActive(active);
}

// Drops the fraction, 12.9 to 12. NaN and infinity become 0 because casting them to an integer is
// undefined in C++.
std::int32_t Truncate(float value) {
    return std::isfinite(value) ? static_cast<std::int32_t>(value) : 0;
}

}  // namespace

float ControlScoreInfoUI::score() const {
    const GameVT* vt = GameVT::instance();
    return team == LogicUnitTeam::Team1 ? vt->team1Score : vt->team2Score;
}

void ControlScoreInfoUI::Start() {
    GlobalGameEvent::AddEventHandler<GameManager_GameStartEvent>(
        GameEventHandler::Bind<&ControlScoreInfoUI::OnGameStart>(this));
    // Tells OnDestroy that there is a handler to remove. The binding holds this, so it must go
    // before the component does.
    m_listening = true;
}

void ControlScoreInfoUI::OnDestroy() {
    if (!m_listening) return;
    GlobalGameEvent::RemoveEventHandler<GameManager_GameStartEvent>(
        GameEventHandler::Bind<&ControlScoreInfoUI::OnGameStart>(this));
    m_listening = false;
}

// Compares team with the player's team to choose the side. Until the game start event the labels
// and bar keep the look they had.
void ControlScoreInfoUI::OnGameStart() {
    const bool own = team == GameManager::playerTeam();
    if (engine::Component* c = friendlyLabelColor.get()) c->set_enabled(own);
    if (engine::Component* c = hostileLabelColor.get()) c->set_enabled(!own);
    if (ui::Image* bar = progressBar.get())
        bar->set_sprite((own ? friendlyBarSprite : hostileBarSprite).get());
}

void ControlScoreInfoUI::Update() {
    const float s = score();
    if (ui::Image* bar = progressBar.get()) {
        bar->set_color(GameVT::instance()->controlTeam == team ? engine::Color::white()
                                                               : colorForNotControled);
        bar->set_fillAmount(s / GameVT::TARGET_SCORE);
    }
    // The bar follows the fractional score, but the text is rebuilt only when the whole part
    // changes: 41.2 to 41.9 leaves it alone. m_lastScore starts at -1, so a score of 0 is still
    // written.
    const std::int32_t whole = Truncate(s);
    if (whole == m_lastScore) return;
    if (ui::Text* text = scoreText.get()) text->set_text(std::to_string(whole));
    m_lastScore = whole;
}

void ControlScoreInfoUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("team", team);
    v.Field("scoreText", scoreText);
    v.Field("progressBar", progressBar);
    ui::AssetField(v, "friendlyBarSprite", friendlyBarSprite);
    ui::AssetField(v, "hostileBarSprite", hostileBarSprite);
    v.Field("colorForNotControled", colorForNotControled);
    v.Field("friendlyLabelColor", friendlyLabelColor);
    v.Field("hostileLabelColor", hostileLabelColor);
}

void ResLoadScoreInfoUI::Start() {
    // Without the mode no handler is added, so OnDestroy has nothing to remove. hasResLoadMode
    // must be set before this runs, since nothing in this class switches the node on again.
    if (!hud::Readings().mode.hasResLoadMode) {
        node().SetActive(false);
        return;
    }
    GlobalGameEvent::AddEventHandler<GameManager_GameStartEvent>(
        GameEventHandler::Bind<&ResLoadScoreInfoUI::OnGameStart>(this));
    m_listening = true;
}

void ResLoadScoreInfoUI::OnDestroy() {
    if (!m_listening) return;
    GlobalGameEvent::RemoveEventHandler<GameManager_GameStartEvent>(
        GameEventHandler::Bind<&ResLoadScoreInfoUI::OnGameStart>(this));
    m_listening = false;
}

void ResLoadScoreInfoUI::OnGameStart() {
    const bool own = team == GameManager::playerTeam();
    if (ui::Image* bar = progressBar.get())
        bar->set_sprite((own ? friendlyBarSprite : hostileBarSprite).get());
    if (ui::Image* bar = bucketProgressBar.get())
        bar->set_sprite((own ? friendlyResBarSprite : hostileResBarSprite).get());
    // The effect is a clone of the side's prototype under the rect that Update slides along the
    // bar, so it travels with the bucket's level. If either is missing, m_effect stays null and
    // Update skips it.
    EffectPlayer* prototype = (own ? friendlyResFX : hostileResFX).get();
    ui::Rect* parent = resFXParentTransform.get();
    if (prototype == nullptr || parent == nullptr) return;
    engine::Node* copy = engine::Object::Instantiate(prototype->node(), &parent->node());
    // Clears any offset, rotation or scale copied from the prototype, so the clone sits exactly on
    // its parent.
    copy->transform().set_localPosition({});
    copy->transform().set_localRotation(engine::Quaternion::identity());
    copy->transform().set_localScale({1.0f, 1.0f, 1.0f});
    copy->SetActive(true);
    m_effect = copy->GetComponent<EffectPlayer>();
}

void ResLoadScoreInfoUI::Update() {
    const hud::ModeState& mode = hud::Readings().mode;
    // No resource-and-load mode (not loaded yet, or unloaded before the canvas): nothing to show.
    // The bars keep what they show, and the mode's table is not read, so no empty table is made
    // (GameVT::instance() creates one on a read) whose zeros the bars would show.
    if (!mode.hasResLoadMode) return;
    const GameVT* vt = GameVT::instance();
    const bool one = team == LogicUnitTeam::Team1;
    const float s = one ? vt->team1Score : vt->team2Score;
    const float bucket = one ? mode.team1BucketScore : mode.team2BucketScore;
    const float speed = one ? mode.team1BucketScoreSpeed : mode.team2BucketScoreSpeed;
    const float remain = one ? mode.team1RemainScale : mode.team2RemainScale;
    // A bucket size of 0 or less gives an empty bar instead of a division by zero; 30 of 120 gives
    // 0.25.
    const float bucketFraction = mode.resBucketSize > 0.0f ? bucket / mode.resBucketSize : 0.0f;

    // The isPlaying test keeps the clip from restarting on each frame of control. Losing control
    // only prevents a new play; a running clip is not cut off here.
    if (ui::ClipPlayer* fx = loadingFX.get(); fx != nullptr && vt->controlTeam == team && !fx->isPlaying())
        fx->Play();
    if (ui::Image* bar = progressBar.get()) bar->set_fillAmount(s / GameVT::TARGET_SCORE);
    if (ui::Image* bar = bucketProgressBar.get()) bar->set_fillAmount(bucketFraction);
    const std::int32_t wholeScore = Truncate(s), wholeBucket = Truncate(bucket);
    // Both numbers share one label, so a change in either rewrites it: 12.7 and 30.2 show as
    // 12/30.
    if (wholeScore != m_lastScore || wholeBucket != m_lastBucketScore) {
        if (ui::Text* text = scoreText.get())
            text->set_text(engine::Format("{0}/{1}", wholeScore, wholeBucket));
        m_lastScore = wholeScore;
        m_lastBucketScore = wholeBucket;
    }
    if (EffectPlayer* fx = m_effect.get()) {
        if (mode.isResPointOpen) {
            SetActive(&fx->node(), true);
            fx->speedScale = speed;
        } else {
            SetActive(&fx->node(), false);
        }
    }
    if (ui::CanvasGroup* block = remainBlock.get()) {
        // A scale up to 1 is a position: both x anchors take it, so 0.25 puts the block a quarter
        // of the way along its parent. Above 1 the block is made transparent, not deactivated.
        if (remain <= 1.0f) {
            block->set_alpha(1.0f);
            if (auto* rect = block->GetComponent<ui::Rect>()) {
                rect->set_anchorMin({remain, rect->anchorMin().y});
                rect->set_anchorMax({remain, rect->anchorMax().y});
                rect->set_offsetMin({});
                rect->set_offsetMax({});
            }
        } else {
            block->set_alpha(0.0f);
        }
    }
    if (ui::Rect* rider = resFXParentTransform.get()) {
        // Keeps the effect within its parent even when the bucket exceeds its size: 1.2 is placed
        // at 1.
        const float f = std::clamp(bucketFraction, 0.0f, 1.0f);
        rider->set_anchorMin({f, rider->anchorMin().y});
        rider->set_anchorMax({f, rider->anchorMax().y});
        rider->set_offsetMin({});
        rider->set_offsetMax({});
    }
}

void ResLoadScoreInfoUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("team", team);
    v.Field("scoreText", scoreText);
    v.Field("progressBar", progressBar);
    v.Field("bucketProgressBar", bucketProgressBar);
    v.Field("remainBlock", remainBlock);
    ui::AssetField(v, "friendlyBarSprite", friendlyBarSprite);
    ui::AssetField(v, "hostileBarSprite", hostileBarSprite);
    ui::AssetField(v, "friendlyResBarSprite", friendlyResBarSprite);
    ui::AssetField(v, "hostileResBarSprite", hostileResBarSprite);
    v.Field("loadingFX", loadingFX);
    v.Field("resFXParentTransform", resFXParentTransform);
    v.Field("friendlyResFX", friendlyResFX);
    v.Field("hostileResFX", hostileResFX);
}

void TimerMessageUI::Awake() {
    // Must happen before Step first writes to the label, or the format would be lost.
    if (const ui::Text* label = timeLabel.get()) m_format = label->text();
    SetActive(sound.get(), false);
}

void TimerMessageUI::StartCounter(float time) {
    SetActive(&node(), true);
    // The end is kept as an absolute logic time, so uneven frames add no drift.
    Counter counter{LogicTime::logicTime() + time, 0};
    // The routine's first step runs at once.
    if (Step(counter)) m_counters.push_back(counter);
}

// Rounds the time left up, so 4.2 seconds read as 5 and 0 is reached only when the target time has
// come. A false result makes StartCounter drop the counter or Update erase it.
bool TimerMessageUI::Step(Counter& counter) {
    const float left = counter.target - LogicTime::logicTime();
    const auto n = static_cast<std::int32_t>(std::ceil(left));
    if (n != counter.shown) {
        counter.shown = n;
        if (ui::Text* label = timeLabel.get()) label->set_text(engine::Format(m_format, n));
    }
    if (static_cast<float>(n) <= soundCounterTime) SetActive(sound.get(), true);
    if (n <= 0) {
        SetActive(sound.get(), false);
        SetActive(&node(), false);
        return false;
    }
    return true;
}

void TimerMessageUI::Update() {
    std::erase_if(m_counters, [this](Counter& c) { return !Step(c); });
}

void TimerMessageUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("timeLabel", timeLabel);
    v.Field("sound", sound);
    v.Field("soundCounterTime", soundCounterTime);
}

// Holds the message back until counterDownTime seconds are left. With 10, a phase 30 seconds away
// waits 20 and then counts from 10, while one 6 seconds away counts from 6 at once.
void ResLoadGameModeMessageUI::Schedule(TimerMessageUI* message, float time) {
    if (message == nullptr) return;
    if (time > counterDownTime) {
        m_pending.push_back({message, engine::Time::time() + (time - counterDownTime)});
    } else {
        message->StartCounter(time);
    }
}

void ResLoadGameModeMessageUI::ShowBanner(engine::Node* banner) {
    if (banner == nullptr) return;
    SetActive(banner, true);
    m_banners.push_back({banner, engine::Time::time() + instanceMesssageTime});
}

void ResLoadGameModeMessageUI::Update() {
    const float now = engine::Time::time();
    // Due messages are copied out and started after erase_if ends, so nothing that StartCounter
    // sets off can change m_pending while it is being compacted.
    std::vector<Pending> due;
    std::erase_if(m_pending, [&](const Pending& p) {
        if (now < p.startAt) return false;
        due.push_back(p);
        return true;
    });
    for (const Pending& p : due)
        if (TimerMessageUI* message = p.message.get()) message->StartCounter(counterDownTime);
    std::erase_if(m_banners, [now](const Banner& b) {
        if (now < b.hideAt) return false;
        SetActive(b.banner.get(), false);
        return true;
    });
}

void ResLoadGameModeMessageUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("resPointOpenMessage", resPointOpenMessage);
    v.Field("resPointCloseMessage", resPointCloseMessage);
    v.Field("loadPointOpenMessage", loadPointOpenMessage);
    v.Field("onOpenLoadPoint", onOpenLoadPoint);
    v.Field("onCloseLoadPoint", onCloseLoadPoint);
    v.Field("counterDownTime", counterDownTime);
    v.Field("instanceMesssageTime", instanceMesssageTime);
}

void ControlPointMessageUI::Awake() {
    if (ui::CanvasGroup* group = baseCanvasGroup.get()) SetActive(&group->node(), false);
}

// The readings must already hold the new owner, as the team comes from PointOf. An owner other
// than the player's team counts as lost, and so does Neutral, even when playerTeam is Neutral too.
void ControlPointMessageUI::OnTakeOver(const LogicBehaviour* point) {
    const hud::PointState state = hud::Readings().PointOf(point);
    const bool captured =
        state.controlTeam == GameManager::playerTeam() && state.controlTeam != LogicUnitTeam::Neutral;
    SetActive(captureMessage.get(), captured);
    SetActive(lostMessage.get(), !captured);
    if (ui::CanvasGroup* group = baseCanvasGroup.get()) {
        SetActive(&group->node(), true);
        group->set_alpha(1.0f);
    }
    if (ui::Text* text = label.get())
        text->set_text(engine::Format(captured ? captureText : lostText, state.controlPointName));
    // A takeover during an earlier message's fade starts afresh, with the alpha back at 1 and the
    // clock reset.
    m_running = true;
    m_startTime = engine::Time::time();
}

void ControlPointMessageUI::Update() {
    if (!m_running) return;
    ui::CanvasGroup* group = baseCanvasGroup.get();
    // Time past the display period, negative while the message is fully shown. With 2 seconds of
    // display and 0.5 of fade, 2.2 seconds after the event gives 0.2 and an alpha of 0.6.
    const float elapsed = engine::Time::time() - m_startTime - displayTime;
    if (elapsed < 0.0f) return;
    // elapsed is at least 0 here, so this branch implies a positive fadeOutTime to divide by. A
    // fade time of 0 hides the message at once.
    if (elapsed < fadeOutTime) {
        if (group != nullptr) group->set_alpha(1.0f - elapsed / fadeOutTime);
        return;
    }
    if (group != nullptr) SetActive(&group->node(), false);
    m_running = false;
}

void ControlPointMessageUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("baseCanvasGroup", baseCanvasGroup);
    v.Field("captureMessage", captureMessage);
    v.Field("lostMessage", lostMessage);
    v.Field("label", label);
    v.Field("captureText", captureText);
    v.Field("lostText", lostText);
    v.Field("displayTime", displayTime);
    v.Field("fadeOutTime", fadeOutTime);
}

void DPControlPointInfoUI::Start() {
    if (!DPControlPoint) node().SetActive(false);
}

void DPControlPointInfoUI::Update() {
    // If the reference empties after Start, the bars keep their last values.
    if (!DPControlPoint) return;
    const hud::PointState point = hud::Readings().PointOf(DPControlPoint.get());
    if (BaseProgressBar* bar = team1ProgressBar.get()) bar->set_progress(point.team1OccupationProgress);
    if (BaseProgressBar* bar = team2ProgressBar.get()) bar->set_progress(point.team2OccupationProgress);
}

void DPControlPointInfoUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("DPControlPoint", DPControlPoint);
    v.Field("team1ProgressBar", team1ProgressBar);
    v.Field("team2ProgressBar", team2ProgressBar);
}

void BreakableWallInfoUI::Awake() {
    SetActive(rebuildBarGroup.get(), false);
    node().SetActive(false);
}

void BreakableWallInfoUI::OnBroken(float timeBroken, float timeToRebuild, float rebuildDuration) {
    SetActive(&node(), true);
    SetActive(rebuildBarGroup.get(), true);
    m_running = true;
    m_timeBroken = timeBroken;
    m_timeToRebuild = timeToRebuild;
    m_rebuildDuration = rebuildDuration;
    // Sets the fill now instead of leaving an old level until the next frame. Update needs
    // m_running and the three times stored first.
    Update();
}

void BreakableWallInfoUI::OnRebuild() {
    m_running = false;
    SetActive(rebuildBarGroup.get(), false);
    SetActive(&node(), false);
}

// A wall broken at 100 with a duration of 20 shows a quarter at time 105. Past m_timeToRebuild the
// fill stops moving, and the bar stays visible until OnRebuild hides it.
void BreakableWallInfoUI::Update() {
    if (!m_running) return;
    const float t = LogicTime::updateTime();
    if (t > m_timeToRebuild) {
        m_running = false;
        return;
    }
    // A duration of 0 would divide by zero: the bar is then shown full.
    if (ui::Image* bar = rebuildBar.get())
        bar->set_fillAmount(m_rebuildDuration > 0.0f ? (t - m_timeBroken) / m_rebuildDuration : 1.0f);
}

void BreakableWallInfoUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("rebuildBarGroup", rebuildBarGroup);
    v.Field("rebuildBar", rebuildBar);
}
