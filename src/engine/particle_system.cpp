/*
 * Keeps one clock per emitter and no particle objects: Play, Stop and Clear record states and
 * times on that clock, and particleCount works out the live number from them. Update feeds scaled
 * frame time to Advance, while Simulate feeds it the caller's own step. Advance ends emission when
 * the duration runs out and ends playback once no particle is left.
 */
#include "engine/particle_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/field_visitor.h"
#include "engine/time.h"
#include "engine/type_registry.h"

namespace engine {

void ParticleSystem::VisitFields(FieldVisitor& v) {
    v.Field("duration", duration);
    v.Field("looping", looping);
    v.Field("startDelay", startDelay);
    v.Field("startLifetime", startLifetime);
    v.Field("emissionRate", emissionRate);
    v.Field("maxParticles", maxParticles);
    v.Field("simulationSpeed", simulationSpeed);
    v.Field("playOnAwake", playOnAwake);
    v.Field("useAutoRandomSeed", useAutoRandomSeed);
    v.Field("randomSeed", randomSeed);
}

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    if (autoSimulate && isPlaying()) Advance(Time::deltaTime() * simulationSpeed);
}

void ParticleSystem::Play() {
    if (playing_ && paused_) {
        paused_ = false;
        return;
    }
    // A system that has stopped emitting but still has live particles falls through to a restart
    // at time 0, which drops them.
    if (playing_ && emitting_) return;
    time_ = 0.0f;
    clearedAt_ = -1.0f;
    playing_ = true;
    paused_ = false;
    emitting_ = true;
}

void ParticleSystem::Stop(ParticleSystemStopBehavior behavior) {
    if (!playing_) return;
    // A second Stop must not move stoppedAt_, or the emission window would grow by the time since
    // the first.
    if (emitting_) {
        emitting_ = false;
        stoppedAt_ = time_;
    }
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) {
        playing_ = false;
        Clear();
    }
}

void ParticleSystem::Clear() {
    clearedAt_ = time_;
}

void ParticleSystem::Simulate(float t, bool restart) {
    const float step = std::isfinite(t) && t > 0.0f ? t : 0.0f;
    // With both flags cleared, Play cannot take its resume or already-emitting return, so the
    // clock restarts at 0.
    if (restart || !playing_) {
        playing_ = false;
        emitting_ = false;
        Play();
    }
    paused_ = false;
    Advance(step);
}

void ParticleSystem::Advance(float seconds) {
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) return;
    time_ += seconds;
    const float end = EmissionEnd();
    if (emitting_ && time_ >= end) {
        emitting_ = false;
        // Storing end rather than time_ keeps a long step from stretching the window: with
        // duration 5 and no delay, a step from 4 to 8 records 5.
        stoppedAt_ = end;
    }
    if (!emitting_ && particleCount() == 0) playing_ = false;
}

float ParticleSystem::EmissionEnd() const {
    if (looping) return std::numeric_limits<float>::infinity();
    return std::max(0.0f, startDelay) + std::max(0.0f, duration);
}

int ParticleSystem::particleCount() const {
    if (!playing_ || emissionRate <= 0.0f || startLifetime <= 0.0f || maxParticles <= 0) return 0;
    // Live particles were emitted in the last lifetime, inside the emission window, after the last clear.
    const float windowStart = std::max({std::max(0.0f, startDelay), time_ - startLifetime, clearedAt_});
    // Without looping or delay, rate 10, lifetime 5 and duration 5 give the window 2 to 5 at time
    // 7, so 30 particles; at time 10 it is empty.
    const float windowEnd = emitting_ ? time_ : std::min(time_, stoppedAt_);
    if (!(windowEnd > windowStart)) return 0;
    // The cap is applied in double before the cast, because a huge rate could exceed the range of
    // int.
    const double count = std::floor(static_cast<double>(windowEnd - windowStart) * emissionRate);
    return static_cast<int>(std::min<double>(count, maxParticles));
}

FRAY_REGISTER_TYPE(ParticleSystem, "ParticleSystem", "Effects/Particle System");

}  // namespace engine
