// Plays an AnimatorController on a model: per layer the current state and its normalized time, a
// cross-fade to a next state, the layer weight; the parameters that speeds and transitions read.
// Enabled, it steps itself on every frame update; disabled, it moves only when Update(delta) is
// called (the animator runtime drives it by hand). No skinning: a layer's pose is the list of clip
// times and blend weights that the render chain will draw.
#pragma once

#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "engine/animator_controller.h"
#include "engine/component.h"
#include "engine/ref.h"

namespace engine {

struct AnimatorStateInfo {
    /// False for a layer that does not exist or has no state (the other fields are then 0).
    bool valid = false;
    int shortNameHash = 0;
    /// Grows past 1 while a looping state repeats.
    float normalizedTime = 0.0f;
    float length = 0.0f;
    /// Effective speed: the state's speed times its speed parameter times the animator's speed.
    float speed = 0.0f;
    bool loop = false;
};

struct AnimatorTransitionInfo {
    bool valid = false;
    int destinationHash = 0;
    /// Progress of the blend in [0, 1].
    float normalizedTime = 0.0f;
    /// Seconds.
    float duration = 0.0f;
};

/// One clip of a layer's pose: the state, its clip time in seconds and its blend weight.
struct AnimatorPoseEntry {
    int stateHash = 0;
    float clipTime = 0.0f;
    float weight = 0.0f;
};

class Animator : public Component {
public:
    Ref<AnimatorController> controller;
    /// Multiplies every state's speed.
    float speed = 1.0f;

    /// The name hash used for states and parameters (CRC-32 of the UTF-8 text).
    static int StringToHash(std::string_view name);

    void Awake() override { EnsureBuilt(); }
    /// Frame update while enabled: steps by the frame delta.
    void Update() override;
    /// Advances every layer by `deltaTime` seconds (0 applies pending changes; a delta that is not
    /// finite counts as 0), finishing cross-fades and taking the transitions that become due.
    virtual void Update(float deltaTime);
    /// Jumps to the state on the layer (-1: the first layer that has it) at a normalized time,
    /// ending any cross-fade.
    virtual void Play(int stateHash, int layer = -1, float normalizedTime = 0.0f);
    /// Blends into the state over `normalizedTransitionDuration` times the current state's length,
    /// the new state starting at `normalizedTimeOffset`. A cross-fade under way first lands on its
    /// destination.
    virtual void CrossFade(int stateHash, float normalizedTransitionDuration, int layer = -1,
                           float normalizedTimeOffset = 0.0f);
    /// Clamped to [0, 1]; the base layer always weighs 1 and ignores this.
    virtual void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;

    // Parameters by name hash. An unknown hash, or one of another kind, is warned about once and ignored.
    virtual void SetFloat(int id, float value);
    virtual void SetInteger(int id, int value);
    virtual void SetBool(int id, bool value);
    virtual void SetTrigger(int id);
    virtual void ResetTrigger(int id);
    float GetFloat(int id) const;
    int GetInteger(int id) const;
    /// Bools and triggers.
    bool GetBool(int id) const;

    int layerCount() const;
    int parameterCount() const;
    /// Definition of the parameter at `index`, nullptr outside the list.
    const AnimatorParameterDefinition* GetParameter(int index) const;
    bool HasState(int layer, int stateHash) const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    /// The destination of the cross-fade under way; invalid when there is none.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    AnimatorTransitionInfo GetAnimatorTransitionInfo(int layer) const;
    /// The clips the layer shows now: one entry, or two during a cross-fade (weights sum to 1).
    std::vector<AnimatorPoseEntry> GetLayerPose(int layer) const;
    /// The node named `name` below the animator's node (depth first, inactive ones included).
    Node* FindBone(std::string_view name) const;
    /// Rebuilds from the controller: layers at their default states, parameters at their defaults.
    void Rebind();

    void VisitFields(FieldVisitor& v) override;

private:
    struct Condition {
        int parameter = -1;
        AnimatorConditionMode mode = AnimatorConditionMode::If;
        float threshold = 0.0f;
    };
    struct Transition {
        int destination = -1;
        bool hasExitTime = true;
        float exitTime = 1.0f;
        float duration = 0.0f;
        std::vector<Condition> conditions;
    };
    struct State {
        int hash = 0;
        float length = 0.0f;
        float speed = 1.0f;
        int speedParameter = -1;
        bool loop = false;
        std::vector<Transition> transitions;
    };
    struct Layer {
        std::vector<State> states;
        std::map<int, int> byHash;
        float weight = 0.0f;
        int current = -1;
        float time = 0.0f;
        int next = -1;
        float nextTime = 0.0f;
        float elapsed = 0.0f;
        float duration = 0.0f;
    };
    struct Parameter {
        AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };

    void EnsureBuilt() const;
    void Build() const;
    const Layer* LayerAt(int layer) const;
    Layer* LayerAt(int layer);
    /// The layer index holding the state (the given one, or the first for -1); -1 with a warning.
    int ResolveLayer(int stateHash, int layer, const char* call) const;
    Parameter* FindParameter(int id, AnimatorControllerParameterType type, bool triggerAsBool) const;
    void Warn(int id, const std::string& message) const;
    float StateSpeed(const State& state) const;
    float Advance(const State& state, float normalizedTime, float deltaTime) const;
    void StepLayer(Layer& layer, float deltaTime);
    bool TransitionDue(const Layer& layer, const Transition& t, float before) const;
    bool ConditionsHold(const Transition& t) const;
    void Begin(Layer& layer, int destination, float seconds, float offset);
    AnimatorStateInfo Info(const Layer& layer, int state, float time) const;

    // Run-time copy of the controller (so nothing points into the asset).
    mutable bool built_ = false;
    mutable Ref<AnimatorController> builtFrom_;
    mutable std::vector<Layer> layers_;
    mutable std::vector<Parameter> parameters_;
    mutable std::vector<AnimatorParameterDefinition> parameterDefinitions_;
    mutable std::map<int, int> parameterByHash_;
    mutable std::set<int> warned_;
};

}  // namespace engine
