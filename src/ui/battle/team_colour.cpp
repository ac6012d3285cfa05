/*
 * Colours graphics, swaps sprites and toggles nodes according to how a player or team relates to
 * the local player. RelationOf reduces a team to three relations, and the colour and sprite
 * components map those to their own settings. The team switches read their team through the
 * nearest variable table above them, and repaint when enabled or given a new team.
 * UISetPlayerColor works from a player id instead and repaints on an id change and at game start,
 * while ShowHideForPlayer checks every frame.
 */
#include "ui/battle/team_colour.h"

#include "core/global_game_event.h"
#include "engine/field_visitor.h"
#include "engine/node.h"
#include "engine/ui/asset_field.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "match/game_manager.h"
#include "match/game_manager_events.h"
#include "match/match_driver.h"
#include "ui/battle/hud_commands.h"
#include "units/actor.h"
#include "variables/value_sources.h"

namespace hud {

// Neutral is tested before the local team, so a neutral unit stays Neutral even when playerTeam()
// is itself neutral.
TeamRelation RelationOf(LogicUnitTeam team) {
    if (team == LogicUnitTeam::Neutral) return TeamRelation::Neutral;
    return team == GameManager::playerTeam() ? TeamRelation::Friendly : TeamRelation::Enemy;
}

// Walks from the node itself towards the root and takes the first match, so a table on a nearer
// node hides those further up. A holder whose table is still null doesn't end the search.
IVariableTable* NearestTable(const engine::Node& node) {
    for (const engine::Node* n = &node; n != nullptr; n = n->parent()) {
        for (engine::Component* c : n->GetComponents<engine::Component>()) {
            if (auto* table = dynamic_cast<IVariableTable*>(c)) return table;
            if (auto* holder = dynamic_cast<IVariableHolder*>(c)) {
                if (IVariableTable* table = holder->variableTable()) return table;
            }
        }
    }
    return nullptr;
}

}  // namespace hud

void UISetPlayerColor::set_playerID(std::int32_t id) {
    m_playerID = id;
    Apply();
}

// The id is compared before any lookup, so the local player gets playerColor even without a
// PlayerInfo. An id with no info, such as the initial -1, falls through to neutralColor.
engine::Color UISetPlayerColor::CurrentColor() const {
    if (m_playerID == hud::LocalPlayerId()) return playerColor;
    if (const PlayerInfo* info = GameManager::GetPlayerInfo(m_playerID)) {
        switch (hud::RelationOf(info->team)) {
            case hud::TeamRelation::Friendly:
                return friendlyColor;
            case hud::TeamRelation::Enemy:
                return enemyColor;
            case hud::TeamRelation::Neutral:
                return neutralColor;
        }
    }
    return neutralColor;
}

void UISetPlayerColor::Apply() {
    const engine::Color colour = CurrentColor();
    for (auto& g : targetGraphics)
        if (ui::Graphic* graphic = g.get()) graphic->set_color(colour);
}

// An actor above overrides any id set earlier. Without one the id is kept and nothing is painted
// until set_playerID or the game start event, when Apply runs again because the result depends on
// the match's teams.
void UISetPlayerColor::Awake() {
    if (const Actor* actor = GetComponentInParent<Actor>(true)) {
        m_playerID = actor->PlayerId;
        Apply();
    }
    GlobalGameEvent::AddEventHandler<GameManager_GameStartEvent>(
        GameEventHandler::Bind<&UISetPlayerColor::Apply>(this));
    m_listening = true;
}

// The handler is bound to this object, so it has to be removed before the object goes. The flag
// skips removal when Awake never subscribed.
void UISetPlayerColor::OnDestroy() {
    if (!m_listening) return;
    GlobalGameEvent::RemoveEventHandler<GameManager_GameStartEvent>(
        GameEventHandler::Bind<&UISetPlayerColor::Apply>(this));
    m_listening = false;
}

void UISetPlayerColor::VisitFields(engine::FieldVisitor& v) {
    v.Field("playerColor", playerColor);
    v.Field("friendlyColor", friendlyColor);
    v.Field("enemyColor", enemyColor);
    v.Field("neutralColor", neutralColor);
    v.Field("targetGraphics", targetGraphics);
}

// Starts from a constant neutral team, so EvaluateTeam has a value to read before one is assigned.
TeamSwitchBase::TeamSwitchBase()
    : m_team(std::make_shared<Struct<LogicUnitTeam>::Const>(LogicUnitTeam::Neutral)) {}

void TeamSwitchBase::set_team(ValuePtr<LogicUnitTeam> team) {
    m_team = std::move(team);
    Apply();
}

void TeamSwitchBase::set_team(LogicUnitTeam team) {
    set_team(std::make_shared<Struct<LogicUnitTeam>::Const>(team));
}

// The table is searched for on each call, so a moved node reads its new surroundings. Nothing here
// watches the variable: a changed value shows only at the next Apply.
LogicUnitTeam TeamSwitchBase::EvaluateTeam() const {
    return m_team != nullptr ? m_team->GetValue(hud::NearestTable(node())) : LogicUnitTeam::Neutral;
}

void TeamSwitchBase::VisitFields(engine::FieldVisitor& v) {
    v.Field("m_team", m_team);
}

engine::Color UISetTeamColor::GetTeamColor(LogicUnitTeam team) const {
    switch (hud::RelationOf(team)) {
        case hud::TeamRelation::Friendly:
            return friendly;
        case hud::TeamRelation::Enemy:
            return enemy;
        case hud::TeamRelation::Neutral:
            break;
    }
    return neutral;
}

void UISetTeamColor::Apply() {
    const engine::Color colour = GetTeamColor(EvaluateTeam());
    for (auto& g : targetGraphics)
        if (ui::Graphic* graphic = g.get()) graphic->set_color(colour);
}

void UISetTeamColor::VisitFields(engine::FieldVisitor& v) {
    TeamSwitchBase::VisitFields(v);
    v.Field("targetGraphics", targetGraphics);
    v.Field("neutral", neutral);
    v.Field("friendly", friendly);
    v.Field("enemy", enemy);
}

// Returns null when the chosen sprite isn't set, and Apply then hands that null to each image.
ui::Sprite* UISetTeamSprite::GetTeamSprite(LogicUnitTeam team) const {
    switch (hud::RelationOf(team)) {
        case hud::TeamRelation::Friendly:
            return friendly.get();
        case hud::TeamRelation::Enemy:
            return enemy.get();
        case hud::TeamRelation::Neutral:
            break;
    }
    return neutral.get();
}

void UISetTeamSprite::Apply() {
    ui::Sprite* sprite = GetTeamSprite(EvaluateTeam());
    for (auto& i : targetImages)
        if (ui::Image* image = i.get()) image->set_sprite(sprite);
}

void UISetTeamSprite::VisitFields(engine::FieldVisitor& v) {
    TeamSwitchBase::VisitFields(v);
    v.Field("targetImages", targetImages);
    ui::AssetField(v, "neutral", neutral);
    ui::AssetField(v, "friendly", friendly);
    ui::AssetField(v, "enemy", enemy);
}

void ShowHideForPlayer::Awake() {
    actor = GetComponentInParent<Actor>(true);
}

// Polled because PlayerId can change after Awake. With no actor both nodes keep their state, and
// SetActive is called only on a node whose own flag differs from the wanted one.
void ShowHideForPlayer::Update() {
    const Actor* a = actor.get();
    if (a == nullptr) return;
    const bool mine = a->PlayerId == hud::LocalPlayerId();
    if (engine::Node* n = forPlayer.get(); n != nullptr && n->activeSelf() != mine) n->SetActive(mine);
    if (engine::Node* n = forOthers.get(); n != nullptr && n->activeSelf() == mine) n->SetActive(!mine);
}

void ShowHideForPlayer::VisitFields(engine::FieldVisitor& v) {
    v.Field("forPlayer", forPlayer);
    v.Field("forOthers", forOthers);
}
