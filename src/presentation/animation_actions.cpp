/*
 * Drives animators from timed actions: one plays a section of an animation stretched over the
 * action, one loops a state, one sets a layer's weight. Each data object makes its action in
 * CreateInstance and gives it the `data` pointer that the action's methods read. For the play and
 * loop actions, Init looks up the state's hash and duration, Enter registers with the runtime and
 * starts the cross-fade, and Exit ends the registration. The play action also follows its state's
 * play speed from Enter to Exit. When no live runtime is found, the animator calls are skipped.
 */
#include "presentation/animation_actions.h"

#include "actionplayer/state.h"
#include "actionplayer/state_machine.h"
#include "core/int_arith.h"
#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/format.h"
#include "engine/mathf.h"

namespace ActionPlayer {

namespace {

// Gives an empty text for a missing source, so the display strings work on half-filled data.
std::string SourceText(const FloatSourcePtr& source) {
    return source ? ValueSourceText(*source) : std::string();
}

}  // namespace

// ---- shared ------------------------------------------------------------------------------

AnimatorRuntime* AnimationActionBase::ResolveRuntime(const Class<AnimatorRuntime*>::Ref& reference) const {
    // Looked up on each call, so a changed variable or a destroyed runtime is noticed; callers
    // must handle nullptr.
    AnimatorRuntime* runtime = reference.GetValue(variableTable());
    return runtime != nullptr && engine::IsAlive(runtime) ? runtime : nullptr;
}

// Remembers the runtime that was registered, so that EndPlaying unregisters the same one even if
// the variable points elsewhere by then. The runtime must not be null.
void AnimationActionBase::BeginPlaying(AnimatorRuntime* runtime) {
    runtime->RegisterPlaying();
    m_playingOn = runtime;
}

// Does nothing if the runtime is gone or nothing was begun. The reset keeps a second call from
// unregistering twice.
void AnimationActionBase::EndPlaying() {
    if (AnimatorRuntime* runtime = m_playingOn.get()) runtime->UnregisterPlaying();
    m_playingOn.reset();
}

// ---- play ----------------------------------------------------------------------------------

const BaseActionData* AnimatorPlayAction::actionData() const {
    return data;
}

// Maps the action's progress onto the authored section: halfway through an action playing 0.2 to
// 0.8, this is 0.5.
float AnimatorPlayAction::normalizedAnimeTime() const {
    return engine::Mathf::Lerp(data->animeStart, data->animeEnd, normalizedTime());
}

// Length of the section at normal speed: 0.25 to 0.75 of an animation lasting 2 is 1. It is
// negative when animeEnd lies before animeStart.
float AnimatorPlayAction::clippedAnimeDuration() const {
    return (data->animeEnd - data->animeStart) * animeDuration;
}

// Speed that makes the section fill the action: a length of 1 in an action lasting 0.5 needs speed
// 2. An action without duration gets 0 instead of a division by zero.
float AnimatorPlayAction::animePlaySpeed() const {
    const float d = duration();
    return d > 0.0f ? clippedAnimeDuration() / d : 0.0f;
}

// -1 tells CrossFade that the action sets no duration of its own.
float AnimatorPlayAction::crossFadeDuration() const {
    return data->overrideCrossFade ? data->crossFadeDuration : -1.0f;
}

void AnimatorPlayAction::Init() {
    // A handler left by an earlier use sees its token expire; the state it sits on may be gone.
    m_subscribed = nullptr;
    m_onPlaySpeedChange = 0;
    // Replacing the token expires the weak pointers held by handlers from an earlier use. Only its
    // lifetime matters, not the number in it.
    m_life = std::make_shared<int>(0);
    m_playingOn.reset();
    if (AnimatorRuntime* runtime = ResolveRuntime(data->animatorRuntime)) {
        animeStateNameHash = engine::Animator::StringToHash(data->animeState);
        animeDuration = runtime->GetDuration(data->animeLayer, animeStateNameHash);
    }
}

// Starts the animation at the position matching the action's current progress, then subscribes to
// speed changes.
void AnimatorPlayAction::Enter() {
    if (AnimatorRuntime* runtime = ResolveRuntime(data->animatorRuntime)) {
        if (StateMachine* machine = stateMachine()) machine->RegisterComponent(runtime);
        BeginPlaying(runtime);
        runtime->CrossFade(data->animeLayer, animeStateNameHash, data->animeState, normalizedAnimeTime(),
                           animePlaySpeed() * state->statePlaySpeed(), crossFadeDuration(), false);
    }
    // Drops a subscription still held on this state, so entering twice does not leave two
    // handlers.
    Unsubscribe();
    if (state == nullptr) return;
    std::weak_ptr<int> life = m_life;
    m_subscribed = state;
    // The handler captures a raw `this`, so it checks the token before touching the action.
    m_onPlaySpeedChange = state->onPlaySpeedChange.Add([this, life](float raw, float stateTime, float speed) {
        if (!life.expired()) OnSpeedChange(raw, stateTime, speed);
    });
}

// Works out progress from the time passed with the event: with a start of 1 and a duration of 2, a
// stateTime of 1.5 gives t = 0.25. The speed also comes from the event, not from the state.
void AnimatorPlayAction::OnSpeedChange(float /*rawTime*/, float stateTime, float playSpeed) {
    const float d = duration();
    const float t = d > 0.0f ? engine::Mathf::Clamp01((stateTime - data->startTime()) / d) : 0.0f;
    if (AnimatorRuntime* runtime = ResolveRuntime(data->animatorRuntime)) {
        runtime->SetAnimatorState(data->animeLayer, animeStateNameHash, data->animeState,
                                  engine::Mathf::Lerp(data->animeStart, data->animeEnd, t),
                                  animePlaySpeed() * playSpeed, true);
    }
}

void AnimatorPlayAction::Exit() {
    // Unsubscribed first, so a runtime that cannot be resolved leaves no handler behind.
    Unsubscribe();
    // Ends the registration on the runtime remembered at Enter, while the final pose below goes to
    // the one the variable names now.
    EndPlaying();
    if (AnimatorRuntime* runtime = ResolveRuntime(data->animatorRuntime)) {
        // The pose lands exactly on the action's end, even when frames were skipped.
        runtime->SetAnimatorState(data->animeLayer, animeStateNameHash, data->animeState,
                                  normalizedAnimeTime(),
                                  animePlaySpeed() * (state ? state->statePlaySpeed() : 1.0f), true);
    }
}

void AnimatorPlayAction::Unsubscribe() {
    // Only the state that holds this action in its slot is known to be alive.
    if (m_subscribed != nullptr && m_subscribed == state)
        m_subscribed->onPlaySpeedChange.Remove(m_onPlaySpeedChange);
    // Forgotten even when the handler was not removed; the token replaced in Init then keeps that
    // handler from acting.
    m_subscribed = nullptr;
    m_onPlaySpeedChange = 0;
}

std::unique_ptr<BaseAction> AnimatorPlayActionData::CreateInstance() {
    auto action = BaseAction::Pop<AnimatorPlayAction>();
    action->data = this;
    return action;
}

// Frame at which the whole animation would begin, extended beyond the action if need be. Frames 10
// to 40 playing 0.25 to 0.75 give a factor of -0.5 and so frame -5, which is why the interpolation
// is unclamped. An empty section has no such frame and returns -1.
int AnimatorPlayActionData::contentStart() const {
    if (animeStart == animeEnd) return -1;
    return intarith::FloatToInt(engine::Mathf::LerpUnclamped(static_cast<float>(startFrame()),
                                                             static_cast<float>(endFrame()),
                                                             (0.0f - animeStart) / (animeEnd - animeStart)));
}

// Counterpart for the animation's end: the same numbers give a factor of 1.5 and frame 55.
int AnimatorPlayActionData::contentEnd() const {
    if (animeStart == animeEnd) return -1;
    return intarith::FloatToInt(engine::Mathf::LerpUnclamped(static_cast<float>(startFrame()),
                                                             static_cast<float>(endFrame()),
                                                             (1.0f - animeStart) / (animeEnd - animeStart)));
}

std::string AnimatorPlayActionData::displayInfo() const {
    return engine::Format("Anime Play: {0}@{1} [{2:0.##}: {3:0.##}]", animeState, animeLayer, animeStart,
                          animeEnd);
}

void AnimatorPlayActionData::VisitFields(engine::FieldVisitor& v) {
    BaseActionData::VisitFields(v);
    v.Field("animatorRuntime", animatorRuntime);
    v.Field("animeState", animeState);
    v.Field("animeLayer", animeLayer);
    v.Field("animeStart", animeStart);
    v.Field("animeEnd", animeEnd);
    v.Field("overrideCrossFade", overrideCrossFade);
    v.Field("crossFadeDuration", crossFadeDuration);
}

// ---- loop ----------------------------------------------------------------------------------

const BaseActionData* AnimatorLoopAction::actionData() const {
    return data;
}

// A missing source counts as normal speed. Enter passes the source itself to CrossFade, not this
// value.
float AnimatorLoopAction::animeLoopSpeed() const {
    return data->animeLoopSpeed ? data->animeLoopSpeed->GetValue(variableTable()) : 1.0f;
}

float AnimatorLoopAction::crossFadeDuration() const {
    return data->overrideCrossFade ? data->crossFadeDuration : -1.0f;
}

// Needs no life token, as this action subscribes to nothing.
void AnimatorLoopAction::Init() {
    m_playingOn.reset();
    if (AnimatorRuntime* runtime = ResolveRuntime(data->animatorRuntime)) {
        animeStateNameHash = engine::Animator::StringToHash(data->animeState);
        animeDuration = runtime->GetDuration(data->animeLayer, animeStateNameHash);
    }
}

void AnimatorLoopAction::Enter() {
    AnimatorRuntime* runtime = ResolveRuntime(data->animatorRuntime);
    if (runtime == nullptr) return;
    BeginPlaying(runtime);
    if (StateMachine* machine = stateMachine()) machine->RegisterComponent(runtime);
    // Looping: when the layer already plays this state only the speed source changes.
    runtime->CrossFade(data->animeLayer, animeStateNameHash, data->animeState, 0.0f, data->animeLoopSpeed,
                       crossFadeDuration(), true);
}

void AnimatorLoopAction::Exit() {
    EndPlaying();  // the state is left playing
}

AnimatorLoopActionData::AnimatorLoopActionData() : animeLoopSpeed(MakeFloatConst(1.0f)) {}

std::unique_ptr<BaseAction> AnimatorLoopActionData::CreateInstance() {
    auto action = BaseAction::Pop<AnimatorLoopAction>();
    action->data = this;
    return action;
}

std::string AnimatorLoopActionData::displayInfo() const {
    return engine::Format("Anime Loop: {0}@{1} x{2}", animeState, animeLayer, SourceText(animeLoopSpeed));
}

void AnimatorLoopActionData::VisitFields(engine::FieldVisitor& v) {
    BaseActionData::VisitFields(v);
    v.Field("endless", endless);
    v.Field("animatorRuntime", animatorRuntime);
    v.Field("animeState", animeState);
    v.Field("animeLayer", animeLayer);
    v.Field("animeLoopSpeed", animeLoopSpeed);
    v.Field("overrideCrossFade", overrideCrossFade);
    v.Field("crossFadeDuration", crossFadeDuration);
}

// ---- layer weight --------------------------------------------------------------------------

const BaseActionData* SetLayerWeightAction::actionData() const {
    return data;
}

AnimatorRuntime* SetLayerWeightAction::Runtime() const {
    AnimatorRuntime* runtime = data->animatorRuntime.GetValue(variableTable());
    return runtime != nullptr && engine::IsAlive(runtime) ? runtime : nullptr;
}

// Reads the weight source anew on each call. Layer 0 is left alone here and in SetBack, so neither
// touches its weight. A missing source throws only once a live runtime is found.
void SetLayerWeightAction::UpdateInternal() {
    if (data->layer == 0) return;
    if (AnimatorRuntime* runtime = Runtime()) {
        if (!data->weight) throw engine::NullReferenceException("the weight source is missing");
        runtime->SetWeight(data->layer, data->weight->GetValue(variableTable()), data->fadeWeightDuration);
    }
}

// Hands the layer back to the runtime's own reset, using the fade-out duration instead of the one
// used for setting.
void SetLayerWeightAction::SetBack() {
    if (data->layer == 0) return;
    if (AnimatorRuntime* runtime = Runtime()) runtime->ResetWeight(data->layer, data->fadeOutWeightDuration);
}

SetLayerWeightActionData::SetLayerWeightActionData() : weight(MakeFloatConst(1.0f)) {}

std::unique_ptr<BaseAction> SetLayerWeightActionData::CreateInstance() {
    auto action = BaseAction::Pop<SetLayerWeightAction>();
    action->data = this;
    return action;
}

std::string SetLayerWeightActionData::displayInfo() const {
    return engine::Format("Layer {0} Weight = {1}", layer, SourceText(weight));
}

void SetLayerWeightActionData::VisitFields(engine::FieldVisitor& v) {
    BaseKeepableActionData::VisitFields(v);
    v.Field("animatorRuntime", animatorRuntime);
    v.Field("layer", layer);
    v.Field("weight", weight);
    v.Field("fadeWeightDuration", fadeWeightDuration);
    v.Field("fadeOutWeightDuration", fadeOutWeightDuration);
}

}  // namespace ActionPlayer
