// The two-bar capture point: one bar per team from 0 to 1, no decay; it only changes while neutral.
// The load point of the resource-and-load mode is of this kind.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game_event_dispatcher.h"
#include "core/interval_updater.h"
#include "core/logic_behaviour.h"
#include "modes/control_point.h"
#include "modes/point_presence.h"
#include "variables/logic_unit_team.h"
#include "variables/numeric_mod_table.h"
#include "variables/variable_table.h"

class DPControlPoint : public LogicBehaviour, public IVariableTable, public IGameEventDispatcher {
public:
    DPControlPoint();
    ~DPControlPoint() override;

    // Authored.
    IntervalUpdater updateInterval;
    std::string controlPointName;
    float conflictionDelay = 1.0f;
    float occupationDuration = 10.0f;
    std::vector<float> multiOccupationMultiplier;
    std::vector<engine::Ref<engine::Node>> AIPositions;

    // State.
    LogicUnitTeam controlTeam = LogicUnitTeam::Neutral;
    LogicUnitTeam offenseTeam = LogicUnitTeam::Neutral;
    float team1OccupationProgress = 0.0f;
    /// Logic time plus one interval at the last step in which Team1 was present.
    float team1OccupationExitTime = 0.0f;
    float team2OccupationProgress = 0.0f;
    float team2OccupationExitTime = 0.0f;
    PointPresence presence;
    std::int32_t team1AliveActorCount = 0;
    std::int32_t team2AliveActorCount = 0;

    /// On each contested neutral step.
    std::function<void(float)> OnConflict;
    /// After each step of an active point, owned ones too. Several handlers may be combined: they
    /// are called in the order added.
    void AddOnTick(const void* owner, std::function<void(float)> handler);
    void RemoveOnTick(const void* owner);
    PreTakeOverHook onPreTakeOver;

    bool active() const { return m_active; }
    void set_active(bool value) { SetActivation(value); }
    void SetActivation(bool value);
    LogicUnitTeam team() const { return controlTeam; }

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
    bool NeutralStep(float dt, const engine::Ref<DPControlPoint>& self);
    bool Occupy(LogicUnitTeam team, float& bar, float enemyExitTime, std::int32_t count, float dt,
                const engine::Ref<DPControlPoint>& self);
    void TakeOver(LogicUnitTeam team);

    bool m_active = false;
    float m_conflictionTime = 0.0f;
    std::vector<std::pair<const void*, std::function<void(float)>>> m_onTick;
    std::vector<engine::Ref<GPCollider>> m_colliders;
    std::unique_ptr<GameEventDispatcher> m_dispatcher;
    std::unique_ptr<NumericModTable> m_modTable;
    std::shared_ptr<LogicCoroutine> m_updater;
};
