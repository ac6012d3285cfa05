/*
 * Runs a capture point as a step function over one signed progress value. Each Tick refreshes the
 * head counts from the presence sensors, then takes the neutral or the owned step, which either
 * pushes the progress towards the lone team's end through Occupy, freezes it while both teams
 * stand there, or lets CoolDown pull it back to 0. Reaching an end leads to TakeOver, unless a
 * hook vetoes it. Events and hooks can destroy the point, so the steps pass a false result up to
 * Tick, which then stops.
 */
#include "modes/control_point.h"

#include "core/logic_time.h"
#include "engine/node.h"
#include "engine/type_registry.h"
#include "modes/mode_events.h"
#include "modes/mode_math.h"
#include "modes/mode_state.h"
#include "physics/gp_collider.h"

FRAY_REGISTER_TYPE(ControlPoint, "ControlPoint", "Modes/ControlPoint");

// With multipliers {1, 1.5, 2}, two occupiers give 1.5, five give 2, and zero is treated as one
// and gives 1.
float OccupationMultiplier(const std::vector<float>& multipliers, std::int32_t occupiers) {
    if (multipliers.empty()) return 1.0f;
    const auto size = static_cast<std::int32_t>(multipliers.size());
    const std::int32_t n = occupiers < 1 ? 1 : (occupiers > size ? size : occupiers);
    return multipliers[static_cast<std::size_t>(n - 1)];
}

// The std::any holds exactly a ControlPoint*; a std::any_cast to a base class pointer would not
// match it.
ControlPoint::ControlPoint()
    : m_dispatcher(std::make_unique<GameEventDispatcher>(std::any(static_cast<ControlPoint*>(this)))) {}

ControlPoint::~ControlPoint() = default;

std::string ControlPoint::name() const {
    return node().name();
}

// Created on first request and owned by the point, so the returned pointer is valid only as long
// as the point is.
NumericModTable* ControlPoint::modTable() {
    if (!m_modTable) m_modTable = std::make_unique<NumericModTable>(this);
    return m_modTable.get();
}

void ControlPoint::Awake() {
    // Cleared first so that a repeated Awake does not list the colliders twice. LogicStart relies
    // on this list.
    m_colliders.clear();
    for (GPCollider* collider : node().GetComponentsInChildren<GPCollider>(true))
        m_colliders.emplace_back(collider);
}

void ControlPoint::LogicStart() {
    // Queries and bots that meet a sensor find the point as its user data.
    for (const auto& ref : m_colliders)
        if (GPCollider* collider = ref.get()) collider->set_userData(this);
    presence.Listen(m_colliders);
    // The callback captures a bare this, so the handle is kept for OnLogicDestroy to stop the
    // updater before the point goes away.
    m_updater = updateInterval.Start(this, [this](float dt) { return Tick(dt); });
    ModeState::Register(this);
}

void ControlPoint::OnLogicDestroy() {
    presence.StopListening();
    if (m_updater) StopLogicCoroutine(m_updater);
    m_updater.reset();
    ModeState::Unregister(this);
}

// State and progress are set before the event goes out, so listeners already see the new values.
// The owner is kept across both activation and deactivation.
void ControlPoint::SetActivation(bool value) {
    if (value == m_active) return;
    m_active = value;
    occupationProgress = 0.0f;
    if (value)
        m_dispatcher->SendMessage<ControlPoint_Activate>();
    else
        m_dispatcher->SendMessage<ControlPoint_Deactivate>();
}

// Any value other than Team1 yields the Team2 count, so pass only one of the two teams.
std::int32_t ControlPoint::CountOf(LogicUnitTeam team) const {
    return team == LogicUnitTeam::Team1 ? team1AliveActorCount : team2AliveActorCount;
}

bool ControlPoint::Tick(float dt) {
    // Listeners of the point's events and hooks may destroy it: every step below stops as soon as
    // this handle reads empty, and nothing of the point is touched afterwards.
    const engine::Ref<ControlPoint> self(this);
    team1AliveActorCount = presence.Count(LogicUnitTeam::Team1, dt);
    team2AliveActorCount = presence.Count(LogicUnitTeam::Team2, dt);
    const float now = LogicTime::logicTime();
    // Stamped with the end of the step, not its start. Counts and stamps are refreshed even while
    // the point is inactive; only the capture logic below is skipped.
    if (team1AliveActorCount > 0) team1LastStand = now + dt;
    if (team2AliveActorCount > 0) team2LastStand = now + dt;
    if (!m_active) return true;
    bool alive = true;
    if (controlTeam == LogicUnitTeam::Team2)
        alive = OwnedStep(LogicUnitTeam::Team2, LogicUnitTeam::Team1, dt, self);
    else if (controlTeam == LogicUnitTeam::Team1)
        alive = OwnedStep(LogicUnitTeam::Team1, LogicUnitTeam::Team2, dt, self);
    else
        alive = NeutralStep(dt, self);
    if (!alive) return false;
    if (OnTick) {
        // The hook may replace itself; call a copy.
        const std::function<void(float)> hook = OnTick;
        hook(dt);
    }
    return static_cast<bool>(self);
}

// With both teams present the progress neither moves nor cools, and only the conflict time is
// renewed. Any presence clears occupationExitTime, so the cooling delay starts afresh once the
// point is empty.
bool ControlPoint::NeutralStep(float dt, const engine::Ref<ControlPoint>& self) {
    if (team1AliveActorCount > 0) {
        occupationExitTime = 0.0f;
        if (team2AliveActorCount > 0)
            m_conflictionTime = LogicTime::logicTime();
        else if (!Occupy(LogicUnitTeam::Team1, dt, self))
            return false;
    } else if (team2AliveActorCount > 0) {
        occupationExitTime = 0.0f;
        if (!Occupy(LogicUnitTeam::Team2, dt, self)) return false;
    } else {
        CoolDown(dt);
    }
    // The sign of the progress tells who is capturing; right after a takeover it is 0, which gives
    // Neutral.
    offenseTeam = occupationProgress > 0.0f   ? LogicUnitTeam::Team1
                  : occupationProgress < 0.0f ? LogicUnitTeam::Team2
                                              : LogicUnitTeam::Neutral;
    return true;
}

// Progress restarts at 0 after a takeover, so here it measures only the enemy's advance. The owner
// standing alone does not push it; it merely lets the enemy's progress cool down.
// ControlPoint_Update is sent on each owned step the point survives, after any takeover event of
// the same step.
bool ControlPoint::OwnedStep(LogicUnitTeam owner, LogicUnitTeam enemy, float dt,
                             const engine::Ref<ControlPoint>& self) {
    offenseTeam = enemy;
    if (CountOf(enemy) > 0) {
        occupationExitTime = 0.0f;
        if (CountOf(owner) > 0)
            m_conflictionTime = LogicTime::logicTime();
        else if (!Occupy(enemy, dt, self))
            return false;
    } else {
        CoolDown(dt);
    }
    if (occupationProgress == 0.0f) offenseTeam = LogicUnitTeam::Neutral;
    auto* update = GameEvent::Create<ControlPoint_Update>();
    update->deltaTime = dt;
    m_dispatcher->SendMessage(update);
    return static_cast<bool>(self);
}

bool ControlPoint::Occupy(LogicUnitTeam team, float dt, const engine::Ref<ControlPoint>& self) {
    // A lone team has to wait out the last conflict: with a delay of 1, a conflict at 12.0 still
    // blocks the step at 12.5 but not the one at 13.0.
    if (LogicTime::logicTime() - m_conflictionTime < conflictionDelay) return true;
    const float multiplier = OccupationMultiplier(multiOccupationMultiplier, CountOf(team));
    const float target = team == LogicUnitTeam::Team1 ? 1.0f : -1.0f;
    // A duration of 0 or less captures in one step.
    const float speed = occupationDuration > 0.0f ? multiplier * (1.0f / occupationDuration) * dt : 2.0f;
    const float next = modemath::MoveTowards(occupationProgress, target, speed);
    if (next != target) {
        occupationProgress = next;
        return true;
    }
    if (onPreTakeOver) {
        // Copied because the hook may replace itself or destroy the point while it runs. On a veto
        // the progress stays at its last value short of the target, so the hook is asked again on
        // the next step that would complete the capture.
        const PreTakeOverHook veto = onPreTakeOver;
        const bool allowed = veto(this, team, dt);
        if (!self) return false;
        if (!allowed) return true;
    }
    occupationProgress = target;
    TakeOver(team);
    return static_cast<bool>(self);
}

void ControlPoint::TakeOver(LogicUnitTeam team) {
    if (team == controlTeam) return;
    // With occupyToNeutral an owned point first falls to Neutral, and since the progress restarts
    // at 0 the attacker must fill the bar a second time to own it.
    controlTeam = occupyToNeutral && controlTeam != LogicUnitTeam::Neutral ? LogicUnitTeam::Neutral : team;
    occupationProgress = 0.0f;
    m_dispatcher->SendMessage<ControlPoint_TakeOver>();  // last: a listener may destroy the point
}

void ControlPoint::CoolDown(float dt) {
    const float now = LogicTime::logicTime();
    // Zero means that no exit has been noted. The first empty step only records the time; decay
    // begins once more than coolingDelayTime has passed since then.
    if (occupationExitTime == 0.0f) {
        occupationExitTime = now;
        return;
    }
    if (now - occupationExitTime > coolingDelayTime) {
        // With a coolingDuration of 3, a step of 0.5 takes away a sixth of a full bar.
        const float speed = coolingDuration > 0.0f ? dt / coolingDuration : 2.0f;
        occupationProgress = modemath::MoveTowards(occupationProgress, 0.0f, speed);
    }
}

void ControlPoint::VisitFields(engine::FieldVisitor& v) {
    LogicBehaviour::VisitFields(v);
    v.Field("updateInterval", updateInterval);
    v.Field("controlPointName", controlPointName);
    v.Field("conflictionDelay", conflictionDelay);
    v.Field("occupationDuration", occupationDuration);
    v.Field("multiOccupationMultiplier", multiOccupationMultiplier);
    v.Field("occupyToNeutral", occupyToNeutral);
    v.Field("coolingDelayTime", coolingDelayTime);
    v.Field("coolingDuration", coolingDuration);
    v.Field("AIPositions", AIPositions);
}

// Covers what one Tick leaves for the next, including the conflict and exit times its delays are
// measured from. The hooks are not visited.
void ControlPoint::VisitSimulatedState(engine::FieldVisitor& v) {
    v.Field("active", m_active);
    v.Field("controlTeam", controlTeam);
    v.Field("offenseTeam", offenseTeam);
    v.Field("occupationProgress", occupationProgress);
    v.Field("team1LastStand", team1LastStand);
    v.Field("team2LastStand", team2LastStand);
    v.Field("occupationExitTime", occupationExitTime);
    v.Field("team1AliveActorCount", team1AliveActorCount);
    v.Field("team2AliveActorCount", team2AliveActorCount);
    v.Field("m_conflictionTime", m_conflictionTime);
    presence.VisitSimulatedState(v);
}
