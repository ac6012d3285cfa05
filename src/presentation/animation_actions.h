// The state-machine pieces that move a unit's model with its states: a play action that plays a
// stretch of an animation state exactly over its frame range, a loop action that keeps a state
// looping while it runs, and an action that fades a layer's weight in (and back out).
#pragma once

#include <memory>
#include <string>

#include "actionplayer/base_action.h"
#include "actionplayer/base_action_data.h"
#include "actionplayer/callback_list.h"
#include "presentation/animator_runtime.h"

namespace ActionPlayer {

class AnimatorPlayActionData;
class AnimatorLoopActionData;
class SetLayerWeightActionData;

/// What the animation actions share: the runtime they resolve, the one they registered their play
/// with (so the playing count stays balanced even when the variable changes in between).
class AnimationActionBase : public BaseAction {
protected:
    /// The runtime the data's reference resolves to in the action's table (none: nothing to animate).
    AnimatorRuntime* ResolveRuntime(const Class<AnimatorRuntime*>::Ref& reference) const;
    void BeginPlaying(AnimatorRuntime* runtime);
    void EndPlaying();

    engine::Ref<AnimatorRuntime> m_playingOn;
};

class AnimatorPlayAction : public AnimationActionBase {
public:
    const BaseActionData* actionData() const override;
    void Init() override;
    void Enter() override;
    void Exit() override;

    /// Clip time at the action's current time: Lerp(animeStart, animeEnd, normalized time).
    float normalizedAnimeTime() const;
    float animeTime() const { return normalizedAnimeTime() * animeDuration; }
    float clippedAnimeDuration() const;
    /// The speed that plays the clip stretch exactly over the action's range; 0 for a range of no
    /// duration.
    float animePlaySpeed() const;
    float crossFadeDuration() const;
    void OnSpeedChange(float rawTime, float stateTime, float playSpeed);

    AnimatorPlayActionData* data = nullptr;
    int animeStateNameHash = 0;
    float animeDuration = 0.0f;

private:
    void Unsubscribe();

    State* m_subscribed = nullptr;
    CallbackList<float, float, float>::Id m_onPlaySpeedChange = 0;
    // Handlers made by an earlier use of this pooled instance see their token expire.
    std::shared_ptr<int> m_life;
};

class AnimatorLoopAction : public AnimationActionBase {
public:
    const BaseActionData* actionData() const override;
    void Init() override;
    void Enter() override;
    void Exit() override;

    float animeLoopSpeed() const;
    float crossFadeDuration() const;

    AnimatorLoopActionData* data = nullptr;
    int animeStateNameHash = 0;
    float animeDuration = 0.0f;
};

class SetLayerWeightAction : public BaseKeepableAction {
public:
    const BaseActionData* actionData() const override;
    SetLayerWeightActionData* data = nullptr;

protected:
    void UpdateInternal() override;
    void SetBack() override;

private:
    AnimatorRuntime* Runtime() const;
};

class AnimatorPlayActionData : public BaseActionData {
public:
    static constexpr const char* kMenuPath = "Engine/Animation";

    Class<AnimatorRuntime*>::Ref animatorRuntime = DefaultAnimatorRuntimeRef();
    std::string animeState;
    int animeLayer = 0;
    float animeStart = 0.0f;
    float animeEnd = 1.0f;
    bool overrideCrossFade = false;
    float crossFadeDuration = 0.0f;

    const char* typeName() const override { return "ActionPlayer.AnimatorPlayActionData"; }
    std::unique_ptr<BaseAction> CreateInstance() override;
    bool isInstant() const override { return false; }
    bool canPreview() const override { return true; }
    /// Frame at which clip time 0 falls; -1 when the clip stretch is empty.
    int contentStart() const override;
    /// Frame at which clip time 1 falls; -1 when the clip stretch is empty.
    int contentEnd() const override;
    std::string displayInfo() const override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class AnimatorLoopActionData : public BaseActionData {
public:
    static constexpr const char* kMenuPath = "Engine/Animation Loop";

    AnimatorLoopActionData();

    bool endless = false;
    Class<AnimatorRuntime*>::Ref animatorRuntime = DefaultAnimatorRuntimeRef();
    std::string animeState;
    int animeLayer = 0;
    FloatSourcePtr animeLoopSpeed;
    bool overrideCrossFade = false;
    float crossFadeDuration = 0.0f;

    const char* typeName() const override { return "ActionPlayer.AnimatorLoopActionData"; }
    std::unique_ptr<BaseAction> CreateInstance() override;
    bool isInstant() const override { return false; }
    bool isEndless() const override { return endless; }
    bool canPreview() const override { return true; }
    std::string displayInfo() const override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class SetLayerWeightActionData : public BaseKeepableActionData {
public:
    static constexpr const char* kMenuPath = "Engine/Set Layer Weight";

    SetLayerWeightActionData();

    Class<AnimatorRuntime*>::Ref animatorRuntime = DefaultAnimatorRuntimeRef();
    int layer = 0;
    FloatSourcePtr weight;
    float fadeWeightDuration = 0.1f;
    float fadeOutWeightDuration = 0.1f;

    const char* typeName() const override { return "ActionPlayer.SetLayerWeightActionData"; }
    std::unique_ptr<BaseAction> CreateInstance() override;
    std::string displayInfo() const override;
    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace ActionPlayer
