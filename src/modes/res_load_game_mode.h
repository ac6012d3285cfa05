// The main game mode: resource phases, in which teams fill buckets from the resource points they own,
// from kills and from a slow trickle, alternate with load phases, in which a team alone on the
// two-bar load point pours its bucket into its score. The last step to the target score must survive
// overtime.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/game_event_dispatcher.h"
#include "core/logic_coroutine.h"
#include "core/singleton_logic_behaviour.h"
#include "engine/ref.h"
#include "variables/logic_unit_team.h"

class ControlPoint;
class DPControlPoint;

class ResLoadGameMode : public SingletonLogicBehaviour<ResLoadGameMode> {
public:
    static constexpr float TARGET_SCORE = 100.0f;
    static constexpr float RES_EPSILON = 0.1f;
    inline static float RES_BUCKET_SIZE = 50.1f;

    float controlPointActivateTime = 15.0f;
    float preLoadInterval = 15.0f;
    float postLoadInterval = 15.0f;
    float resProductionPerSecond = 3.0f;
    float resNatureProductPerSecond = 0.1f;
    float resLoadTime = 30.0f;
    float resBucketSize = 50.1f;
    float resLoseScale = 0.25f;
    float fallBackSpeed = 1.0f;
    float killScore = 50.0f;
    float finalBlockSize = 8.5f;
    std::vector<engine::Ref<ControlPoint>> resPoints;
    engine::Ref<ControlPoint> team1ResPoint;
    engine::Ref<ControlPoint> team2ResPoint;
    engine::Ref<DPControlPoint> loadPoint;

    float team1BucketScore = 0.0f;
    float team2BucketScore = 0.0f;
    std::int32_t team1BucketScoreSpeed = 0;
    std::int32_t team2BucketScoreSpeed = 0;
    float team1ScoreBeforeLoad = 0.0f;
    float team2ScoreBeforeLoad = 0.0f;
    float team1ScoreLoadTarget = 0.0f;
    float team2ScoreLoadTarget = 0.0f;
    float team1LoadSpeed = 0.0f;
    float team2LoadSpeed = 0.0f;
    bool willOpenResPoint = false;
    bool isResPointOpen = false;

    /// The scores live in the global variable table.
    static float team1Score();
    static void set_team1Score(float value);
    static float team2Score();
    static void set_team2Score(float value);
    float team1RemainScale() const;
    float team2RemainScale() const;
    float remainTimeToActivateControlPoint() const;
    bool loadPointComplete() const { return m_loadPointComplete; }
    bool gameSet() const { return m_gameSet; }

    /// Resource production of an owned resource point's step.
    void OnResPointUpdate(const GameEventArgs& args);
    /// A hero died during a resource phase: the other team's bucket gains killScore.
    void OnPlayerKill(const GameEventArgs& args);
    bool OnPreTakeOver(LogicUnitTeam team, float interval);
    /// One step of the active load point.
    void OnControlPointTick(float dt);

    void LogicStart() override;
    void LogicUpdate() override;
    void OnLogicDestroy() override;
    /// Destroyed by the engine without leaving the tick first: the same unsubscription.
    void OnDestroy() override { OnLogicDestroy(); }
    void VisitFields(engine::FieldVisitor& v) override;
    void VisitSimulatedState(engine::FieldVisitor& v);

private:
    LogicRoutine PhaseLoop();
    void OpenResPoints();
    void CloseResPoints();
    void OpenLoadPoint();
    void CloseLoadPoint();
    enum class LoadStep { Loading, Complete, Destroyed };
    /// Pours one step of a team's load into `score` and `bucket` (copies of the team's figures).
    LoadStep ScoreTeam(float& score, float& bucket, float target, float speed, LogicUnitTeam team,
                       bool defending, float dt, const engine::Ref<ResLoadGameMode>& self);
    void CheckWinner();
    void AddToBucket(LogicUnitTeam team, float amount);

    bool m_loadPointComplete = false;
    bool m_gameSet = false;
    bool m_killSubscribed = false;
    LogicUnitTeam m_teamAboutToWin = LogicUnitTeam::Neutral;
    /// Logic time at which the phase loop's current wait ends (part of the state hash).
    float m_phaseDeadline = 0.0f;
    std::shared_ptr<LogicCoroutine> m_loop;
};
