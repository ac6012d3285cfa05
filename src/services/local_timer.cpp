#include "services/local_timer.h"

#include <algorithm>

#include "engine/time.h"

IndexedList<LocalTimer*>& LocalTimer::indexedList() {
    static IndexedList<LocalTimer*> list;
    return list;
}

float LocalTimer::timeScale() const {
    return engine::Time::timeScale() * m_localTimeScale;
}

float LocalTimer::deltaTime() const {
    return engine::Time::unscaledDeltaTime() * engine::Time::timeScale() * m_localTimeScale;
}

// Both local clocks run at engine time scale x local scale of real time. A frame adds its real length
// times both scales. A fixed step already stands for fixedDeltaTime of scaled time (the engine runs
// fewer of them when slowed), so it adds its length times the local scale only; applying the engine
// scale again would slow the fixed clock twice and part it from the frame clock.
float LocalTimer::fixedDeltaTime() const {
    return engine::Time::fixedDeltaTime() * m_localTimeScale;
}

void LocalTimer::SetTimeScale(float value) {
    const float newValue = std::max(MIN_TIME_SCALE, value);
    const float oldValue = m_localTimeScale;
    m_localTimeScale = newValue;
    onTimeScaleChanged.Raise(oldValue, newValue);
}

void LocalTimer::ResetClocks() {
    m_localTimeScale = 1.0f;
    m_localTime = 0.0f;
    m_fixedLocalTime = 0.0f;
}

void LocalTimer::OnEnable() {
    ResetClocks();
    indexedList().Add(this);
}

void LocalTimer::OnDisable() {
    ResetClocks();
    indexedList().Remove(this);
}

void LocalTimer::Update() {
    m_localTime += engine::Time::timeScale() * m_localTimeScale * engine::Time::unscaledDeltaTime();
}

void LocalTimer::FixedUpdate() {
    m_fixedLocalTime += fixedDeltaTime();
}

engine::CoroutineHandle LocalTimer::WaitForSeconds(float t) {
    return StartCoroutine(CoWaitForSeconds(t));
}

engine::CoroutineHandle LocalTimer::WaitForFixedSeconds(float t) {
    return StartCoroutine(CoWaitForFixedSeconds(t));
}

engine::Coroutine LocalTimer::CoWaitForSeconds(float t) {
    const float start = m_localTime;
    while (t > m_localTime - start) co_await engine::NextFrame{};
}

engine::Coroutine LocalTimer::CoWaitForFixedSeconds(float t) {
    const float start = m_fixedLocalTime;
    while (t > m_fixedLocalTime - start) co_await engine::WaitForFixedUpdate{};
}
