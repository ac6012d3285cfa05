/*
 * Runs a match around one control point. LogicStart hooks the mode to the point's take-over event
 * and step callback and starts a coroutine that activates the point later. The point then drives
 * the mode: each OnPointTick adds to the owning team's score, asks CriticalTime before letting it
 * reach the target, and copies both scores to GameVT. Once m_gameSet is set, OnPointTick and
 * OnTakeOver return at once. OnLogicDestroy undoes the hooks.
 */
#include "modes/single_point_game_mode.h"

#include <algorithm>
#include <string>

#include "core/logic_time.h"
#include "engine/log.h"
#include "engine/type_registry.h"
#include "match/game_manager.h"
#include "modes/control_point.h"
#include "modes/critical_time.h"
#include "modes/mode_events.h"
#include "variables/game_vt.h"

FRAY_REGISTER_TYPE(SinglePointGameMode, "SinglePointGameMode", "Modes/SinglePointGameMode");

// Treats the activation time as a point on the logic clock: with 30, 18 seconds remain at time 12
// and 0 at time 45.
float SinglePointGameMode::remainTimeToActivateControlPoint() const {
    return std::max(0.0f, controlPointActivateTime - LogicTime::logicTime());
}

void SinglePointGameMode::LogicStart() {
    if (ControlPoint* point = controlPoint.get()) {
        point->dispatcher().AddEventHandler<ControlPoint_TakeOver>(
            GameEventHandler::Bind<&SinglePointGameMode::OnTakeOver>(this));
        point->OnTick = [this](float dt) { OnPointTick(dt); };
    }
    m_activation = StartLogicCoroutine(Activation());
    team1Score = 0.0f;
    team2Score = 0.0f;
}

void SinglePointGameMode::OnLogicDestroy() {
    if (ControlPoint* point = controlPoint.get()) {
        point->dispatcher().RemoveEventHandler<ControlPoint_TakeOver>(
            GameEventHandler::Bind<&SinglePointGameMode::OnTakeOver>(this));
        // The step handler captures this mode: it must not outlive it.
        point->OnTick = nullptr;
    }
}

LogicRoutine SinglePointGameMode::Activation() {
    WaitForLogicTime wait(controlPointActivateTime);
    co_yield wait;
    // The point may be gone by now; the homes open either way.
    if (ControlPoint* point = controlPoint.get()) point->SetActivation(true);
    // Without homes open the bots of this mode would never act.
    GameManager::HomeOpen();
}

void SinglePointGameMode::OnPointTick(float dt) {
    // Overtime's events run listeners that may destroy the mode (or the point).
    const engine::Ref<SinglePointGameMode> self(this);
    ControlPoint* point = controlPoint.get();
    if (point == nullptr || m_gameSet) return;
    // Owner and head counts are copied because the point is not touched again once overtime's
    // listeners may have run.
    const LogicUnitTeam owner = point->controlTeam;
    bool won = false;
    if (owner == LogicUnitTeam::Team1 || owner == LogicUnitTeam::Team2) {
        const bool first = owner == LogicUnitTeam::Team1;
        const std::int32_t own = first ? point->team1AliveActorCount : point->team2AliveActorCount;
        const std::int32_t opposing = first ? point->team2AliveActorCount : point->team1AliveActorCount;
        float next = (first ? team1Score : team2Score) +
                     OccupationMultiplier(scoreMultiplier, own) * scorePerSecond * dt;
        // At multiplier 1, 99.9 plus 1.66667 * 0.1 gives about 100.07, so overtime is asked. A
        // refusal puts the score at 99.5, and it must gain 0.5 before the next request. Without a
        // CriticalTime the win is immediate.
        if (next >= TARGET_SCORE) {
            CriticalTime* critical = CriticalTime::instance();
            if (critical == nullptr || critical->OnAboutToWin(dt, opposing > 0)) {
                if (critical != nullptr && self) critical->OnCriticalOver();
                next = TARGET_SCORE;
            } else {
                next = HELD_SCORE;
            }
            if (!self) return;
        }
        (first ? team1Score : team2Score) = next;
        // Exact comparison works because a winning step assigns TARGET_SCORE itself, while a held
        // or unfinished score is below it.
        won = next == TARGET_SCORE;
    }
    GameVT* table = GameVT::instance();
    table->team1Score = team1Score;
    table->team2Score = team2Score;
    if (won) {
        engine::Debug::Log(std::string(owner == LogicUnitTeam::Team1 ? "Team1" : "Team2") + " Wins");
        // Set before SetGameFinish, so a step or take-over that it triggers finds the game already
        // decided.
        m_gameSet = true;
        GameManager::SetGameFinish(owner);
    }
}

void SinglePointGameMode::OnTakeOver() {
    if (m_gameSet) return;
    if (ControlPoint* point = controlPoint.get()) GameVT::instance()->controlTeam = point->controlTeam;
    // Last: the end of overtime runs listeners that may destroy the mode.
    if (CriticalTime* critical = CriticalTime::instance()) critical->OnCriticalOver();
}

void SinglePointGameMode::VisitFields(engine::FieldVisitor& v) {
    SingletonLogicBehaviour<SinglePointGameMode>::VisitFields(v);
    v.Field("controlPointActivateTime", controlPointActivateTime);
    v.Field("scorePerSecond", scorePerSecond);
    v.Field("scoreMultiplier", scoreMultiplier);
    v.Field("controlPoint", controlPoint);
}

void SinglePointGameMode::VisitSimulatedState(engine::FieldVisitor& v) {
    v.Field("team1Score", team1Score);
    v.Field("team2Score", team2Score);
    v.Field("m_gameSet", m_gameSet);
}
