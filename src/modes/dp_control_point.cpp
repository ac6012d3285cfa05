/*
 * Steps a capture point that two teams fill in separate bars. At each interval Tick counts the
 * occupants; while the point is active and neutral, NeutralStep chooses between contest, one
 * attacker or nobody, Occupy fills the attacker's bar and TakeOver hands the point over. Handlers
 * from AddOnTick run last, on owned points too. Hooks, handlers and event listeners may destroy
 * the point at those moments, so a false result is passed up and members may not be touched after
 * it.
 */
#include "modes/dp_control_point.h"

#include <algorithm>

#include "core/logic_time.h"
#include "engine/node.h"
#include "engine/type_registry.h"
#include "modes/mode_events.h"
#include "modes/mode_math.h"
#include "modes/mode_state.h"
#include "physics/gp_collider.h"

FRAY_REGISTER_TYPE(DPControlPoint, "DPControlPoint", "Modes/DPControlPoint");

// The std::any holds exactly a DPControlPoint*, so an any_cast to a base class pointer does not
// match it.
DPControlPoint::DPControlPoint()
    : m_dispatcher(std::make_unique<GameEventDispatcher>(std::any(static_cast<DPControlPoint*>(this)))) {}

DPControlPoint::~DPControlPoint() = default;

std::string DPControlPoint::name() const {
    return node().name();
}

// Created at the first request; later calls return the same table, which the point owns.
NumericModTable* DPControlPoint::modTable() {
    if (!m_modTable) m_modTable = std::make_unique<NumericModTable>(this);
    return m_modTable.get();
}

// The owner is only a key compared by address. Each owner has at most one handler, and adding
// again moves it to the end of the call order.
void DPControlPoint::AddOnTick(const void* owner, std::function<void(float)> handler) {
    RemoveOnTick(owner);
    m_onTick.emplace_back(owner, std::move(handler));
}

void DPControlPoint::RemoveOnTick(const void* owner) {
    std::erase_if(m_onTick, [owner](const auto& entry) { return entry.first == owner; });
}

void DPControlPoint::Awake() {
    m_colliders.clear();
    for (GPCollider* collider : node().GetComponentsInChildren<GPCollider>(true))
        m_colliders.emplace_back(collider);
}

// Needs the collider list that Awake gathered.
void DPControlPoint::LogicStart() {
    for (const auto& ref : m_colliders)
        if (GPCollider* collider = ref.get()) collider->set_userData(this);
    presence.Listen(m_colliders);
    m_updater = updateInterval.Start(this, [this](float dt) { return Tick(dt); });
    ModeState::Register(this);
}

void DPControlPoint::OnLogicDestroy() {
    presence.StopListening();
    // The updater's callback captures a plain this, so it must be stopped before the point is
    // gone.
    if (m_updater) StopLogicCoroutine(m_updater);
    m_updater.reset();
    ModeState::Unregister(this);
}

// Both bars are emptied on either change, but controlTeam stays: an owned point that is switched
// on again is still owned, and its bars do not run.
void DPControlPoint::SetActivation(bool value) {
    if (value == m_active) return;
    m_active = value;
    team1OccupationProgress = 0.0f;
    team2OccupationProgress = 0.0f;
    if (value)
        m_dispatcher->SendMessage<DPControlPoint_Activate>();
    else
        m_dispatcher->SendMessage<DPControlPoint_Deactivate>();
}

bool DPControlPoint::Tick(float dt) {
    // Listeners and hooks may destroy the point: stop as soon as this handle reads empty.
    const engine::Ref<DPControlPoint> self(this);
    // Counts and exit times are kept up while inactive too, so a fresh activation already knows
    // who was here last.
    team1AliveActorCount = presence.Count(LogicUnitTeam::Team1, dt);
    team2AliveActorCount = presence.Count(LogicUnitTeam::Team2, dt);
    const float now = LogicTime::logicTime();
    if (team1AliveActorCount > 0) team1OccupationExitTime = now + dt;
    if (team2AliveActorCount > 0) team2OccupationExitTime = now + dt;
    if (!m_active) return true;
    if (controlTeam == LogicUnitTeam::Neutral && !NeutralStep(dt, self)) return false;
    // A handler may remove handlers (a mode leaving): walk a copy.
    const auto handlers = m_onTick;
    // Because of the copy, a handler removed during this walk is still called once more in this
    // step.
    for (const auto& entry : handlers) {
        if (!self) return false;
        entry.second(dt);
    }
    return static_cast<bool>(self);
}

bool DPControlPoint::NeutralStep(float dt, const engine::Ref<DPControlPoint>& self) {
    const LogicUnitTeam previous = offenseTeam;
    if (team1AliveActorCount > 0 && team2AliveActorCount > 0) {
        // Stamped with the end of this step, like the exit times, so the delay in Occupy counts
        // from when the contest stopped.
        m_conflictionTime = LogicTime::logicTime() + dt;
        offenseTeam = LogicUnitTeam::Neutral;
        if (OnConflict) {
            const std::function<void(float)> hook = OnConflict;
            hook(dt);
            if (!self) return false;
        }
    } else if (team1AliveActorCount > 0) {
        if (!Occupy(LogicUnitTeam::Team1, team1OccupationProgress, team2OccupationExitTime,
                    team1AliveActorCount, dt, self))
            return false;
    } else if (team2AliveActorCount > 0) {
        if (!Occupy(LogicUnitTeam::Team2, team2OccupationProgress, team1OccupationExitTime,
                    team2AliveActorCount, dt, self))
            return false;
    } else {
        // The bars keep their values: a team that left at 0.4 later goes on from there.
        offenseTeam = LogicUnitTeam::Neutral;
    }
    // Compared after the whole step, so a bar filled in its first step sends the takeover event
    // before this one.
    if (offenseTeam != previous) m_dispatcher->SendMessage<DPControlPoint_Switch>();
    return static_cast<bool>(self);
}

bool DPControlPoint::Occupy(LogicUnitTeam team, float& bar, float enemyExitTime, std::int32_t count, float dt,
                            const engine::Ref<DPControlPoint>& self) {
    const float now = LogicTime::logicTime();
    // With a delay of 1 s and steps of 0.1 s, an enemy last seen at 10.0 is stamped 10.1 and holds
    // this team up until about 11.1. Until then offenseTeam keeps its former value.
    if (now - enemyExitTime < conflictionDelay) return true;
    offenseTeam = team;
    if (now - m_conflictionTime < conflictionDelay) return true;
    const float multiplier = OccupationMultiplier(multiOccupationMultiplier, count);
    // With a multiplier of 1, a duration of 10 s and steps of 0.1 s the bar gains 0.01 a step.
    // Without a duration, 2 exceeds the whole bar and fills it at once.
    const float speed = occupationDuration > 0.0f ? multiplier * dt / occupationDuration : 2.0f;
    const float next = modemath::MoveTowards(bar, 1.0f, speed);
    // The exact comparison works because MoveTowards returns the target itself once it is in
    // reach.
    if (next != 1.0f) {
        bar = next;
        return true;
    }
    if (onPreTakeOver) {
        // Called through a copy, since the hook may replace the member or destroy the point. A
        // refusal leaves the bar just short of full, so the hook is asked again at the next step
        // that gets this far.
        const PreTakeOverHook veto = onPreTakeOver;
        const bool allowed = veto(this, team, dt);
        if (!self) return false;
        if (!allowed) return true;
    }
    // The bar is a reference into the point and may be written only after the check above.
    bar = 1.0f;
    TakeOver(team);
    return static_cast<bool>(self);
}

void DPControlPoint::TakeOver(LogicUnitTeam team) {
    if (team == controlTeam) return;
    team1OccupationProgress = 0.0f;
    team2OccupationProgress = 0.0f;
    controlTeam = team;
    offenseTeam = team;
    m_dispatcher->SendMessage<DPControlPoint_TakeOver>();  // last: a listener may destroy the point
}

void DPControlPoint::VisitFields(engine::FieldVisitor& v) {
    LogicBehaviour::VisitFields(v);
    v.Field("updateInterval", updateInterval);
    v.Field("controlPointName", controlPointName);
    v.Field("conflictionDelay", conflictionDelay);
    v.Field("occupationDuration", occupationDuration);
    v.Field("multiOccupationMultiplier", multiOccupationMultiplier);
    v.Field("AIPositions", AIPositions);
}

void DPControlPoint::VisitSimulatedState(engine::FieldVisitor& v) {
    v.Field("active", m_active);
    v.Field("controlTeam", controlTeam);
    v.Field("offenseTeam", offenseTeam);
    v.Field("team1OccupationProgress", team1OccupationProgress);
    v.Field("team1OccupationExitTime", team1OccupationExitTime);
    v.Field("team2OccupationProgress", team2OccupationProgress);
    v.Field("team2OccupationExitTime", team2OccupationExitTime);
    v.Field("team1AliveActorCount", team1AliveActorCount);
    v.Field("team2AliveActorCount", team2AliveActorCount);
    v.Field("m_conflictionTime", m_conflictionTime);
    presence.VisitSimulatedState(v);
}
