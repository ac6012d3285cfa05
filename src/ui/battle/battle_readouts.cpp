/*
 * Turns match state and forwarded events into battle HUD widgets. The clock polls logic time and
 * the low-health fade polls the local hero, while the respawn, hit and map-mark read-outs start
 * from an event call that first drops what does not concern the local player or team. The respawn
 * and mark read-outs then run down in Update and hide themselves, the former on logic time and the
 * latter on engine time. Widget references may be empty, so each is tested before use.
 */
#include "ui/battle/battle_readouts.h"

#include <algorithm>
#include <cstdio>

#include "core/logic_time.h"
#include "engine/field_visitor.h"
#include "engine/format.h"
#include "engine/mathf.h"
#include "engine/node.h"
#include "engine/time.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "match/game_manager.h"
#include "match/match_driver.h"
#include "ui/battle/hud_commands.h"
#include "ui/battle/hud_icons.h"
#include "units/actor.h"

namespace {

// Pads to at least two digits without cutting longer values: 5 gives "05" and 100 gives "100". The
// buffer has room for the longest 32-bit value with its sign and terminator.
std::string TwoDigits(std::int32_t n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    return buffer;
}

// Accepts an empty reference and skips the call when the node's own flag already matches, so
// repeated requests cost nothing.
void SetActive(engine::Node* node, bool active) {
    if (node != nullptr && node->activeSelf() != active) node->SetActive(active);
}

}  // namespace

void BattleTimerUI::Update() {
    const float time = LogicTime::logicTime();
    const auto t = time > 0.0f ? static_cast<std::int32_t>(time) : 0;
    // Text is rebuilt only when the whole second changes. The initial -1 can never equal a clamped
    // time, so the first Update writes even at zero. A time of 125.9 becomes 125, shown as 02 and
    // 05.
    if (t == m_lastTime) return;
    if (ui::Text* s = secondText.get()) s->set_text(TwoDigits(t % 60));
    if (ui::Text* m = minText.get()) m->set_text(TwoDigits(t / 60));
    m_lastTime = t;
}

void BattleTimerUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("secondText", secondText);
    v.Field("minText", minText);
}

void LowHPIndicatorUI::Start() {
    m_group = GetComponent<ui::CanvasGroup>();
    if (ui::CanvasGroup* group = m_group.get()) group->set_alpha(targetAlpha);
}

void LowHPIndicatorUI::Update() {
    ui::CanvasGroup* group = m_group.get();
    if (group == nullptr) return;
    if (const Actor* hero = GameManager::myPlayer()) {
        // A dead hero fades the vignette out instead of showing it at full strength, and the maxHp
        // test keeps the division below from a zero divisor. With no local hero the previous
        // target stays.
        if (hero->hp() == 0 || hero->maxHp() <= 0) {
            targetAlpha = 0.0f;
        } else {
            // The range runs downwards, so less health gives more alpha: with 0.4 to 0.2, a
            // fraction of 0.3 is halfway and gives 0.5.
            const float fraction = static_cast<float>(hero->hp()) / static_cast<float>(hero->maxHp());
            targetAlpha = engine::Mathf::InverseLerp(fadeRange.x, fadeRange.y, fraction);
        }
    }
    // Each call closes a fixed share of the remaining gap. At 0.15, going from 0 towards 1 gives
    // 0.15, then 0.2775.
    group->set_alpha(group->alpha() + (targetAlpha - group->alpha()) * lerpSpeed);
}

void LowHPIndicatorUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("fadeRange", fadeRange);
    v.Field("lerpSpeed", lerpSpeed);
    v.Field("targetAlpha", targetAlpha);
}

void RespawnInfoUI::Start() {
    SetActive(content.get(), false);
}

void RespawnInfoUI::OnRespawn(const RespawnNotice& notice) {
    if (notice.playerId != hud::LocalPlayerId()) return;
    SetActive(content.get(), true);
    m_due.push_back(notice.timeToRespawn);
    m_latest = notice.timeToRespawn;
    // Runs at once so the label is filled in the same call that shows the content; a due time
    // already reached is removed again here.
    Update();
}

void RespawnInfoUI::OnInterrupt(std::int32_t playerId) {
    if (playerId != hud::LocalPlayerId()) return;
    if (m_latest >= 0.0f) {
        auto it = std::find(m_due.rbegin(), m_due.rend(), m_latest);
        // The search runs from the back so that, of equal due times, the newest goes. Exact float
        // comparison works because m_latest is a copy of a stored value. A reverse iterator's base
        // lies one element further on, hence the step before converting it for erase.
        if (it != m_due.rend()) m_due.erase(std::next(it).base());
    }
    m_latest = m_due.empty() ? -1.0f : m_due.back();
    SetActive(content.get(), false);
}

void RespawnInfoUI::Update() {
    const float now = LogicTime::logicTime();
    for (auto it = m_due.begin(); it != m_due.end();) {
        if (now < *it) {
            // With several countdowns running, each overwrites the label in turn, so the one added
            // last is what remains visible.
            if (ui::Text* label = text.get()) label->set_text(engine::Format(formatString, *it - now));
            ++it;
        } else {
            SetActive(content.get(), false);
            it = m_due.erase(it);
        }
    }
    // Entries may have expired above, so the latest is taken again from the list; -1 marks that
    // none is left, which counting() relies on.
    m_latest = m_due.empty() ? -1.0f : m_due.back();
}

void RespawnInfoUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("content", content);
    v.Field("text", text);
    v.Field("formatString", formatString);
}

bool InjuryFeedbackUI::OnApplyDamage(const HitNotice& hit) {
    if (!hit.throughBulletWithFeedback || hit.attacker == nullptr ||
        hit.attacker->PlayerId != hud::LocalPlayerId())
        return false;
    m_lastPosition = hit.receiverCenter;
    // Damage is mapped from 0..maxSizeDamage onto sizeRange: 1500 of 3000 is 0.5, which gives 1.25
    // between 1.0 and 1.5.
    m_lastSize = engine::Mathf::Lerp(sizeRange.x, sizeRange.y,
                                     engine::Mathf::InverseLerp(0.0f, maxSizeDamage, hit.damageDelt));
    // Both feedbacks end in the step they start in, as the design has them: nothing stays shown.
    if (hit.kill) {
        if (ui::CanvasGroup* kill = killFeedback.get()) {
            SetActive(&kill->node(), true);
            SetActive(&kill->node(), false);
        }
    }
    if (ui::CanvasGroup* damage = damageFeedback.get()) {
        // Switching off first makes the next step a real activation, since the helper ignores a
        // request for the state the node is already in.
        SetActive(&damage->node(), false);
        SetActive(&damage->node(), true);
        SetActive(&damage->node(), false);
    }
    return true;
}

void InjuryFeedbackUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("damageFeedback", damageFeedback);
    v.Field("killFeedback", killFeedback);
    v.Field("damageFadeDuration", damageFadeDuration);
    v.Field("killFadeDuration", killFadeDuration);
    v.Field("radiusLimitScale", radiusLimitScale);
    v.Field("maxSizeDamage", maxSizeDamage);
    v.Field("sizeRange", sizeRange);
}

void PlayerMarkMessageUI::Start() {
    if (ui::CanvasGroup* group = baseCanvasGroup.get()) SetActive(&group->node(), false);
}

void PlayerMarkMessageUI::OnPlayerMark(std::int32_t type, const Actor* sender) {
    if (sender == nullptr || sender->team() != GameManager::playerTeam()) return;
    if (type < 0 || type > 2) return;
    m_running = false;
    SetActive(groupMark.get(), type == 0);
    SetActive(attackMark.get(), type == 1);
    SetActive(defendMark.get(), type == 2);
    if (ui::RawImage* face = playerFaceIcon.get()) {
        const PlayerInfo* info = GameManager::GetPlayerInfo(sender->PlayerId);
        face->set_texture(hud::LoadHeroTexture(sender->ActorName(), "Icon",
                                               info != nullptr ? info->playerData.actorSkinIndex : 0));
    }
    // A new mark may arrive during the fade of an earlier one, so alpha returns to full and the
    // timer restarts below.
    if (ui::CanvasGroup* group = baseCanvasGroup.get()) {
        SetActive(&group->node(), true);
        group->set_alpha(1.0f);
    }
    m_running = true;
    m_startTime = engine::Time::time();
}

void PlayerMarkMessageUI::Update() {
    if (!m_running) return;
    ui::CanvasGroup* group = baseCanvasGroup.get();
    // Measured from the end of the display period, so it is negative while the message is held.
    // With 2.0 and 0.5 seconds, alpha is 0.5 at 2.25 seconds and the node is hidden at 2.5.
    const float elapsed = engine::Time::time() - m_startTime - displayTime;
    if (elapsed < 0.0f) return;
    // A fade time of zero never enters this branch, which also keeps the division from a zero
    // divisor.
    if (elapsed < fadeOutTime) {
        if (group != nullptr) group->set_alpha(1.0f - elapsed / fadeOutTime);
        return;
    }
    if (group != nullptr) SetActive(&group->node(), false);
    m_running = false;
}

void PlayerMarkMessageUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("baseCanvasGroup", baseCanvasGroup);
    v.Field("groupMark", groupMark);
    v.Field("attackMark", attackMark);
    v.Field("defendMark", defendMark);
    v.Field("playerFaceIcon", playerFaceIcon);
    v.Field("displayTime", displayTime);
    v.Field("fadeOutTime", fadeOutTime);
}
