/*
 * Runs an effect on a clock of its own. Play collects the parts below the node, takes automatic
 * simulation away from them and restarts them; from then on Advance moves the clock and the parts
 * by the same step. Nested players form a tree: the outer one starts, advances and fades the inner
 * ones, whose own Update then stands aside. The effect ends in Finish, reached from Advance or
 * straight from FadeOut.
 */
#include "presentation/effect_player.h"

#include <algorithm>
#include <cmath>

#include "engine/field_visitor.h"
#include "engine/mathf.h"
#include "engine/node.h"
#include "engine/time.h"
#include "variables/variable_table.h"

// The clock, the fade state and the creator are not visited, so a visitor meets just the authored
// settings.
void EffectPlayer::VisitFields(engine::FieldVisitor& v) {
    v.Field("speedScale", speedScale);
    v.Field("autoSeed", autoSeed);
    v.Field("randomSeed", randomSeed);
    v.Field("endless", endless);
    v.Field("duration", duration);
    v.Field("fadeOutDelay", fadeOutDelay);
    v.Field("fadeOutDuration", fadeOutDuration);
}

void EffectPlayer::set_creator(IVariableTable* table) {
    creator = dynamic_cast<engine::Object*>(table);
}

// The root's own player is skipped, or it would nest itself. A child node with a player is
// recorded and left at once, so its particles and animators are not driven twice.
void EffectPlayer::Collect(const engine::Node& n, bool root) {
    for (const auto& component : n.components()) {
        if (auto* nested = dynamic_cast<EffectPlayer*>(component.get())) {
            if (!root) {
                // A nested player drives what lies below it.
                m_nested.emplace_back(nested);
                return;
            }
        }
    }
    for (const auto& component : n.components()) {
        if (auto* ps = dynamic_cast<engine::ParticleSystem*>(component.get())) m_particles.emplace_back(ps);
        if (auto* animator = dynamic_cast<engine::Animator*>(component.get()))
            m_animators.emplace_back(animator);
    }
    for (const auto& child : n.children()) Collect(*child, false);
}

void EffectPlayer::CollectParts() {
    m_particles.clear();
    m_animators.clear();
    m_nested.clear();
    Collect(node(), true);
}

void EffectPlayer::Play() {
    if (m_playing) return;
    CollectParts();
    node().SetActive(true);
    m_playing = true;
    m_fading = false;
    m_emissionStopped = false;
    m_time = 0.0f;
    for (auto& ref : m_particles) {
        engine::ParticleSystem* ps = ref.get();
        if (ps == nullptr) continue;
        // From here the system moves through Simulate in Advance. The seed is set before the
        // restart at 0 so that the restart uses it.
        ps->autoSimulate = false;
        if (!autoSeed) {
            ps->useAutoRandomSeed = false;
            ps->randomSeed = randomSeed;
        }
        ps->Simulate(0.0f, true);
    }
    for (auto& ref : m_animators) {
        if (engine::Animator* a = ref.get()) {
            a->set_enabled(false);
            a->Rebind();
        }
    }
    for (auto& ref : m_nested) {
        if (EffectPlayer* nested = ref.get()) {
            // Without this mark the nested player's Update would advance it a second time each
            // frame. The seed is handed down before Play because Play applies it.
            nested->m_driven = true;
            if (!autoSeed) {
                nested->autoSeed = false;
                nested->randomSeed = randomSeed;
            }
            nested->Play();
        }
    }
}

void EffectPlayer::FadeOut() {
    if (!m_playing || m_fading) return;
    m_fading = true;
    // Negative or non-finite settings count as 0. At time 2 with delay 0.5 and duration 0.5, the
    // fade runs from 2.5 to 3.
    m_fadeStart = m_time + std::max(0.0f, std::isfinite(fadeOutDelay) ? fadeOutDelay : 0.0f);
    m_fadeEnd = m_fadeStart + std::max(0.0f, std::isfinite(fadeOutDuration) ? fadeOutDuration : 0.0f);
    if (m_fadeStart <= m_time) StopEmission();
    for (auto& ref : m_nested) {
        if (EffectPlayer* nested = ref.get()) nested->FadeOut();
    }
    if (m_fadeEnd <= m_time) Finish();
}

float EffectPlayer::fadeOutProgress() const {
    if (!m_fading) return 0.0f;
    // A fade of no length jumps from 0 to 1, which also avoids dividing by zero.
    if (m_fadeEnd <= m_fadeStart) return m_time >= m_fadeStart ? 1.0f : 0.0f;
    return engine::Mathf::Clamp01((m_time - m_fadeStart) / (m_fadeEnd - m_fadeStart));
}

void EffectPlayer::StopEmission() {
    m_emissionStopped = true;
    for (auto& ref : m_particles) {
        if (engine::ParticleSystem* ps = ref.get())
            ps->Stop(engine::ParticleSystemStopBehavior::StopEmitting);
    }
}

void EffectPlayer::Finish() {
    m_playing = false;
    m_fading = false;
    node().SetActive(false);
}

void EffectPlayer::Advance(float deltaTime) {
    if (!m_playing) return;
    const float dt = std::isfinite(deltaTime) && deltaTime > 0.0f ? deltaTime : 0.0f;
    m_time += dt;
    for (auto& ref : m_particles) {
        if (engine::ParticleSystem* ps = ref.get()) ps->Simulate(dt);
    }
    for (auto& ref : m_animators) {
        if (engine::Animator* a = ref.get()) a->Update(dt);
    }
    for (auto& ref : m_nested) {
        // The step already holds the parent's scale: a 0.02 s frame at parent scale 2 gives 0.04,
        // and a nested scale of 0.5 makes it 0.02 again.
        if (EffectPlayer* nested = ref.get()) nested->Advance(dt * nested->speedScale);
    }
    // A running fade replaces the duration check, so a 0.5 s fade requested at 0.9 of a 1 s effect
    // ends at 1.4.
    if (m_fading) {
        if (!m_emissionStopped && m_time >= m_fadeStart) StopEmission();
        if (m_time >= m_fadeEnd) Finish();
    } else if (!endless && m_time >= duration) {
        Finish();
    }
}

void EffectPlayer::Update() {
    if (!m_driven && m_playing) Advance(engine::Time::deltaTime() * speedScale);
}

void EffectPlayer::OnDisable() {
    m_playing = false;
    m_fading = false;
}

void EffectPlayer::UpdateEffectPreview() {
    CollectParts();
    for (auto& ref : m_particles) {
        // Restarts and simulates the whole time in one go, so the result does not depend on the
        // previous preview.
        if (engine::ParticleSystem* ps = ref.get()) ps->Simulate(m_time, true);
    }
    for (auto& ref : m_animators) {
        if (engine::Animator* a = ref.get()) {
            a->Rebind();
            a->Update(m_time);
        }
    }
    for (auto& ref : m_nested) {
        if (EffectPlayer* nested = ref.get()) {
            nested->set_time(m_time * nested->speedScale);
            nested->UpdateEffectPreview();
        }
    }
}
