// The second game mode: one single-bar point activates after a delay, and its owner scores every
// step of the point, faster with more of its heroes on it, until the target score. The last step to
// the target must survive overtime, during which the score is held at 99.5.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/logic_coroutine.h"
#include "core/singleton_logic_behaviour.h"
#include "engine/ref.h"
#include "variables/logic_unit_team.h"

class ControlPoint;

class SinglePointGameMode : public SingletonLogicBehaviour<SinglePointGameMode> {
public:
    static constexpr float TARGET_SCORE = 100.0f;
    /// Where a score that would reach the target waits while overtime refuses.
    static constexpr float HELD_SCORE = 99.5f;

    float team1Score = 0.0f;
    float team2Score = 0.0f;
    float controlPointActivateTime = 30.0f;
    float scorePerSecond = 1.66667f;
    std::vector<float> scoreMultiplier;
    engine::Ref<ControlPoint> controlPoint;

    float remainTimeToActivateControlPoint() const;
    bool gameSet() const { return m_gameSet; }

    /// One step of the point.
    void OnPointTick(float dt);
    void OnTakeOver();

    void LogicStart() override;
    void OnLogicDestroy() override;
    /// Destroyed by the engine without leaving the tick first: the same unsubscription.
    void OnDestroy() override { OnLogicDestroy(); }
    void VisitFields(engine::FieldVisitor& v) override;
    void VisitSimulatedState(engine::FieldVisitor& v);

private:
    LogicRoutine Activation();

    bool m_gameSet = false;
    std::shared_ptr<LogicCoroutine> m_activation;
};
