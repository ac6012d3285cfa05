// Capture points that teams contest by standing in them. ControlPoint is the single-bar point: one
// signed progress from -1 (Team2) to +1 (Team1), an owner, decay back to neutral when uncontested.
// Presence is evaluated on a fixed grid of logic time by an interval updater, so every client
// computes the same captures inside the lockstep tick.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game_event_dispatcher.h"
#include "core/interval_updater.h"
#include "core/logic_behaviour.h"
#include "modes/point_presence.h"
#include "variables/logic_unit_team.h"
#include "variables/numeric_mod_table.h"
#include "variables/variable_table.h"

class ControlPoint;
class GPCollider;

/// A mode's veto on a capture: false blocks it (point, capturing team, step interval).
using PreTakeOverHook = std::function<bool(engine::Component* point, LogicUnitTeam team, float interval)>;

/// The speed multiplier for n occupiers: element clamp(n, 1, size) - 1, 1 for an empty table.
float OccupationMultiplier(const std::vector<float>& multipliers, std::int32_t occupiers);

class ControlPoint : public LogicBehaviour, public IVariableTable, public IGameEventDispatcher {
public:
    ControlPoint();
    ~ControlPoint() override;

    // Authored.
    IntervalUpdater updateInterval;
    std::string controlPointName;
    float conflictionDelay = 1.0f;
    float occupationDuration = 10.0f;
    std::vector<float> multiOccupationMultiplier;
    bool occupyToNeutral = false;
    float coolingDelayTime = 3.0f;
    float coolingDuration = 3.0f;
    std::vector<engine::Ref<engine::Node>> AIPositions;

    // State.
    LogicUnitTeam controlTeam = LogicUnitTeam::Neutral;
    LogicUnitTeam offenseTeam = LogicUnitTeam::Neutral;
    float occupationProgress = 0.0f;
    PointPresence presence;
    float team1LastStand = 0.0f;
    float team2LastStand = 0.0f;
    float occupationExitTime = 0.0f;
    std::int32_t team1AliveActorCount = 0;
    std::int32_t team2AliveActorCount = 0;

    /// After each step of an active point, with the interval in seconds.
    std::function<void(float)> OnTick;
    PreTakeOverHook onPreTakeOver;

    bool active() const { return m_active; }
    void set_active(bool value) { SetActivation(value); }
    /// Stores the state, resets the progress and sends Activate or Deactivate; nothing when unchanged.
    void SetActivation(bool value);
    LogicUnitTeam team() const { return controlTeam; }
    float conflictionTime() const { return m_conflictionTime; }

    /// One step of the interval updater; always asks to go on.
    bool Tick(float dt);

    std::string name() const override;
    NumericModTable* modTable() override;
    GameEventDispatcher& dispatcher() override { return *m_dispatcher; }

    void Awake() override;
    void LogicStart() override;
    void OnLogicDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;
    void VisitSimulatedState(engine::FieldVisitor& v);

private:
    // Each answers false when the point was destroyed meanwhile (by a listener or hook).
    bool NeutralStep(float dt, const engine::Ref<ControlPoint>& self);
    bool OwnedStep(LogicUnitTeam owner, LogicUnitTeam enemy, float dt, const engine::Ref<ControlPoint>& self);
    bool Occupy(LogicUnitTeam team, float dt, const engine::Ref<ControlPoint>& self);
    void TakeOver(LogicUnitTeam team);
    void CoolDown(float dt);
    std::int32_t CountOf(LogicUnitTeam team) const;

    bool m_active = false;
    float m_conflictionTime = 0.0f;
    std::vector<engine::Ref<GPCollider>> m_colliders;
    std::unique_ptr<GameEventDispatcher> m_dispatcher;
    std::unique_ptr<NumericModTable> m_modTable;
    std::shared_ptr<LogicCoroutine> m_updater;
};
