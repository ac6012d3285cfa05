/*
 * Fills the player-listing panels from two sources: GameManager, for who sits where and on which
 * team, and hud::Readings(), for scores, equipment and unit flags. The head icons wait for the
 * game-start event and then poll their actor each Update, while the counters and the scoreboard
 * are pushed through OnScoreChanged. On the scoreboard, control runs from the overlay to a team
 * panel and on to one row per player. The last two components choose which node to show for an
 * actor or hero when they start or are enabled. Most widget references may be unset, and the code
 * then skips that widget.
 */
#include "ui/battle/score_panels.h"

#include "core/global_game_event.h"
#include "engine/field_visitor.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/ui/asset_field.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "match/game_manager.h"
#include "match/game_manager_events.h"
#include "match/match_driver.h"
#include "ui/battle/hud_commands.h"
#include "ui/battle/hud_icons.h"
#include "units/actor.h"

namespace {

// Compares with the node's own flag, not its state in the hierarchy, so a node under a hidden
// parent is still set correctly. Skipping equal values matters because PlayerInfoUI::Update comes
// through here on each run.
void SetActive(engine::Node* node, bool active) {
    if (node != nullptr && node->activeSelf() != active) node->SetActive(active);
}

void SetText(const engine::Ref<ui::Text>& text, const std::string& value) {
    if (ui::Text* t = text.get()) t->set_text(value);
}

// Prefers the name in the player record and falls back to the spawned actor. With neither, the
// result is an empty string, which the callers pass on to the texture lookup.
std::string ActorNameOf(const PlayerInfo& info) {
    if (!info.actorName.empty()) return info.actorName;
    const Actor* actor = GameManager::GetPlayerActor(info.id);
    return actor != nullptr ? actor->ActorName() : std::string();
}

}  // namespace

// The subscription has to be made here, since the node is hidden straight afterwards and
// OnGameStart is what shows it again.
void PlayerInfoUI::Awake() {
    GlobalGameEvent::AddEventHandler<GameManager_GameStartEvent>(
        GameEventHandler::Bind<&PlayerInfoUI::OnGameStart>(this));
    m_listening = true;
    node().SetActive(false);
}

// Removal binds the same method and object as Awake did, so that it matches the handler added
// there. The flag covers an object destroyed before Awake ran, which has nothing to remove.
void PlayerInfoUI::OnDestroy() {
    if (!m_listening) return;
    GlobalGameEvent::RemoveEventHandler<GameManager_GameStartEvent>(
        GameEventHandler::Bind<&PlayerInfoUI::OnGameStart>(this));
    m_listening = false;
}

// Resolves the seat given by team and index to a player. An unfilled seat, with a negative id or
// no record, returns early and leaves the head hidden as Awake left it.
void PlayerInfoUI::OnGameStart() {
    m_playerId = GameManager::GetPlayerId(team, index);
    const PlayerInfo* info = GameManager::GetPlayerInfo(m_playerId);
    if (m_playerId < 0 || info == nullptr) return;
    if (ui::RawImage* face = faceIconImage.get())
        face->set_texture(
            hud::LoadHeroTexture(ActorNameOf(*info), "TiltIcon", info->playerData.actorSkinIndex));
    node().SetActive(true);
}

void PlayerInfoUI::Update() {
    // The actor may not exist yet when the game starts, so the lookup repeats until it succeeds.
    // After that the cached reference is used, and it is looked up again only if it becomes empty.
    if (!m_actor) m_actor = GameManager::GetPlayerActor(m_playerId);
    const Actor* actor = m_actor.get();
    if (actor == nullptr) return;
    if (ui::RawImage* face = faceIconImage.get()) face->set_color(actor->hp() != 0 ? aliveColor : deadColor);
    // The enemy's ultimate readiness is never shown.
    const bool ready =
        hud::Readings().FlagsOf(actor).ultraCanTransit && actor->team() == GameManager::playerTeam();
    SetActive(skillReadyIcon.get(), ready);
}

// Only the configured members are listed. The player id, the actor and the listening flag are
// filled at run time by the methods above.
void PlayerInfoUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("team", team);
    v.Field("index", index);
    v.Field("faceIconImage", faceIconImage);
    v.Field("skillReadyIcon", skillReadyIcon);
    v.Field("aliveColor", aliveColor);
    v.Field("deadColor", deadColor);
}

// Compares each counter with the last value shown and rewrites only those that differ. Going from
// 3/1/2 to 4/1/2 touches the kill label alone. The assignment inside to_string stores the new
// value in the same step. Without a record for the local player, the labels stay as they are.
void MyPlayerScoreInfoUI::OnScoreChanged() {
    const auto& scores = hud::Readings().scores;
    auto it = scores.find(hud::LocalPlayerId());
    if (it == scores.end()) return;
    const hud::ScoreRecord& r = it->second;
    if (r.kill != killCount) SetText(killNum, std::to_string(killCount = r.kill));
    if (r.death != deathCount) SetText(deathNum, std::to_string(deathCount = r.death));
    if (r.assist != assistCount) SetText(assistNum, std::to_string(assistCount = r.assist));
}

void MyPlayerScoreInfoUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("killNum", killNum);
    v.Field("deathNum", deathNum);
    v.Field("assistNum", assistNum);
}

// Rows outside the list are ignored, so a panel may be set up with fewer rows than the five that
// Refresh walks through.
void GameStatusTeamPanel::SetPlayerData(std::int32_t index, const hud::ScoreRecord& data, bool bSelfTeam) {
    if (index < 0 || static_cast<std::size_t>(index) >= playerPanels.size()) return;
    if (GameStatusPlayerPanel* row = playerPanels[static_cast<std::size_t>(index)].get()) {
        row->setPlayerScoreData(data);
        row->setTeamSelf(bSelfTeam);
    }
}

void GameStatusTeamPanel::SetPlayerNone(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= playerPanels.size()) return;
    if (GameStatusPlayerPanel* row = playerPanels[static_cast<std::size_t>(index)].get())
        row->initWithNonData();
}

void GameStatusTeamPanel::VisitFields(engine::FieldVisitor& v) {
    v.Field("playerPanels", playerPanels);
}

void GameStatusPlayerPanel::Awake() {
    // The toggle is reset without notifying, so that its change listeners do not take this for a
    // player's click.
    if (ui::Toggle* mute = btnMute.get()) mute->SetIsOnWithoutNotify(false);
}

// Writes one score record into the row and shows the row again, undoing an earlier
// initWithNonData. A player without a record in GameManager gets an empty name and keeps the
// current icon; a missing fight value reads as 0.
void GameStatusPlayerPanel::setPlayerScoreData(const hud::ScoreRecord& data) {
    cachePlayerScoreData = data;
    const PlayerInfo* info = GameManager::GetPlayerInfo(data.playerId);
    SetText(playerName, info != nullptr ? info->playerName : std::string());
    SetText(playerLevel, "LV.1");
    if (ui::Text* level = playerLevel.get()) SetActive(&level->node(), false);
    SetText(killNum, std::to_string(data.kill));
    SetText(deadNum, std::to_string(data.death));
    SetText(assistNum, std::to_string(data.assist));
    const hud::BattleReadings& readings = hud::Readings();
    auto pp = readings.ppTotal.find(data.playerId);
    SetText(fightValue, std::to_string(pp != readings.ppTotal.end() ? pp->second : 0));
    if (ui::RawImage* icon = playerIcon.get(); icon != nullptr && info != nullptr)
        icon->set_texture(hud::LoadHeroTexture(ActorNameOf(*info), "Icon", info->playerData.actorSkinIndex));
    if (ui::Image* mark = imgSelected.get()) SetActive(&mark->node(), data.playerId == hud::LocalPlayerId());
    SetActive(&node(), true);
    auto equip = readings.equipOfPlayer.find(data.playerId);
    if (equip == readings.equipOfPlayer.end()) return;
    const hud::EquipState& state = equip->second;
    for (std::size_t i = 0; i < equipements.size(); ++i) {
        ui::RawImage* image = equipements[i].get();
        if (image == nullptr) continue;
        // Each slot holds an index into offers, with a negative value for an empty slot. With
        // slots {2, -1} and three offers, the first image shows offers[2] and the second is
        // hidden. Images beyond the end of slots count as empty, and an index past the end of
        // offers is treated the same way.
        const std::int32_t held = i < state.slots.size() ? state.slots[i] : -1;
        const bool occupied = held >= 0 && static_cast<std::size_t>(held) < state.offers.size();
        if (occupied) {
            image->set_texture(hud::LoadEquipIcon(state.offers[static_cast<std::size_t>(held)].icon));
            SetActive(&image->node(), true);
        } else {
            image->set_texture(nullptr);
            SetActive(&image->node(), false);
        }
    }
    SetText(txtDefence, std::to_string(state.addHp));
    SetText(txtOffense, std::to_string(state.addAtk));
}

void GameStatusPlayerPanel::initWithNonData() {
    SetActive(&node(), false);
}

// The two backgrounds are complementary: one is switched on as the other goes off, so a reused row
// never shows both.
void GameStatusPlayerPanel::setTeamSelf(bool bSelfTeam) {
    if (ui::Image* bg = selfBg.get()) SetActive(&bg->node(), bSelfTeam);
    if (ui::Image* bg = otherBg.get()) SetActive(&bg->node(), !bSelfTeam);
}

void GameStatusPlayerPanel::VisitFields(engine::FieldVisitor& v) {
    v.Field("playerIcon", playerIcon);
    v.Field("playerName", playerName);
    v.Field("playerLevel", playerLevel);
    v.Field("killNum", killNum);
    v.Field("deadNum", deadNum);
    v.Field("assistNum", assistNum);
    v.Field("fightValue", fightValue);
    v.Field("txtDefence", txtDefence);
    v.Field("txtOffense", txtOffense);
    v.Field("btnMute", btnMute);
    v.Field("equipements", equipements);
    v.Field("selfBg", selfBg);
    v.Field("otherBg", otherBg);
    v.Field("imgSelected", imgSelected);
}

// Rebuilds both team lists. Each seat from 0 to 4 is turned into a player id and looked up in the
// scores; a seat without a score gets its row hidden.
void BattleStatusInfoPanel::Refresh() {
    const auto& scores = hud::Readings().scores;
    const LogicUnitTeam local = GameManager::playerTeam();
    auto fill = [&](GameStatusTeamPanel* panel, LogicUnitTeam team) {
        if (panel == nullptr) return;
        for (std::int32_t i = 0; i < 5; ++i) {
            auto it = scores.find(GameManager::GetPlayerId(team, i));
            if (it != scores.end()) {
                panel->SetPlayerData(i, it->second, local == team);
            } else {
                panel->SetPlayerNone(i);
            }
        }
    };
    fill(leftTeamPanel.get(), LogicUnitTeam::Team1);
    fill(rightTeamPanel.get(), LogicUnitTeam::Team2);
    // The left side is Team1 for everybody; only the titles depend on the viewer. For a local
    // player on Team2, the left title takes the hostile sprite and the right one the friendly
    // sprite.
    const bool team1Friendly = local == LogicUnitTeam::Team1;
    if (ui::Image* t = team1Title.get())
        t->set_sprite((team1Friendly ? friendlyTitleSprite : hostileTitleSprite).get());
    if (ui::Image* t = team2Title.get())
        t->set_sprite((team1Friendly ? hostileTitleSprite : friendlyTitleSprite).get());
}

// Score changes are skipped while the panel is hidden or disabled. Nothing is lost, because
// OnEnable runs a full Refresh when it is shown again.
void BattleStatusInfoPanel::OnScoreChanged() {
    if (node().activeInHierarchy() && enabled()) Refresh();
}

void BattleStatusInfoPanel::Hide() {
    node().SetActive(false);
}

void BattleStatusInfoPanel::VisitFields(engine::FieldVisitor& v) {
    v.Field("leftTeamPanel", leftTeamPanel);
    v.Field("rightTeamPanel", rightTeamPanel);
    v.Field("team1Title", team1Title);
    v.Field("team2Title", team2Title);
    ui::AssetField(v, "friendlyTitleSprite", friendlyTitleSprite);
    ui::AssetField(v, "hostileTitleSprite", hostileTitleSprite);
}

void HeroStatsUI::Awake() {
    SetActive(playerStatsUI.get(), false);
}

// Picks one of three read-outs. The local player's own canvas is already a child and is just
// switched on; for other actors a friendly or enemy prefab is cloned under this node, chosen by
// comparing teams.
void HeroStatsUI::Start() {
    const Actor* actor = GetComponentInParent<Actor>(true);
    if (actor == nullptr) return;
    if (actor->PlayerId == hud::LocalPlayerId()) {
        SetActive(playerStatsUI.get(), true);
        return;
    }
    const engine::Node* prefab =
        (actor->team() == GameManager::playerTeam() ? friendlyStatsUIPrefab : enemyStatsUIPrefab).get();
    if (prefab == nullptr) return;
    engine::Node* copy = engine::Object::Instantiate(*prefab, &node());
    // Clears the position and rotation stored in the prefab, so the copy sits exactly at this
    // node. Its scale is left alone.
    copy->transform().set_localPosition({});
    copy->transform().set_localRotation(engine::Quaternion::identity());
}

void HeroStatsUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("playerStatsUI", playerStatsUI);
    v.Field("friendlyStatsUIPrefab", friendlyStatsUIPrefab);
    v.Field("enemyStatsUIPrefab", enemyStatsUIPrefab);
}

// Hides all the boards before choosing, so one left over from another hero cannot stay visible.
// Hero ids start at 1: actorId 3 shows element 2, while actorId 0 gives slot -1 and shows none.
void SkillInfoBoardUI::OnEnable() {
    for (auto& info : skillInfos) SetActive(info.get(), false);
    const PlayerInfo* player = GameManager::GetPlayerInfo(hud::LocalPlayerId());
    if (player == nullptr) return;
    const std::int32_t slot = player->playerData.actorId - 1;
    if (slot >= 0 && static_cast<std::size_t>(slot) < skillInfos.size())
        SetActive(skillInfos[static_cast<std::size_t>(slot)].get(), true);
}

void SkillInfoBoardUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("skillInfos", skillInfos);
}
