/*
 * Shows one control point's name, owner and capture progress from the shared battle readings.
 * Start sets the name once, the take-over, activate and deactivate calls change the owner image,
 * and Update refreshes the progress image and the warning blink. Sprites and colours follow the
 * team's relation to the local side, not the team number, so the same point can look different to
 * each side.
 */
#include "ui/battle/control_point_info_ui.h"

#include <cctype>
#include <cmath>

#include "core/logic_behaviour.h"
#include "engine/field_visitor.h"
#include "engine/node.h"
#include "engine/ui/animator.h"
#include "engine/ui/asset_field.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "match/game_manager.h"
#include "ui/battle/battle_readings.h"
#include "ui/battle/team_colour.h"

ui::Sprite* ControlPointInfoUI::GetTeamSprite(LogicUnitTeam team) const {
    switch (hud::RelationOf(team)) {
        case hud::TeamRelation::Friendly:
            return friendlySprite.get();
        case hud::TeamRelation::Enemy:
            return hostileSprite.get();
        case hud::TeamRelation::Neutral:
            break;
    }
    // Neutral leaves the switch to arrive here, as would a relation outside the listed cases, so
    // the neutral sprite is the fallback.
    return neutralSprite.get();
}

// Follows the same choice as GetTeamSprite, with neutral as the fallback.
engine::Color ControlPointInfoUI::GetTeamColor(LogicUnitTeam team) const {
    switch (hud::RelationOf(team)) {
        case hud::TeamRelation::Friendly:
            return friendlyColor;
        case hud::TeamRelation::Enemy:
            return hostileColor;
        case hud::TeamRelation::Neutral:
            break;
    }
    return neutralColor;
}

// Only the first letter counts, in either case: "bridge" gives the B sprite. An unlisted letter or
// an empty name gives null.
ui::Sprite* ControlPointInfoUI::GetNameSprite(std::string_view pointName) const {
    if (pointName.empty()) return nullptr;
    // The cast is needed because toupper is undefined for negative char values other than EOF.
    switch (std::toupper(static_cast<unsigned char>(pointName.front()))) {
        case 'A':
            return pointAName.get();
        case 'B':
            return pointBName.get();
        case 'C':
            return pointCName.get();
        case 'X':
            return pointXName.get();
        default:
            return nullptr;
    }
}

void ControlPointInfoUI::Start() {
    // An indicator with no point assigned hides its whole node.
    if (!ControlPoint) {
        node().SetActive(false);
        return;
    }
    if (ui::Image* name = nameImage.get())
        name->set_sprite(GetNameSprite(hud::Readings().PointOf(ControlPoint.get()).controlPointName));
}

void ControlPointInfoUI::OnTakeOver() {
    if (ui::Image* owner = controlTeamImage.get()) {
        owner->node().SetActive(true);
        owner->set_sprite(GetTeamSprite(hud::Readings().PointOf(ControlPoint.get()).controlTeam));
    }
}

void ControlPointInfoUI::OnActivate() {
    ui::Image* owner = controlTeamImage.get();
    if (owner == nullptr) return;
    const LogicUnitTeam team = hud::Readings().PointOf(ControlPoint.get()).controlTeam;
    owner->set_sprite(GetTeamSprite(team));
    // An active point that nobody holds shows no owner image, unlike the take-over and deactivate
    // calls, which turn it on.
    owner->node().SetActive(team != LogicUnitTeam::Neutral);
}

void ControlPointInfoUI::OnDeactivate() {
    if (ui::Image* owner = controlTeamImage.get()) {
        owner->node().SetActive(true);
        // The neutral sprite is used whoever holds the point, so the readings are not consulted.
        owner->set_sprite(neutralSprite.get());
    }
}

void ControlPointInfoUI::Update() {
    if (!ControlPoint) return;
    const hud::PointState point = hud::Readings().PointOf(ControlPoint.get());
    if (ui::Image* progress = occupationProgressImage.get()) {
        // Progress can be negative, while the fill needs only its size: -0.4 fills 0.4. Whose
        // progress it is shows in the sprite, taken from the attacking team.
        progress->set_fillAmount(std::fabs(point.occupationProgress));
        progress->set_sprite(GetTeamSprite(point.offenseTeam));
    }
    // Any local team other than Team1 makes Team1 the enemy here.
    const LogicUnitTeam enemy =
        GameManager::playerTeam() == LogicUnitTeam::Team1 ? LogicUnitTeam::Team2 : LogicUnitTeam::Team1;
    const std::int32_t enemiesOnPoint =
        enemy == LogicUnitTeam::Team2 ? point.team2AliveActorCount : point.team1AliveActorCount;
    // The blink needs both an enemy capture and at least one living enemy on the point.
    if (point.offenseTeam == enemy && enemiesOnPoint > 0) {
        // A clip still playing is left to finish, so the blink repeats without being cut to its
        // first frame on every Update. Once the condition ends it is simply not started again.
        if (ui::ClipPlayer* blink = twinkleAnimation.get(); blink != nullptr && !blink->isPlaying()) {
            blink->Rewind();
            blink->Play();
        }
    }
}

void ControlPointInfoUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("ControlPoint", ControlPoint);
    v.Field("controlTeamImage", controlTeamImage);
    v.Field("occupationProgressImage", occupationProgressImage);
    v.Field("nameImage", nameImage);
    ui::AssetField(v, "pointAName", pointAName);
    ui::AssetField(v, "pointBName", pointBName);
    ui::AssetField(v, "pointCName", pointCName);
    ui::AssetField(v, "pointXName", pointXName);
    ui::AssetField(v, "neutralSprite", neutralSprite);
    ui::AssetField(v, "friendlySprite", friendlySprite);
    ui::AssetField(v, "hostileSprite", hostileSprite);
    v.Field("neutralColor", neutralColor);
    v.Field("friendlyColor", friendlyColor);
    v.Field("hostileColor", hostileColor);
    v.Field("twinkleAnimation", twinkleAnimation);
}
