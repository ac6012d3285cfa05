// A particle emitter as data: its authored settings and its clock (play, stop emitting, simulate).
// Nothing is drawn yet; the count of live particles follows from the emission rate, the lifetime
// and the emission window, so effects can tell when their particles have died out.
#pragma once

#include "engine/component.h"

namespace engine {

enum class ParticleSystemStopBehavior { StopEmitting, StopEmittingAndClear };

class ParticleSystem : public Component {
public:
    // Authored settings.
    /// Seconds of one emission cycle.
    float duration = 5.0f;
    bool looping = true;
    float startDelay = 0.0f;
    /// Seconds each particle lives.
    float startLifetime = 5.0f;
    /// Particles emitted per second while emitting.
    float emissionRate = 10.0f;
    int maxParticles = 1000;
    float simulationSpeed = 1.0f;
    bool playOnAwake = true;
    bool useAutoRandomSeed = true;
    int randomSeed = 0;
    /// False while something else (an effect player) drives the clock through Simulate.
    bool autoSimulate = true;

    void Awake() override;
    void Update() override;
    void VisitFields(FieldVisitor& v) override;

    /// Starts (from time 0 when stopped; a paused system resumes).
    void Play();
    /// Stops emitting; with StopEmittingAndClear the live particles go too.
    void Stop(ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause() { paused_ = true; }
    /// Removes the live particles; emission goes on.
    void Clear();
    /// Advances the clock by `t` seconds (the caller's time: no simulation speed), or sets it to `t` with
    /// restart. Plays the system when it was stopped. Negative or undefined steps count as 0.
    void Simulate(float t, bool restart = false);

    float time() const { return time_; }
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isEmitting() const { return playing_ && emitting_; }
    /// Particles alive now.
    int particleCount() const;
    /// Playing and emitting, or with live particles.
    bool IsAlive() const { return playing_ && (emitting_ || particleCount() > 0); }

private:
    void Advance(float seconds);
    float EmissionEnd() const;

    float time_ = 0.0f;
    bool playing_ = false;
    bool paused_ = false;
    bool emitting_ = false;
    // Clock time at which emission stopped (a Stop), and before which particles were cleared.
    float stoppedAt_ = 0.0f;
    float clearedAt_ = -1.0f;
};

}  // namespace engine
