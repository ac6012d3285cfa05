/*
 * Plays one audio event on behalf of a node. The lifecycle callbacks all go through Trigger, which
 * compares the callback's value with PlayEvent and StopEvent and calls Play or Stop. Play looks
 * the event up by path and starts an instance held in m_instance; OnDestroy stops and releases
 * that instance.
 */
#include "engine/audio_event_emitter.h"

#include "engine/field_visitor.h"
#include "engine/node.h"
#include "engine/type_registry.h"

namespace engine {

void AudioEventEmitter::VisitFields(FieldVisitor& v) {
    v.Field("Event", Event);
    v.Field("PlayEvent", PlayEvent);
    v.Field("StopEvent", StopEvent);
    v.Field("AllowFadeout", AllowFadeout);
    v.Field("OverrideAttenuation", OverrideAttenuation);
    v.Field("OverrideMinDistance", OverrideMinDistance);
    v.Field("OverrideMaxDistance", OverrideMaxDistance);
    v.Field("Preload", Preload);
}

void AudioEventEmitter::Awake() {
    // An empty path is skipped here and in Play, so GetEvent does not warn about an emitter that
    // has no event set.
    if (Preload && triggersEnabled() && !Event.empty()) AudioSystem::GetEvent(Event).loadSampleData();
}

void AudioEventEmitter::Start() {
    Trigger(EmitterGameEvent::ObjectStart);
}
void AudioEventEmitter::OnEnable() {
    Trigger(EmitterGameEvent::ObjectEnable);
}
void AudioEventEmitter::OnDisable() {
    Trigger(EmitterGameEvent::ObjectDisable);
}
void AudioEventEmitter::OnDestroy() {
    // The trigger runs before the clean-up, so a sound started by ObjectDestroy is stopped again
    // just below.
    Trigger(EmitterGameEvent::ObjectDestroy);
    // The instance belongs to the emitter: it is let go with it.
    if (m_instance.isValid()) {
        m_instance.stop(AllowFadeout ? AudioStopMode::AllowFadeout : AudioStopMode::Immediate);
        m_instance.release();
    }
    m_instance.clearHandle();
}

void AudioEventEmitter::Trigger(EmitterGameEvent e) {
    if (!triggersEnabled() || e == EmitterGameEvent::None) return;
    // Play is tested before Stop: when both triggers name the same value, the event is started and
    // then stopped.
    if (PlayEvent == e) Play();
    if (StopEvent == e) Stop();
}

void AudioEventEmitter::Play() {
    if (Event.empty()) return;
    AudioEventDescription description = AudioSystem::GetEvent(Event);
    if (!description.isValid()) return;
    bool oneShot = false;
    bool is3D = false;
    description.isOneshot(oneShot);
    description.is3D(is3D);
    // The handle to the earlier one-shot is given up without stopping it. It plays to its end and
    // AudioSystem::Update frees it then, so quick repeats overlap instead of cutting each other
    // off.
    if (oneShot && m_instance.isValid()) {
        m_instance.release();
        m_instance.clearHandle();
    }
    // An event that is not one-shot keeps its instance, and start() below plays that one again
    // from the beginning.
    if (!m_instance.isValid()) description.createInstance(m_instance);
    if (is3D) {
        m_instance.set3DAttributes(AudioSystem::To3DAttributes(node()));
        AudioSystem::AttachInstanceToNode(m_instance, &node());
        if (OverrideAttenuation) {
            m_instance.setProperty(AudioEventProperty::MinimumDistance, OverrideMinDistance);
            m_instance.setProperty(AudioEventProperty::MaximumDistance, OverrideMaxDistance);
        }
    }
    m_instance.start();
}

void AudioEventEmitter::Stop() {
    if (!m_instance.isValid()) return;
    m_instance.stop(AllowFadeout ? AudioStopMode::AllowFadeout : AudioStopMode::Immediate);
}

bool AudioEventEmitter::IsPlaying() const {
    AudioPlaybackState state = AudioPlaybackState::Stopped;
    // An instance that is fading out still counts as playing. Without a valid instance
    // getPlaybackState returns false, and so does this.
    return m_instance.getPlaybackState(state) && state != AudioPlaybackState::Stopped;
}

FRAY_REGISTER_TYPE(AudioEventEmitter, "AudioEventEmitter", "Engine/Audio Event Emitter");

}  // namespace engine
