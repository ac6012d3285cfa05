// Drives a model's engine animator by hand: a baked copy of the controller's layers, states and
// parameters looked up by name hash, cross-fades and pins of layers to states, layer weight fades,
// smoothed parameter writes, bones by name, and one step of the engine animator per rendered frame
// with the state machine's play speed, skipped while the model is off screen. Presentation only:
// nothing here feeds the simulation.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "actionplayer/numeric.h"
#include "actionplayer/player_component.h"
#include "actionplayer/value_sources.h"
#include "engine/animator.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "variables/value_sources.h"

namespace ActionPlayer {

class Player;
class StateMachine;

class AnimatorRuntime : public engine::Component, public IPlayerComponent {
public:
    static constexpr const char* AUTO_TAG = "AutoAnimatorRuntime";
    /// When set, the animator is stepped also while no renderer is visible.
    static inline bool debug_disable_offscreen_optimization = false;

    struct TransitData {
        std::string toStateName;
        int toStateNameHash = 0;
        int index = 0;
        float exitTime = 0.0f;
        float duration = 0.0f;

        void VisitFields(engine::FieldVisitor& v);
        /// By exit time, then by index.
        friend bool operator<(const TransitData& a, const TransitData& b) {
            return a.exitTime != b.exitTime ? a.exitTime < b.exitTime : a.index < b.index;
        }
    };
    struct TransitDataNode {
        float exitTime = 0.0f;
        float duration = 0.0f;
    };
    struct StateData {
        std::string name;
        /// Name hash of the float parameter that scales the state's playback speed.
        int speedParamId = 0;
        int nameHash = 0;
        /// Seconds: the length of the state's clip.
        float duration = 0.0f;
        std::vector<TransitData> transits;

        void VisitFields(engine::FieldVisitor& v);
    };
    struct LayerData {
        std::vector<StateData> states;
        // Run time, built by LoadData.
        std::map<int, StateData*> stateDataIndex;
        std::map<std::int64_t, std::vector<TransitDataNode>> transitIndex;

        void VisitFields(engine::FieldVisitor& v);
    };
    struct ParameterData {
        int index = 0;
        std::string name;
        int nameHash = 0;
        engine::AnimatorControllerParameterType type = engine::AnimatorControllerParameterType::Float;

        void VisitFields(engine::FieldVisitor& v);
    };
    struct ParameterValue {
        int index = 0;
        Numeric value;
        Numeric displayValue;
        /// Seconds of smoothing; 0 jumps.
        float smoothSpeed = 0.0f;
    };
    struct LayerPlaying {
        StateData* stateData = nullptr;
        std::string stateName;
        /// -1 until the layer has played something.
        int stateNameHash = -1;
        FloatSourcePtr playSpeedVar;
        float weight = 0.0f;
        /// Weight change per second; 0 while not fading.
        float weightSpeed = 0.0f;
        float toWeight = 0.0f;
    };

    std::vector<LayerData> layers;
    /// One per layer once Init has run (entries are null before).
    std::vector<std::unique_ptr<LayerPlaying>> layerPlaying;
    std::vector<ParameterData> parameterDatas;
    std::vector<ParameterValue> parameterValues;
    std::vector<engine::Ref<engine::Node>> bones;
    float defaultCrossFade = 0.2f;
    float logicAndDisplayDeltaTime = 0.0f;
    engine::Ref<engine::Animator> animator;

    AnimatorRuntime();
    ~AnimatorRuntime() override;

    // Engine hooks.
    void Awake() override;
    /// After the frame's updates: UpdateRuntime with the frame delta.
    void LateUpdate() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;

    // Player component.
    bool added() const override { return static_cast<bool>(m_player); }
    void Init(Player* player) override;
    void Clear() override;

    /// Builds the run-time indexes once.
    void LoadData();
    void RegisterPlaying() { ++m_playing; }
    void UnregisterPlaying() { --m_playing; }
    int playingCount() const { return m_playing; }

    engine::Node* GetBone(std::string_view name) const;
    /// 0 for a layer outside the array or a state that is not found.
    float GetDuration(int layer, int stateNameHash) const;
    StateData* GetStateData(int layer, int stateNameHash) const;
    bool GetStateLayerData(int layer, int stateHash, const LayerData*& layerData,
                           StateData*& stateData) const;
    LayerPlaying* GetLayerPlayingState(int layer) const;
    const ParameterData* GetParamaterData(std::string_view name) const;
    const ParameterData* GetParamaterData(int paramId) const;

    void CrossFade(int layer, int stateHash, const std::string& stateName, float normalizedTime, float speed,
                   float overrideCrossFade, bool loop);
    void CrossFade(int layer, int stateHash, const std::string& stateName, float normalizedTime,
                   const FloatSourcePtr& speedVar, float overrideCrossFade, bool loop);
    /// Pins the layer to the state at an exact normalized time (no blend).
    void SetAnimatorState(int layer, int stateHash, const std::string& stateName, float normalizedTime,
                          float speed, bool playing);
    void SetWeight(int layer, float weight, float duration);
    void ResetWeight(int layer, float duration) { SetWeight(layer, 0.0f, duration); }

    /// Stores the target; the engine receives it on the next update. Unknown parameters are ignored.
    void SetValue(int paramId, Numeric value, float smoothSpeed);
    void SetValue(std::string_view paraName, Numeric value, float smoothSpeed);
    /// The target; an unknown parameter is logged and reads as int 0.
    Numeric GetValue(int paramId) const;
    Numeric GetValue(std::string_view paramName) const;
    void SynchronizeVariable();

    /// One per-frame step with the given frame delta (what LateUpdate does).
    void UpdateRuntime(float frameDelta);
    /// Authoring: bakes layers, states, transits and parameters from the animator's controller.
    void SaveData();
    void SetAutoParameters() {}

    Player* player() const;
    /// Scaled time not yet given to the engine animator.
    float pendingAnimatorTime() const { return m_animatorDT; }

private:
    void CrossFadeInternal(int layer, int stateHash, const std::string& stateName, float normalizedTime,
                           const FloatSourcePtr& speedVar, float speed, float overrideCrossFade, bool loop);
    /// True when nothing had to be sent.
    bool UpdateParameter(ParameterValue& paramValue);
    void Send(const ParameterData& data, const Numeric& value);
    void SetSpeedParameter(int speedParamId, float speed);
    float Evaluate(const FloatSourcePtr& source, float fallback) const;
    IVariableTable* variableTable() const;
    StateMachine* stateMachine() const;
    bool AnyRendererVisible() const;

    engine::Ref<engine::Component> m_player;  // the Player
    std::map<int, int> m_parameterIndex;
    std::map<std::string, engine::Ref<engine::Node>, std::less<>> m_boneIndex;
    // Records written since load, in the order first written; each joins once.
    std::vector<int> m_paramToMut;
    std::vector<bool> m_touched;
    std::vector<engine::Ref<engine::SkinnedMeshRenderer>> m_smrs;
    bool m_loaded = false;
    int m_playing = 0;
    float m_dt = 0.0f;
    float m_animatorDT = 0.0f;
    // The machines this runtime was registered with, each with its liveness token.
    std::vector<std::pair<StateMachine*, std::weak_ptr<const void>>> m_machines;
};

/// Bound to the "animatorRuntime" accessor: the runtime of the table that runs the data.
Class<AnimatorRuntime*>::Ref DefaultAnimatorRuntimeRef();

}  // namespace ActionPlayer
