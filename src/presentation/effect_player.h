// An effect's own clock: it plays the particle systems, animators and nested effect players below
// it at its speed, ends after its duration (unless endless), and fades out on request, after which
// it deactivates its node (its attach follower then returns it to its pool).
#pragma once

#include <vector>

#include "engine/animator.h"
#include "engine/component.h"
#include "engine/particle_system.h"
#include "engine/ref.h"

class IVariableTable;

class EffectPlayer : public engine::Component {
public:
    /// Factor of the effect's clock.
    float speedScale = 1.0f;
    /// False: the particle systems take `randomSeed`.
    bool autoSeed = true;
    int randomSeed = 0;
    /// The object that spawned the effect (an engine object; none otherwise).
    engine::Ref<engine::Object> creator;
    bool endless = false;
    /// Seconds of effect time.
    float duration = 1.0f;
    float fadeOutDelay = 0.0f;
    float fadeOutDuration = 0.5f;

    void set_creator(IVariableTable* table);

    /// Activates the node and starts the clock at 0; calling it again while playing does nothing.
    void Play();
    /// Stops emitting after fadeOutDelay (at once for 0) and ends fadeOutDuration later.
    void FadeOut();
    bool isPlaying() const { return m_playing; }
    bool isFadingOut() const { return m_fading; }
    /// Effect time at which the fade-out will have ended.
    float fadeOutEndTime() const { return m_fadeEnd; }
    /// 0 before and 1 at the end of the fade-out (what the render chain fades by).
    float fadeOutProgress() const;

    float time() const { return m_time; }
    /// Sets the clock without moving the parts (see UpdateEffectPreview).
    void set_time(float value) { m_time = value; }
    /// Brings the particles, animators and nested players to the current time at once.
    void UpdateEffectPreview();
    /// Advances the clock by `deltaTime` seconds of effect time (what Update does with the frame
    /// delta times speedScale; a parent player does it for its nested ones).
    void Advance(float deltaTime);

    void Update() override;
    void OnDisable() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void CollectParts();
    void Collect(const engine::Node& node, bool root);
    void StopEmission();
    void Finish();

    std::vector<engine::Ref<engine::ParticleSystem>> m_particles;
    std::vector<engine::Ref<engine::Animator>> m_animators;
    std::vector<engine::Ref<EffectPlayer>> m_nested;
    bool m_driven = false;  // a parent player advances this one
    bool m_playing = false;
    bool m_fading = false;
    bool m_emissionStopped = false;
    float m_time = 0.0f;
    float m_fadeStart = 0.0f;
    float m_fadeEnd = 0.0f;
};
