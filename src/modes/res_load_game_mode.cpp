/*
 * Runs the match from one coroutine, PhaseLoop, which opens and closes the points, waits between
 * phases and declares the winner. Point updates, kills and the loop's own trickle fill two
 * buckets; on the load point's ticks, OnControlPointTick pours the attacking team's bucket into
 * its score through ScoreTeam. The loop and the callbacks meet in shared members: the tick sets
 * m_loadPointComplete, which makes OnPreTakeOver permit the capture the loop is waiting for.
 * Buckets are members of the mode, while scores are read from and written to GameVT. LogicStart
 * connects the callbacks and starts the loop, and OnLogicDestroy disconnects them.
 */
#include "modes/res_load_game_mode.h"

#include <algorithm>

#include "core/global_game_event.h"
#include "core/logic_time.h"
#include "engine/log.h"
#include "engine/type_registry.h"
#include "match/game_manager.h"
#include "modes/control_point.h"
#include "modes/critical_time.h"
#include "modes/dp_control_point.h"
#include "modes/mode_events.h"
#include "modes/mode_math.h"
#include "units/actor.h"
#include "variables/game_vt.h"

FRAY_REGISTER_TYPE(ResLoadGameMode, "ResLoadGameMode", "Modes/ResLoadGameMode");

namespace {

// T needs a `time` member. The callers pass the length of the coming wait, such as
// preLoadInterval, not the logic time at which it ends; that one goes to m_phaseDeadline.
template <class T>
void Announce(float time) {
    auto* message = GameEvent::Create<T>();
    message->time = time;
    GlobalGameEvent::SendMessage(message);
}

const char* TeamName(LogicUnitTeam team) {
    return team == LogicUnitTeam::Team1 ? "Team1" : team == LogicUnitTeam::Team2 ? "Team2" : "Neutral";
}

}  // namespace

float ResLoadGameMode::team1Score() {
    return GameVT::instance()->team1Score;
}
void ResLoadGameMode::set_team1Score(float value) {
    GameVT::instance()->team1Score = value;
}
float ResLoadGameMode::team2Score() {
    return GameVT::instance()->team2Score;
}
void ResLoadGameMode::set_team2Score(float value) {
    GameVT::instance()->team2Score = value;
}

// What the team still needs, measured in full buckets: at score 60 with a bucket size of 50.1 this
// is 40 / 50.1, about 0.8. Until a load has completed, and again while the next load is pouring,
// it is the fixed 10.
float ResLoadGameMode::team1RemainScale() const {
    return m_loadPointComplete ? (TARGET_SCORE - team1Score()) / RES_BUCKET_SIZE : 10.0f;
}
float ResLoadGameMode::team2RemainScale() const {
    return m_loadPointComplete ? (TARGET_SCORE - team2Score()) / RES_BUCKET_SIZE : 10.0f;
}
// Counts down to the first opening only, since controlPointActivateTime is compared with the
// absolute logic time; afterwards it stays at 0.
float ResLoadGameMode::remainTimeToActivateControlPoint() const {
    return std::max(0.0f, controlPointActivateTime - LogicTime::logicTime());
}

void ResLoadGameMode::LogicStart() {
    // The per-instance setting replaces the static default here, so the bucket limit read by the
    // other methods is the configured one only after LogicStart.
    RES_BUCKET_SIZE = resBucketSize;
    GameVT::TARGET_SCORE = TARGET_SCORE;
    for (const auto& ref : resPoints)
        if (ControlPoint* point = ref.get())
            point->dispatcher().AddEventHandler<ControlPoint_Update>(
                GameEventHandlerWithArgs::Bind<&ResLoadGameMode::OnResPointUpdate>(this));
    if (DPControlPoint* load = loadPoint.get()) {
        // Both callbacks capture a bare `this`, so OnLogicDestroy has to take them off the load
        // point before the mode goes away.
        load->onPreTakeOver = [this](engine::Component*, LogicUnitTeam team, float interval) {
            return OnPreTakeOver(team, interval);
        };
        // Registered under `this` as the key, which RemoveOnTick uses to find it again.
        load->AddOnTick(this, [this](float dt) { OnControlPointTick(dt); });
    }
    // Started last, so the points are already connected when the loop opens them.
    m_loop = StartLogicCoroutine(PhaseLoop());
}

// Also reached through OnDestroy, so it may run twice. References to points are checked again
// because a point can be gone before the mode.
void ResLoadGameMode::OnLogicDestroy() {
    for (const auto& ref : resPoints)
        if (ControlPoint* point = ref.get())
            point->dispatcher().RemoveEventHandler<ControlPoint_Update>(
                GameEventHandlerWithArgs::Bind<&ResLoadGameMode::OnResPointUpdate>(this));
    if (DPControlPoint* load = loadPoint.get()) {
        load->onPreTakeOver = nullptr;
        load->RemoveOnTick(this);
    }
    // The kill handler is registered only during resource phases; the flag tells whether there is
    // one to remove now.
    if (m_killSubscribed) {
        GlobalGameEvent::RemoveEventHandler<Actor_Dead>(
            GameEventHandlerWithArgs::Bind<&ResLoadGameMode::OnPlayerKill>(this));
        m_killSubscribed = false;
    }
}

// One pass of the outer loop is a resource phase, a wait, a load phase and another wait. The first
// wait and HomeOpen come before the loop and happen once per match. The coroutine ends when the
// mode is destroyed or CheckWinner has set m_gameSet.
LogicRoutine ResLoadGameMode::PhaseLoop() {
    // Every send and outside call below runs listeners that may destroy the mode: the loop ends as
    // soon as this handle reads empty.
    const engine::Ref<ResLoadGameMode> self(this);
    // One wait object serves the three timed waits. Each Set is followed by copying wait.end to
    // m_phaseDeadline before the yield, so that VisitSimulatedState can show a deadline otherwise
    // held in the coroutine's local state.
    WaitForLogicTime wait(0.0f);
    Announce<ResLoadGameMode_WillOpenResPoint>(controlPointActivateTime);
    if (!self) co_return;
    willOpenResPoint = true;
    wait.Set(controlPointActivateTime);
    m_phaseDeadline = wait.end;
    co_yield wait;
    GameManager::HomeOpen();
    if (!self) co_return;
    for (;;) {
        OpenResPoints();
        if (!self) co_return;
        isResPointOpen = true;
        GlobalGameEvent::AddEventHandler<Actor_Dead>(
            GameEventHandlerWithArgs::Bind<&ResLoadGameMode::OnPlayerKill>(this));
        m_killSubscribed = true;
        for (;;) {
            // Recounted from zero on each pass: these are numbers of owned points, not amounts per
            // second.
            team1BucketScoreSpeed = 0;
            team2BucketScoreSpeed = 0;
            for (const auto& ref : resPoints) {
                const ControlPoint* point = ref.get();
                if (point == nullptr) continue;
                if (point->controlTeam == LogicUnitTeam::Team1) ++team1BucketScoreSpeed;
                if (point->controlTeam == LogicUnitTeam::Team2) ++team2BucketScoreSpeed;
            }
            // The exact comparison relies on MoveTowards stopping at RES_BUCKET_SIZE itself
            // instead of passing it.
            const bool full = team1BucketScore == RES_BUCKET_SIZE || team2BucketScore == RES_BUCKET_SIZE;
            // The phase also ends early once both teams hold enough to finish. At scores 70 and 80
            // the buckets must reach 30.1 and 20.1; one team having enough does not suffice.
            const bool bothEnough = team1BucketScore >= TARGET_SCORE - team1Score() + RES_EPSILON &&
                                    team2BucketScore >= TARGET_SCORE - team2Score() + RES_EPSILON;
            if (full || bothEnough) break;
            // Both teams get the trickle whether or not they own points: 0.1 per second by
            // default, so a phase ends even if nobody scores a kill or holds a point.
            const float trickle = LogicTime::logicDeltaTime() * resNatureProductPerSecond;
            team1BucketScore = modemath::MoveTowards(team1BucketScore, RES_BUCKET_SIZE, trickle);
            team2BucketScore = modemath::MoveTowards(team2BucketScore, RES_BUCKET_SIZE, trickle);
            co_yield nullptr;
        }
        CloseResPoints();
        if (!self) co_return;
        willOpenResPoint = false;
        isResPointOpen = false;
        team1BucketScoreSpeed = 0;
        team2BucketScoreSpeed = 0;
        GlobalGameEvent::RemoveEventHandler<Actor_Dead>(
            GameEventHandlerWithArgs::Bind<&ResLoadGameMode::OnPlayerKill>(this));
        m_killSubscribed = false;
        Announce<ResLoadGameMode_WillOpenLoadPoint>(preLoadInterval);
        if (!self) co_return;
        wait.Set(preLoadInterval);
        m_phaseDeadline = wait.end;
        co_yield wait;

        OpenLoadPoint();
        if (!self) co_return;
        // Cleared for the new load, so that OnPreTakeOver refuses a capture until this load has
        // been poured.
        m_loadPointComplete = false;
        // Polls for the capture. OnPreTakeOver holds it back until OnControlPointTick reports the
        // load complete, so the scores are settled when CheckWinner reads them.
        for (;;) {
            const DPControlPoint* load = loadPoint.get();
            if (load != nullptr && load->controlTeam != LogicUnitTeam::Neutral) break;
            co_yield nullptr;
        }
        GlobalGameEvent::SendMessage<ResLoadGameMode_CloseLoadPoint>();
        if (!self) co_return;
        GameVT::instance()->controlTeam = LogicUnitTeam::Neutral;
        CheckWinner();
        if (!self || m_gameSet) co_return;

        // The load point stays active and owned during this wait; OnControlPointTick recognises
        // that state and does nothing. CloseLoadPoint resets it just before the resource points
        // open again.
        Announce<ResLoadGameMode_WillOpenResPoint>(postLoadInterval);
        if (!self) co_return;
        willOpenResPoint = true;
        wait.Set(postLoadInterval);
        m_phaseDeadline = wait.end;
        co_yield wait;
        CloseLoadPoint();
    }
}

// The two home points start each resource phase owned by their team and the others start Neutral,
// whoever held them before. The owner is set before SetActivation, so activation already sees it.
void ResLoadGameMode::OpenResPoints() {
    for (const auto& ref : resPoints) {
        ControlPoint* point = ref.get();
        if (point == nullptr) continue;
        point->controlTeam = point == team1ResPoint.get()   ? LogicUnitTeam::Team1
                             : point == team2ResPoint.get() ? LogicUnitTeam::Team2
                                                            : LogicUnitTeam::Neutral;
        point->SetActivation(true);
    }
    GlobalGameEvent::SendMessage<ResLoadGameMode_OpenResPoint>();
}

// A Neutral owner also means that a late ControlPoint_Update adds nothing, because AddToBucket
// ignores Neutral.
void ResLoadGameMode::CloseResPoints() {
    for (const auto& ref : resPoints) {
        ControlPoint* point = ref.get();
        if (point == nullptr) continue;
        point->controlTeam = LogicUnitTeam::Neutral;
        point->SetActivation(false);
    }
    GlobalGameEvent::SendMessage<ResLoadGameMode_CloseResPoint>();
}

// Fixes the figures for the whole load from the scores and buckets at this moment; the ticks then
// reuse them. From score 30 with a bucket of 20 the target is 50 and the speed over 30 seconds is
// about 0.67 per second.
void ResLoadGameMode::OpenLoadPoint() {
    const float s1 = team1Score();
    const float s2 = team2Score();
    team1ScoreBeforeLoad = s1;
    team2ScoreBeforeLoad = s2;
    team1ScoreLoadTarget = std::min(s1 + team1BucketScore, 100.1f);
    team2ScoreLoadTarget = std::min(s2 + team2BucketScore, 100.1f);
    // A load time of 0 or less pours the whole load in one step.
    const float loadTime = resLoadTime > 0.0f ? resLoadTime : LogicTime::logicDeltaTime();
    // The speed covers no more than the distance to TARGET_SCORE. At score 60 with a bucket of
    // 50.1 it is 40 / 30, about 1.33 per second, so the score needs the full load time to reach
    // 100. If the delta time is 0 as well, the speed is 0 instead of a division by zero.
    team1LoadSpeed = loadTime > 0.0f ? std::min(team1BucketScore, TARGET_SCORE - s1) / loadTime : 0.0f;
    team2LoadSpeed = loadTime > 0.0f ? std::min(team2BucketScore, TARGET_SCORE - s2) / loadTime : 0.0f;
    if (DPControlPoint* load = loadPoint.get()) {
        load->controlTeam = LogicUnitTeam::Neutral;
        load->SetActivation(true);
    }
    GlobalGameEvent::SendMessage<ResLoadGameMode_OpenLoadPoint>();
}

void ResLoadGameMode::CloseLoadPoint() {
    if (DPControlPoint* load = loadPoint.get()) {
        load->controlTeam = LogicUnitTeam::Neutral;
        load->SetActivation(false);
    }
}

// Amounts beyond RES_BUCKET_SIZE are lost, and a team other than Team1 or Team2 gets nothing.
void ResLoadGameMode::AddToBucket(LogicUnitTeam team, float amount) {
    if (team == LogicUnitTeam::Team1)
        team1BucketScore = modemath::MoveTowards(team1BucketScore, RES_BUCKET_SIZE, amount);
    if (team == LogicUnitTeam::Team2)
        team2BucketScore = modemath::MoveTowards(team2BucketScore, RES_BUCKET_SIZE, amount);
}

void ResLoadGameMode::OnResPointUpdate(const GameEventArgs& args) {
    const auto* update = dynamic_cast<const ControlPoint_Update*>(args.message);
    if (update == nullptr || args.dispatcher == nullptr) return;
    // any_cast on a pointer gives null unless the sender was stored as exactly ControlPoint*, so a
    // sender of another type is ignored without an exception.
    const ControlPoint* const* sender = std::any_cast<ControlPoint*>(&args.sender());
    if (sender == nullptr || *sender == nullptr) return;
    // Each owned point sends its own updates, so production adds up: at 3 per second, two points
    // give 6 per second.
    AddToBucket((*sender)->controlTeam, update->deltaTime * resProductionPerSecond);
}

// Credit follows the team of the dead actor, not the killer, so the other team gains however the
// actor died. Actors with a negative PlayerId give nothing.
void ResLoadGameMode::OnPlayerKill(const GameEventArgs& args) {
    const auto* dead = dynamic_cast<const Actor_Dead*>(args.message);
    if (dead == nullptr || dead->actor == nullptr || dead->actor->PlayerId < 0) return;
    const LogicUnitTeam team = dead->actor->team();
    if (team == LogicUnitTeam::Team1) AddToBucket(LogicUnitTeam::Team2, killScore);
    if (team == LogicUnitTeam::Team2) AddToBucket(LogicUnitTeam::Team1, killScore);
}

// While the resource points are open, a score stuck inside the final block slides back to its
// lower edge. With a target of 100 and a block of 8.5, a score of 95 falls by 1 per second and
// stops at 91.5; scores at or below 91.5 are left alone.
void ResLoadGameMode::LogicUpdate() {
    if (!isResPointOpen) return;
    const float floor = TARGET_SCORE - finalBlockSize;
    const float step = fallBackSpeed * LogicTime::logicDeltaTime();
    for (const bool first : {true, false}) {
        const float score = first ? team1Score() : team2Score();
        if (score < TARGET_SCORE && TARGET_SCORE - score < finalBlockSize) {
            const float next = modemath::MoveTowards(score, floor, step);
            first ? set_team1Score(next) : set_team2Score(next);
        }
    }
}

// Refuses the takeover until the load is complete. Granting it also tells CriticalTime that
// overtime is over.
bool ResLoadGameMode::OnPreTakeOver(LogicUnitTeam /*team*/, float /*interval*/) {
    if (!m_loadPointComplete) return false;
    if (CriticalTime* critical = CriticalTime::instance()) critical->OnCriticalOver();
    return true;
}

// Pours at most what the bucket holds and changes `score` and `bucket` together or not at all. A
// step that would reach TARGET_SCORE needs the consent of CriticalTime; when refused, both stay as
// they were, the result is Loading and the next tick tries again.
ResLoadGameMode::LoadStep ResLoadGameMode::ScoreTeam(float& score, float& bucket, float target, float speed,
                                                     LogicUnitTeam team, bool defending, float dt,
                                                     const engine::Ref<ResLoadGameMode>& self) {
    const float amount = std::min(dt * speed, bucket);
    const float rest = std::max(0.0f, bucket - amount);
    float next = score + amount;
    // The step that empties the bucket takes the target from OpenLoadPoint instead of the running
    // sum, so rounding over many small steps does not show. A bucket empty from the start
    // completes at once.
    if (rest == 0.0f) next = target;
    bool apply = true;
    if (next >= TARGET_SCORE) {
        CriticalTime* critical = CriticalTime::instance();
        // Without overtime the win is applied at once.
        apply = critical == nullptr || critical->OnAboutToWin(dt, defending);
        if (!self) return LoadStep::Destroyed;  // an overtime listener destroyed the mode
        // Written after the check on `self` because it is a member. OnControlPointTick compares it
        // with the attacking team during overtime.
        m_teamAboutToWin = team;
    }
    if (apply) {
        score = next;
        bucket = rest;
    }
    return score >= TARGET_SCORE || bucket == 0.0f ? LoadStep::Complete : LoadStep::Loading;
}

void ResLoadGameMode::OnControlPointTick(float dt) {
    const engine::Ref<ResLoadGameMode> self(this);
    DPControlPoint* load = loadPoint.get();
    if (load == nullptr) return;
    // An active point with an owner has already been captured and is waiting for CloseLoadPoint;
    // pouring must not resume.
    if (load->controlTeam != LogicUnitTeam::Neutral && load->active()) return;
    const LogicUnitTeam offense = load->offenseTeam;
    CriticalTime* critical = CriticalTime::instance();
    // In overtime, a tick on which the team about to win is not the attacker counts as conflict.
    if (critical != nullptr && critical->critical() && m_teamAboutToWin != offense) critical->OnConflict(dt);
    // Without a single attacking team nothing is poured, and bucket and score keep their values.
    if (offense != LogicUnitTeam::Team1 && offense != LogicUnitTeam::Team2) {
        GameVT::instance()->controlTeam = LogicUnitTeam::Neutral;
        return;
    }
    const bool first = offense == LogicUnitTeam::Team1;
    float score = first ? team1Score() : team2Score();
    // Worked on copies: the members are written only once the mode is known to be alive.
    float bucket = first ? team1BucketScore : team2BucketScore;
    const bool defending = (first ? load->team2AliveActorCount : load->team1AliveActorCount) > 0;
    const LoadStep step = ScoreTeam(score, bucket, first ? team1ScoreLoadTarget : team2ScoreLoadTarget,
                                    first ? team1LoadSpeed : team2LoadSpeed, offense, defending, dt, self);
    if (step == LoadStep::Destroyed) return;
    (first ? team1BucketScore : team2BucketScore) = bucket;
    first ? set_team1Score(score) : set_team2Score(score);
    GameVT::instance()->controlTeam = offense;
    // The loser's bucket is cut once per load: every later step of the completed load reports
    // completion again until the point is captured, and a cut on each would empty the bucket.
    if (step == LoadStep::Complete && !m_loadPointComplete) {
        // From here on OnPreTakeOver permits the capture. With a resLoseScale of 0.25, a losing
        // bucket of 40 keeps 10 for the next resource phase.
        m_loadPointComplete = true;
        (first ? team2BucketScore : team1BucketScore) *= resLoseScale;
    }
}

// Team1 is tested first and would win if both scores had reached the target. With no winner the
// loop goes on to another resource phase.
void ResLoadGameMode::CheckWinner() {
    LogicUnitTeam winner = LogicUnitTeam::Neutral;
    if (team1Score() >= TARGET_SCORE)
        winner = LogicUnitTeam::Team1;
    else if (team2Score() >= TARGET_SCORE)
        winner = LogicUnitTeam::Team2;
    if (winner == LogicUnitTeam::Neutral) return;
    engine::Debug::Log(std::string(TeamName(winner)) + " Wins");
    // Set before the outside call, so the flag is in place for whatever SetGameFinish triggers and
    // no member is touched after it.
    m_gameSet = true;
    GameManager::SetGameFinish(winner);
}

// These are the configured values and point references; running state goes through
// VisitSimulatedState instead.
void ResLoadGameMode::VisitFields(engine::FieldVisitor& v) {
    SingletonLogicBehaviour<ResLoadGameMode>::VisitFields(v);
    v.Field("controlPointActivateTime", controlPointActivateTime);
    v.Field("preLoadInterval", preLoadInterval);
    v.Field("postLoadInterval", postLoadInterval);
    v.Field("resProductionPerSecond", resProductionPerSecond);
    v.Field("resNatureProductPerSecond", resNatureProductPerSecond);
    v.Field("resLoadTime", resLoadTime);
    v.Field("resBucketSize", resBucketSize);
    v.Field("resLoseScale", resLoseScale);
    v.Field("fallBackSpeed", fallBackSpeed);
    v.Field("killScore", killScore);
    v.Field("finalBlockSize", finalBlockSize);
    v.Field("resPoints", resPoints);
    v.Field("team1ResPoint", team1ResPoint);
    v.Field("team2ResPoint", team2ResPoint);
    v.Field("loadPoint", loadPoint);
}

void ResLoadGameMode::VisitSimulatedState(engine::FieldVisitor& v) {
    // The scores belong to GameVT, so local copies are visited: a visitor that changed them would
    // not change the match.
    float s1 = team1Score();
    float s2 = team2Score();
    v.Field("team1Score", s1);
    v.Field("team2Score", s2);
    v.Field("team1BucketScore", team1BucketScore);
    v.Field("team2BucketScore", team2BucketScore);
    v.Field("team1BucketScoreSpeed", team1BucketScoreSpeed);
    v.Field("team2BucketScoreSpeed", team2BucketScoreSpeed);
    v.Field("team1ScoreBeforeLoad", team1ScoreBeforeLoad);
    v.Field("team2ScoreBeforeLoad", team2ScoreBeforeLoad);
    v.Field("team1ScoreLoadTarget", team1ScoreLoadTarget);
    v.Field("team2ScoreLoadTarget", team2ScoreLoadTarget);
    v.Field("team1LoadSpeed", team1LoadSpeed);
    v.Field("team2LoadSpeed", team2LoadSpeed);
    v.Field("willOpenResPoint", willOpenResPoint);
    v.Field("isResPointOpen", isResPointOpen);
    v.Field("m_loadPointComplete", m_loadPointComplete);
    v.Field("m_gameSet", m_gameSet);
    v.Field("m_teamAboutToWin", m_teamAboutToWin);
    v.Field("m_phaseDeadline", m_phaseDeadline);
}
