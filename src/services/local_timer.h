// A component with a private clock running at its own speed on top of the engine's time scale, with
// waits measured on that clock, so what it times can be slowed down or sped up apart from the rest.
#pragma once

#include "core/event.h"
#include "core/indexed_list.h"
#include "engine/component.h"
#include "engine/coroutine.h"

class LocalTimer : public engine::Component {
public:
    static constexpr float MIN_TIME_SCALE = 0.00001f;

    /// Every enabled timer, in the order of enabling.
    static IndexedList<LocalTimer*>& indexedList();

    float localTimeScale() const { return m_localTimeScale; }
    /// Stores max(MIN_TIME_SCALE, value) and raises onTimeScaleChanged, also when nothing changed.
    void set_localTimeScale(float value) { SetTimeScale(value); }
    /// Engine time scale x local scale.
    float timeScale() const;
    float time() const { return m_localTime; }
    float fixedTime() const { return m_fixedLocalTime; }
    /// Unscaled frame delta x engine time scale x local scale.
    float deltaTime() const;
    /// What one fixed step adds to the local fixed clock: fixed step length x local scale (the engine
    /// already runs its fixed steps on scaled time).
    float fixedDeltaTime() const;

    /// Raised with (oldValue, newValue) on every scale assignment.
    Event<float, float> onTimeScaleChanged;

    /// Waits `t` seconds of the local frame clock.
    engine::CoroutineHandle WaitForSeconds(float t);
    /// Waits `t` seconds of the local fixed-step clock.
    engine::CoroutineHandle WaitForFixedSeconds(float t);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void SetTimeScale(float value);
    void ResetClocks();
    engine::Coroutine CoWaitForSeconds(float t);
    engine::Coroutine CoWaitForFixedSeconds(float t);

    float m_localTimeScale = 1.0f;
    float m_localTime = 0.0f;
    float m_fixedLocalTime = 0.0f;
};
