/*
 * Keeps an overtime countdown that holds back a win until it runs out. OnAboutToWin starts it and
 * approves the win once the scale is 0; defending or conflict restarts it and adds to the fade
 * time, which moves its length along the authored range. The scale is also published through
 * GameVT.
 */
#include "modes/critical_time.h"

#include "core/global_game_event.h"
#include "core/logic_time.h"
#include "engine/type_registry.h"
#include "modes/mode_events.h"
#include "modes/mode_math.h"
#include "variables/game_vt.h"

FRAY_REGISTER_TYPE(CriticalTime, "CriticalTime", "Modes/CriticalTime");

// With a range of (5, 1), a fade progress of one half gives a countdown of 3.
float CriticalTime::criticalDuration() const {
    const float t = modemath::Progress(m_criticalFadeTime, criticalFadeDuration);
    return modemath::Lerp(criticalDurationRange.x, criticalDurationRange.y, t);
}

void CriticalTime::UpdateScale() {
    const float duration = criticalDuration();
    if (duration > 0.0f) {
        // The remaining share: a start of 100 and a duration of 4 give 0.75 at time 101 and 0 from
        // 104 on. The upper clamp matters because the start is set one step ahead of the current
        // time.
        const float left = (m_criticalStart + duration - LogicTime::logicTime()) / duration;
        criticalTimeScale = left < 0.0f ? 0.0f : (left > 1.0f ? 1.0f : left);
    } else {
        criticalTimeScale = 0.0f;
    }
    GameVT::instance()->criticalTimeScale = criticalTimeScale;
}

bool CriticalTime::OnAboutToWin(float deltaTime, bool defending) {
    if (!m_critical) {
        // Raised before the event, so a listener that calls back in does not start overtime again.
        m_critical = true;
        m_criticalFadeTime = 0.0f;
        m_criticalStart = LogicTime::logicTime() + deltaTime;
        // A listener may destroy overtime: then the win is not approved by it.
        const engine::Ref<CriticalTime> self(this);
        GlobalGameEvent::SendMessage<GameMode_CriticalStart>();
        if (!self) return false;
    }
    if (defending) {
        m_criticalStart = LogicTime::logicTime() + deltaTime;
        m_criticalFadeTime += deltaTime;
    }
    UpdateScale();
    return criticalTimeScale == 0.0f;
}

// Leaves m_critical alone; if overtime is not running, the next OnAboutToWin resets the start and
// fade time set here.
void CriticalTime::OnConflict(float deltaTime) {
    m_criticalStart = LogicTime::logicTime() + deltaTime;
    m_criticalFadeTime += deltaTime;
    UpdateScale();
}

void CriticalTime::OnCriticalOver() {
    const bool wasRunning = m_critical;
    // Lowered before the event, and the end is announced only if overtime was running.
    m_critical = false;
    if (wasRunning) GlobalGameEvent::SendMessage<GameMode_CriticalEnd>();  // last: nothing of this after it
}

void CriticalTime::LogicUpdate() {
    UpdateScale();
}

void CriticalTime::VisitFields(engine::FieldVisitor& v) {
    SingletonLogicBehaviour<CriticalTime>::VisitFields(v);
    v.Field("criticalTriggerDelay", criticalTriggerDelay);
    v.Field("criticalDurationRange", criticalDurationRange);
    v.Field("criticalFadeDuration", criticalFadeDuration);
}

void CriticalTime::VisitSimulatedState(engine::FieldVisitor& v) {
    v.Field("criticalTimeScale", criticalTimeScale);
    v.Field("m_critical", m_critical);
    v.Field("m_criticalStart", m_criticalStart);
    v.Field("m_criticalFadeTime", m_criticalFadeTime);
}
