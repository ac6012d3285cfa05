/*
 * Moves clip time forward on the engine clock and samples the clip at each step. ClipPlayer and
 * Animator choose the clip, start time and speed, and both hand them to a ClipPlayback, which
 * wraps or clamps the time and calls AnimationClip::Sample. Starting samples at once, Update
 * carries on from there, and disabling the component stops playback.
 */
#include "engine/ui/animator.h"

#include <cmath>

#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/node.h"
#include "engine/time.h"

namespace ui {

void ClipPlayback::Start(const AnimationClip* clip, engine::Component& owner, float time) {
    // The Ref holds a non-const clip, hence the cast; clip() gives it out as const again.
    clip_ = const_cast<AnimationClip*>(clip);
    time_ = time;
    playing_ = clip != nullptr;
    // A zero step samples the start pose now instead of at the next Update. It also applies the
    // limits: a non-looping clip started at its length shows its last sample and stops.
    if (playing_) Advance(owner, 0.0f);
}

void ClipPlayback::Advance(engine::Component& owner, float delta) {
    const AnimationClip* clip = clip_.get();
    if (!playing_ || clip == nullptr) {
        playing_ = false;
        return;
    }
    time_ += std::isfinite(delta) ? delta : 0.0f;
    if (clip->loop) {
        time_ = std::fmod(time_, clip->length);
        // fmod keeps the sign, so backward play needs a shift: with length 2, a time of -0.5
        // becomes 1.5.
        if (time_ < 0.0f) time_ += clip->length;
    } else if (time_ >= clip->length) {
        time_ = clip->length;
        playing_ = false;
    } else if (time_ < 0.0f) {
        time_ = 0.0f;
        playing_ = false;
    }
    // The last statement: sampling may deactivate or destroy the owner, and this with it.
    clip->Sample(owner.node(), time_);
}

void ClipPlayer::Play() {
    // Playing the same clip while it runs keeps its time; a stopped, finished or different clip
    // starts from 0.
    playback_.Start(clip.get(), *this,
                    playback_.clip() == clip.get() && playback_.playing() ? playback_.time() : 0.0f);
}

void ClipPlayer::Stop() {
    playback_.Stop();
}

void ClipPlayer::Rewind() {
    playback_.set_time(0.0f);
    // Start takes the `clip` field, so a clip assigned since the last start takes over here.
    if (playback_.playing()) playback_.Start(clip.get(), *this, 0.0f);
}

void ClipPlayer::OnEnable() {
    if (playAutomatically) playback_.Start(clip.get(), *this);
}

void ClipPlayer::OnDisable() {
    playback_.Stop();
}

void ClipPlayer::Update() {
    playback_.Advance(*this, engine::Time::deltaTime() * speed);
}

void ClipPlayer::VisitFields(engine::FieldVisitor& v) {
    v.Field("clip", clip);
    v.Field("playAutomatically", playAutomatically);
    v.Field("speed", speed);
}

void AnimatorState::VisitFields(engine::FieldVisitor& v) {
    v.Field("name", name);
    v.Field("clip", clip);
    v.Field("speed", speed);
}

const AnimatorState* Animator::Find(std::string_view name) const {
    for (const AnimatorState& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    if (layer != 0) {
        engine::Debug::LogWarning("Animator.Play: layer " + std::to_string(layer) + " does not exist on '" +
                                  node().name() + "'");
        return;
    }
    const AnimatorState* s = Find(state);
    if (s == nullptr) {
        engine::Debug::LogWarning("Animator.Play: state '" + std::string(state) +
                                  "' could not be found on '" + node().name() + "'");
        return;
    }
    // Set before Start, whose sampling may destroy this animator. A state without a clip still
    // becomes current, and playback stops.
    current_ = s->name;
    const AnimationClip* clip = s->clip.get();
    // The fraction is clamped and scaled by the length: 0.25 of a 2 second clip starts at 0.5. A
    // value that is not finite starts at 0.
    const float start = clip != nullptr && std::isfinite(normalizedTime)
                            ? engine::Mathf::Clamp01(normalizedTime) * clip->length
                            : 0.0f;
    playback_.Start(clip, *this, start);
}

void Animator::OnEnable() {
    if (!defaultState.empty()) Play(defaultState);
}

void Animator::OnDisable() {
    playback_.Stop();
}

void Animator::Update() {
    const AnimatorState* s = Find(current_);
    // The two speeds multiply, so 2 and 0.5 give normal pace; a negative product plays backwards.
    // The state is looked up by name each frame, and counts as speed 1 when absent.
    playback_.Advance(*this, engine::Time::deltaTime() * speed * (s != nullptr ? s->speed : 1.0f));
}

void Animator::VisitFields(engine::FieldVisitor& v) {
    v.Field("states", states);
    v.Field("defaultState", defaultState);
    v.Field("speed", speed);
}

void Animator::OnValidate() {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name.empty())
            throw engine::ArgumentException("state " + std::to_string(i) + " has no name");
        // Comparing with earlier states only tests each pair once. Unique names matter because
        // Find returns the first match.
        for (std::size_t j = 0; j < i; ++j)
            if (states[j].name == states[i].name)
                throw engine::ArgumentException("two states are named '" + states[i].name + "'");
    }
    if (!defaultState.empty() && Find(defaultState) == nullptr)
        throw engine::ArgumentException("defaultState '" + defaultState + "' is not a state");
}

}  // namespace ui
