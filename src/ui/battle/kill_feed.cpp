/*
 * A kill notice becomes a pooled copy of the template line, filled with faces, team sprites,
 * helpers and streak title, then queued in m_shown with the time at which it expires. Update hands
 * expired lines back to the pool. Because lines are reused, OnKill has to set the visibility of
 * the optional blocks in both directions and cannot rely on the template's state.
 */
#include "ui/battle/kill_feed.h"

#include "engine/field_visitor.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/time.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "services/go_pool.h"

using Quillfen::GOPool::EngineObjectPool;
#include "ui/battle/hud_icons.h"
#include "ui/battle/team_colour.h"
#include "units/actor.h"

namespace {

// Accepts null, so optional nodes need no check at the call, and leaves a node alone that is
// already in the wanted state.
void SetActive(engine::Node* node, bool active) {
    if (node != nullptr && node->activeSelf() != active) node->SetActive(active);
}

// Without an actor the result is null, which clears the face of a reused line.
ui::Texture* FaceOf(const Actor* actor) {
    return actor != nullptr ? hud::LoadHeroTexture(actor->ActorName(), "Icon", 0) : nullptr;
}

}  // namespace

void KillInfoItemUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("setKillerTeamSprite", setKillerTeamSprite);
    v.Field("setVictimTeamSprite", setVictimTeamSprite);
    v.Field("killerFaceIcon", killerFaceIcon);
    v.Field("victimFaceIcon", victimFaceIcon);
    v.Field("killerInfo", killerInfo);
    v.Field("helperInfo", helperInfo);
    v.Field("killStreakInfo", killStreakInfo);
    v.Field("helperFaceIcon", helperFaceIcon);
    v.Field("helperFrame", helperFrame);
    v.Field("killStreakLabel", killStreakLabel);
}

// The template serves as a prototype, so it is hidden and just its copies appear.
void KillInfoUI::Start() {
    if (KillInfoItemUI* line = killInfoItemTemplate.get()) SetActive(&line->node(), false);
}

// Gives nullptr as well when the pool yields no node or the copy has no KillInfoItemUI; nothing is
// queued in those cases.
KillInfoItemUI* KillInfoUI::OnKill(const KillNotice& kill) {
    KillInfoItemUI* prototype = killInfoItemTemplate.get();
    if (prototype == nullptr) return nullptr;
    engine::Node* copy = EngineObjectPool::Spawn(&prototype->node(), &transform(), true);
    auto* line = copy != nullptr ? copy->GetComponent<KillInfoItemUI>() : nullptr;
    if (line == nullptr) return nullptr;
    // The copy takes the template's local scale, whatever it had after being spawned under this
    // parent.
    copy->transform().set_localScale(prototype->transform().localScale());
    SetActive(copy, true);

    // A kill without a killer hides both the killer block and the streak block, even if a streak
    // is reported.
    if (kill.killer != nullptr) {
        if (ui::RawImage* face = line->killerFaceIcon.get()) face->set_texture(FaceOf(kill.killer));
        for (auto& s : line->setKillerTeamSprite)
            if (UISetTeamSprite* sprite = s.get()) sprite->set_team(kill.killer->team());
        SetActive(line->killerInfo.get(), true);
        SetActive(line->killStreakInfo.get(), true);
    } else {
        SetActive(line->killerInfo.get(), false);
        SetActive(line->killStreakInfo.get(), false);
    }
    if (ui::RawImage* face = line->victimFaceIcon.get()) face->set_texture(FaceOf(kill.victim));
    if (kill.victim != nullptr)
        for (auto& s : line->setVictimTeamSprite)
            if (UISetTeamSprite* sprite = s.get()) sprite->set_team(kill.victim->team());

    if (kill.helper.has_value()) {
        SetActive(line->helperInfo.get(), true);
        const std::vector<const Actor*>& helpers = *kill.helper;
        // Walks the frames, not the helpers. With three frames and one helper, frame 0 is shown
        // and frames 1 and 2 are hidden; helpers beyond the last frame are not shown. An empty
        // list still shows the helper block, with its frames hidden.
        for (std::size_t i = 0; i < line->helperFrame.size(); ++i) {
            const bool used = i < helpers.size();
            SetActive(line->helperFrame[i].get(), used);
            if (used && i < line->helperFaceIcon.size())
                if (ui::RawImage* face = line->helperFaceIcon[i].get()) face->set_texture(FaceOf(helpers[i]));
        }
    } else {
        SetActive(line->helperInfo.get(), false);
    }

    if (kill.killStreak > 0) {
        if (ui::Text* label = line->killStreakLabel.get()) {
            // Streaks count from 1 and titles from 0, so streak 1 reads entry 0. The check above
            // for a positive streak keeps this subtraction from wrapping to a huge unsigned index.
            const auto index = static_cast<std::size_t>(kill.killStreak - 1);
            // A terminated streak wins over a transcendent one, and both win over the numbered
            // title.
            if (kill.terminated) {
                label->set_text(killStreakTerminated);
            } else if (kill.transcendent) {
                label->set_text(killStreakTranscendent);
            } else if (index < killStreakTitle.size()) {
                label->set_text(killStreakTitle[index]);
            } else {
                engine::Debug::LogError("Kill streak without a title: " + std::to_string(kill.killStreak));
            }
        }
    }
    // Restart the line's appearance; its team sprites apply again on enable.
    copy->SetActive(false);
    copy->SetActive(true);
    // Expiry is an absolute time, so a later change of showDuration leaves lines already on show
    // as they are.
    m_shown.emplace_back(line, engine::Time::time() + showDuration);
    return line;
}

// Entries whose line is gone or inactive in the hierarchy are skipped but stay in m_shown; removal
// is left to Update.
std::vector<KillInfoItemUI*> KillInfoUI::shownLines() const {
    std::vector<KillInfoItemUI*> lines;
    for (const auto& [line, until] : m_shown)
        if (KillInfoItemUI* l = line.get(); l != nullptr && l->node().activeInHierarchy()) lines.push_back(l);
    return lines;
}

void KillInfoUI::Update() {
    const float now = engine::Time::time();
    // The iterator moves on either through erase or through the increment, never both, so no entry
    // is skipped.
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        KillInfoItemUI* line = it->first.get();
        // The line was destroyed elsewhere, so there is nothing to give back to the pool and the
        // entry is just dropped.
        if (line == nullptr) {
            it = m_shown.erase(it);
        } else if (now >= it->second) {
            EngineObjectPool::Despawn(&line->node());
            it = m_shown.erase(it);
        } else {
            ++it;
        }
    }
}

void KillInfoUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("killInfoItemTemplate", killInfoItemTemplate);
    v.Field("showDuration", showDuration);
    v.Field("killStreakTitle", killStreakTitle);
    v.Field("killStreakTranscendent", killStreakTranscendent);
    v.Field("killStreakTerminated", killStreakTerminated);
    v.Field("killStreakFirstblood", killStreakFirstblood);
}
