// Players of authored UI clips on the engine clock: ClipPlayer plays one clip (play, rewind, is
// playing, speed); Animator holds named states and plays one by name from its start on layer 0.
// Both sample in Update, and at once when playback starts. A clip that does not loop stops on
// its last sample.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui/animation_clip.h"

namespace ui {

/// Playback of one clip at a time, shared by both players.
class ClipPlayback {
public:
    /// `owner` is the player component this playback belongs to: a clip may disable or destroy it
    /// while it samples, and nothing of the playback is touched after that.
    void Start(const AnimationClip* clip, engine::Component& owner, float time = 0.0f);
    void Stop() { playing_ = false; }
    /// Advances by `delta` seconds and samples.
    void Advance(engine::Component& owner, float delta);
    bool playing() const { return playing_ && clip_; }
    float time() const { return time_; }
    void set_time(float time) { time_ = time; }
    const AnimationClip* clip() const { return clip_.get(); }

private:
    engine::Ref<AnimationClip> clip_;
    float time_ = 0.0f;
    bool playing_ = false;
};

class ClipPlayer : public engine::Component {
public:
    engine::Ref<AnimationClip> clip;
    bool playAutomatically = false;
    float speed = 1.0f;

    void Play();
    void Stop();
    /// Back to the start (sampled at once when playing).
    void Rewind();
    bool isPlaying() const { return playback_.playing(); }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    ClipPlayback playback_;
};

struct AnimatorState : engine::Authored {
    std::string name;
    engine::Ref<AnimationClip> clip;
    float speed = 1.0f;
    void VisitFields(engine::FieldVisitor& v) override;
};

class Animator : public engine::Component {
public:
    std::vector<AnimatorState> states;
    /// Played when the animator is enabled ("" for none).
    std::string defaultState;
    float speed = 1.0f;

    /// Plays the state from its start (normalizedTime 0) or from a fraction of its length. Only
    /// layer 0 exists; another layer or an unknown state logs a warning and changes nothing.
    void Play(std::string_view state, int layer = 0, float normalizedTime = 0.0f);
    /// Play(state) for bindings.
    void PlayState(const std::string& state) { Play(state); }
    bool isPlaying() const { return playback_.playing(); }
    /// The state played last ("" before any).
    const std::string& currentState() const { return current_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;
    void OnValidate() override;

private:
    const AnimatorState* Find(std::string_view name) const;
    ClipPlayback playback_;
    std::string current_;
};

}  // namespace ui
