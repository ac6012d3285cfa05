// A component that plays one audio event at its node: started and stopped by its own triggers,
// following the node in 3D, with optional distance overrides and sample preloading.
#pragma once

#include <string>

#include "engine/audio.h"
#include "engine/component.h"

namespace engine {

enum class EmitterGameEvent { None, ObjectStart, ObjectEnable, ObjectDisable, ObjectDestroy };
FRAY_ENUM(EmitterGameEvent, {EmitterGameEvent::None, "None"}, {EmitterGameEvent::ObjectStart, "ObjectStart"},
          {EmitterGameEvent::ObjectEnable, "ObjectEnable"},
          {EmitterGameEvent::ObjectDisable, "ObjectDisable"},
          {EmitterGameEvent::ObjectDestroy, "ObjectDestroy"});

class AudioEventEmitter : public Component {
public:
    /// The event's path ("event:/...").
    std::string Event;
    EmitterGameEvent PlayEvent = EmitterGameEvent::None;
    EmitterGameEvent StopEvent = EmitterGameEvent::None;
    /// Stop lets the event fade out instead of cutting it.
    bool AllowFadeout = true;
    bool OverrideAttenuation = false;
    float OverrideMinDistance = 1.0f;
    float OverrideMaxDistance = 20.0f;
    /// Loads the event's samples when the emitter wakes.
    bool Preload = false;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void VisitFields(FieldVisitor& v) override;

    /// Starts the event (a new instance for a one-shot event, the same one again otherwise).
    void Play();
    void Stop();
    bool IsPlaying() const;
    const AudioEventInstance& instance() const { return m_instance; }

protected:
    /// Runs the triggers; a container that only holds the settings answers false.
    virtual bool triggersEnabled() const { return true; }

private:
    void Trigger(EmitterGameEvent e);

    AudioEventInstance m_instance;
};

}  // namespace engine
