// Overtime: a team whose score would reach the target must first outlast a countdown while
// unopposed. Opposed steps restart the countdown and shorten later ones (15 s down to 3 s after
// 120 s of opposition), so overtime cannot last forever.
#pragma once

#include "core/singleton_logic_behaviour.h"
#include "engine/vector2.h"

class CriticalTime : public SingletonLogicBehaviour<CriticalTime> {
public:
    /// Exported to authored data; the rules do not use it.
    float criticalTriggerDelay = 10.0f;
    /// Countdown length at the start of overtime (x) and after the full fade (y).
    engine::Vector2 criticalDurationRange{15.0f, 3.0f};
    /// Opposed time over which the countdown length moves from x to y.
    float criticalFadeDuration = 120.0f;
    /// Remaining fraction of the current countdown (1 at its start, 0 when run out).
    float criticalTimeScale = 0.0f;

    bool critical() const { return m_critical; }
    float criticalDuration() const;
    bool criticalTimeFinished() const { return criticalTimeScale == 0.0f; }
    float criticalStart() const { return m_criticalStart; }
    float criticalFadeTime() const { return m_criticalFadeTime; }

    /// A step in which a team's score would reach the target; true when the win may be applied now.
    /// `defending`: the other side has an occupier present.
    bool OnAboutToWin(float deltaTime, bool defending);
    /// An opposed step: the countdown restarts at the end of this step.
    void OnConflict(float deltaTime);
    /// Ends overtime; the event only when it was running.
    void OnCriticalOver();

    void LogicUpdate() override;
    void VisitFields(engine::FieldVisitor& v) override;
    /// The simulated fields, for the match state hash.
    void VisitSimulatedState(engine::FieldVisitor& v);

private:
    void UpdateScale();

    bool m_critical = false;
    float m_criticalStart = 0.0f;
    float m_criticalFadeTime = 0.0f;
};
