/*
 * Gives bots somewhere to walk by choosing a node for each from the mode in play. Attach must run
 * once the scenes are loaded; Update then repeats before each frame, turning a player's place in
 * its team into a point and a stand, so teammates spread out without shared bookkeeping. It writes
 * only the bots' target fields and steps aside when a resource-mode level has its own scheduler.
 */
#include "app/battle/bot_director.h"

#include <vector>

#include "bots/bot_controller.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "match/game_manager.h"
#include "modes/control_point.h"
#include "modes/dp_control_point.h"
#include "modes/res_load_game_mode.h"
#include "modes/single_point_game_mode.h"
#include "units/actor.h"

namespace battle {
namespace {

/// The slot of the player within its team (0 first).
std::int32_t TeamSlot(std::int32_t playerId, LogicUnitTeam team) {
    // Asks for team members one by one until a negative id marks the end; a player not found
    // counts as slot 0.
    for (std::int32_t i = 0;; ++i) {
        const std::int32_t id = GameManager::GetPlayerId(team, i);
        if (id < 0) return 0;
        if (id == playerId) return i;
    }
}

engine::Node* StandOf(const std::vector<engine::Ref<engine::Node>>& stands, engine::Node& point,
                      std::int32_t slot) {
    // The slot wraps round the stands, so with 3 stands slot 4 takes stand 1. The point itself
    // serves when the list is empty or the entry is null.
    if (stands.empty()) return &point;
    engine::Node* stand = stands[static_cast<std::size_t>(slot) % stands.size()].get();
    return stand != nullptr ? stand : &point;
}

engine::Node* ResourceDestination(const ResLoadGameMode& mode, LogicUnitTeam team, std::int32_t slot) {
    if (DPControlPoint* load = mode.loadPoint.get(); load != nullptr && load->active())
        return StandOf(load->AIPositions, load->node(), slot);
    // Own side's point first, then the middle, then the enemy's.
    std::vector<ControlPoint*> order;
    ControlPoint* own = (team == LogicUnitTeam::Team1 ? mode.team1ResPoint : mode.team2ResPoint).get();
    ControlPoint* enemy = (team == LogicUnitTeam::Team1 ? mode.team2ResPoint : mode.team1ResPoint).get();
    if (own != nullptr) order.push_back(own);
    // The own and enemy points may also be listed in resPoints; leaving them out here keeps them
    // from entering twice.
    for (const auto& ref : mode.resPoints)
        if (ControlPoint* p = ref.get(); p != nullptr && p != own && p != enemy) order.push_back(p);
    if (enemy != nullptr) order.push_back(enemy);
    // Owned points fall back to neutral when nobody stands on them: the team spreads over all of
    // them, holding its own and contesting the others.
    std::vector<ControlPoint*> open;
    for (ControlPoint* p : order)
        if (p->active()) open.push_back(p);
    if (open.empty()) {
        // Between phases: wait by the load point, where the next fight will be.
        DPControlPoint* load = mode.loadPoint.get();
        return load != nullptr ? StandOf(load->AIPositions, load->node(), slot) : nullptr;
    }
    // Slots are dealt round the open points and the quotient picks the stand: with 2 open, slots 0
    // to 4 go to points 0, 1, 0, 1, 0 and stands 0, 0, 1, 1, 2.
    ControlPoint* pick = open[static_cast<std::size_t>(slot) % open.size()];
    return StandOf(pick->AIPositions, pick->node(), slot / static_cast<std::int32_t>(open.size()));
}

}  // namespace

void BotDirector::Attach() {
    m_schedulerPresent = false;
    for (engine::Node* root : engine::AllSceneRoots())
        if (root->name() == "AIScheduler" && !root->components().empty()) m_schedulerPresent = true;
}

void BotDirector::Update() {
    const ResLoadGameMode* resource = ResLoadGameMode::instance();
    const SinglePointGameMode* single = SinglePointGameMode::instance();
    // The scheduler flag matters only in resource mode; a single-point battle is steered from here
    // either way.
    if (resource != nullptr && m_schedulerPresent) return;
    for (bots::BotController* bot : bots::BotController::aiControllers()) {
        if (!bot->active || !bot->homeOpening) continue;
        const Actor* actor = bot->GetComponentInParent<Actor>(true);
        if (actor == nullptr || !actor->alive) continue;
        const std::int32_t slot = TeamSlot(actor->PlayerId, actor->team());
        engine::Node* destination = nullptr;
        if (resource != nullptr) {
            destination = ResourceDestination(*resource, actor->team(), slot);
        } else if (single != nullptr) {
            if (ControlPoint* point = single->controlPoint.get())
                destination = StandOf(point->AIPositions, point->node(), slot);
        }
        if (destination == nullptr) continue;
        // A bot already heading to or standing at this destination is left alone; one that lost
        // its target position short of it is sent again.
        if (bot->targetTransform.get() == destination &&
            (bot->hasTargetPosition || bot->OnPosition(destination->transform().position())))
            continue;
        bot->targetTransform = destination;
        bot->hasTargetPosition = true;
    }
}

}  // namespace battle
