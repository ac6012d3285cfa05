/*
 * Drives an animator by hand from baked tables of states and parameters. LoadData indexes the
 * tables once, Init ties the component to a player and builds a playing record per layer, and the
 * cross fade, weight and value calls change those records. UpdateRuntime then scales the frame
 * time by the machine's speed, moves layer weights, refreshes speed parameters, sends changed
 * parameters and steps the animator by the time gathered in m_animatorDT. Parameters and stepping
 * wait while m_playing is zero, but weights and speeds do not.
 */
#include "presentation/animator_runtime.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "actionplayer/player.h"
#include "actionplayer/state_machine.h"
#include "core/int_arith.h"
#include "engine/field_visitor.h"
#include "engine/guard.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/node.h"
#include "engine/time.h"
#include "engine/type_registry.h"
#include "presentation/registration.h"
#include "variables/builtin_variables.h"
#include "variables/variable_catalog.h"

namespace ActionPlayer {

namespace {

using engine::AnimatorControllerParameterType;

std::int64_t TransitKey(int fromHash, int toHash) {
    // The from hash fills the high 32 bits and the to hash the low 32, so each ordered pair has
    // its own key. The unsigned cast keeps a negative to hash from borrowing from the high half:
    // (1, -1) gives 4294967296 + 4294967295 = 8589934591.
    return static_cast<std::int64_t>(fromHash) * 4294967296LL +
           static_cast<std::int64_t>(static_cast<std::uint32_t>(toHash));
}

// The display value has reached the target when it reads the same in the target's own kind. A
// smoothed int or bool target is compared by its int part or its truth: its display value keeps
// the smoothed float beside them and would otherwise never compare equal again.
bool Settled(const Numeric& display, const Numeric& target) {
    // A differing kind counts as unsettled even when the numbers agree, so the first write of a
    // float into a bool parameter is still sent.
    if (display.type != target.type) return false;
    switch (target.type) {
        case NumericType::Int:
            return display.m_intValue == target.m_intValue;
        case NumericType::Bool:
            return display.boolValue() == target.boolValue();
        default:
            return display == target;
    }
}

// A smoothed value of the target's kind: the float carries the smoothing, the int part follows it.
Numeric OfKind(NumericType type, float value) {
    Numeric n(value);
    // Only the kind is replaced and the smoothed float stays, because the next step starts from
    // it. An int going from 0 to 1 by a fifth of the gap holds 0.2 and then 0.36; if the fraction
    // were dropped, each step would start at 0 again.
    n.type = type;
    return n;
}

}  // namespace

void AnimatorRuntime::TransitData::VisitFields(engine::FieldVisitor& v) {
    v.Field("toStateName", toStateName);
    v.Field("toStateNameHash", toStateNameHash);
    v.Field("index", index);
    v.Field("exitTime", exitTime);
    v.Field("duration", duration);
}

void AnimatorRuntime::StateData::VisitFields(engine::FieldVisitor& v) {
    v.Field("name", name);
    v.Field("speedParamId", speedParamId);
    v.Field("nameHash", nameHash);
    v.Field("duration", duration);
    v.Field("transits", transits);
}

void AnimatorRuntime::LayerData::VisitFields(engine::FieldVisitor& v) {
    v.Field("states", states);
}

void AnimatorRuntime::ParameterData::VisitFields(engine::FieldVisitor& v) {
    v.Field("index", index);
    v.Field("name", name);
    v.Field("nameHash", nameHash);
    v.Field("type", type);
}

AnimatorRuntime::AnimatorRuntime() = default;

AnimatorRuntime::~AnimatorRuntime() {
    // OnDestroy may already have run by now. It empties m_machines, so a second run finds nothing
    // to unregister.
    OnDestroy();
}

void AnimatorRuntime::VisitFields(engine::FieldVisitor& v) {
    v.Field("layers", layers);
    v.Field("parameterDatas", parameterDatas);
    v.Field("bones", bones);
    v.Field("defaultCrossFade", defaultCrossFade);
    v.Field("logicAndDisplayDeltaTime", logicAndDisplayDeltaTime);
    v.Field("animator", animator);
}

void AnimatorRuntime::Awake() {
    LoadData();
    if (engine::Animator* a = animator.get()) a->set_enabled(false);  // it moves only when stepped
    // The renderers are collected here once, and AnyRendererVisible looks at this list alone. With
    // no renderer in it, the animator is stepped only under the debug flag.
    m_smrs.clear();
    for (auto* smr : GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) m_smrs.emplace_back(smr);
}

void AnimatorRuntime::OnDestroy() {
    // A machine keeps its registered components by pointer: take this one off before it goes.
    for (auto& [machine, alive] : m_machines) {
        if (!alive.expired()) machine->UnregisterComponent(this);
    }
    m_machines.clear();
}

Player* AnimatorRuntime::player() const {
    // Gives null both for an empty handle and for an object that is not a Player; stateMachine and
    // variableTable pass that null on.
    return dynamic_cast<Player*>(m_player.get());
}

StateMachine* AnimatorRuntime::stateMachine() const {
    Player* p = player();
    return p ? p->stateMachine() : nullptr;
}

IVariableTable* AnimatorRuntime::variableTable() const {
    Player* p = player();
    return p ? p->variableTable() : nullptr;
}

void AnimatorRuntime::Init(Player* p) {
    LoadData();
    m_player = p;
    // The machine in the current context comes first and the player's own is the fallback, since
    // the two can differ when the component is set up from within another machine.
    StateMachine* machine = StateMachine::context();
    if (machine == nullptr && p != nullptr) machine = p->stateMachine();
    if (machine != nullptr) {
        // One entry per machine is enough, even if Init runs again. The token is stored beside the
        // raw pointer so that OnDestroy can tell whether the machine still exists before calling
        // it.
        const bool known = std::any_of(m_machines.begin(), m_machines.end(),
                                       [machine](const auto& entry) { return entry.first == machine; });
        if (!known) m_machines.emplace_back(machine, machine->aliveToken());
    }
    layerPlaying.clear();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        auto playing = std::make_unique<LayerPlaying>();
        // -1 means the layer has played nothing yet; CrossFadeInternal reads it to start the first
        // state directly, as there is no state to fade from.
        playing->stateNameHash = -1;
        if (i == 0) {
            playing->weight = 1.0f;
            playing->weightSpeed = 0.0f;
        } else {
            // The first update writes weight 0 to every upper layer once.
            playing->weight = 0.0f;
            playing->weightSpeed = 1.0f;
            playing->toWeight = 0.0f;
        }
        layerPlaying.push_back(std::move(playing));
    }
}

void AnimatorRuntime::Clear() {
    // Without a player stateMachine returns null and UpdateRuntime stops early. m_machines is kept
    // on purpose, because OnDestroy still has to unregister from those machines.
    m_player.reset();
    m_playing = 0;
}

void AnimatorRuntime::LoadData() {
    // Many accessors call this, so a repeated call must be cheap and must not reset live values.
    // Code that changes the baked tables has to clear m_loaded first, as SaveData does.
    if (m_loaded) return;
    m_boneIndex.clear();
    for (const auto& bone : bones) {
        engine::Node* node = bone.get();
        if (node == nullptr) continue;
        // Names must be unique for the lookup: the first bone of a name is kept.
        if (!m_boneIndex.emplace(node->name(), bone).second)
            engine::Debug::LogWarning("Duplicate Bone Name " + node->name() + " - " + name());
    }
    for (LayerData& layer : layers) {
        layer.stateDataIndex.clear();
        layer.transitIndex.clear();
        for (StateData& state : layer.states) {
            // The index stores addresses inside layer.states, so that vector must not grow or be
            // reordered while the index is in use. For a repeated hash the last state wins,
            // whereas transitions of one pair are all kept.
            layer.stateDataIndex[state.nameHash] = &state;
            for (const TransitData& t : state.transits)
                layer.transitIndex[TransitKey(state.nameHash, t.toStateNameHash)].push_back(
                    {t.exitTime, t.duration});
        }
    }
    layerPlaying.clear();
    // The slots are null until Init fills them, so cross fades and weight changes made between
    // loading and Init return without effect.
    layerPlaying.resize(layers.size());
    m_parameterIndex.clear();
    parameterValues.clear();
    engine::Animator* a = animator.get();
    for (std::size_t i = 0; i < parameterDatas.size(); ++i) {
        const ParameterData& data = parameterDatas[i];
        m_parameterIndex[data.nameHash] = static_cast<int>(i);
        ParameterValue value;
        value.index = static_cast<int>(i);
        switch (data.type) {
            case AnimatorControllerParameterType::Int:
                value.value = Numeric(a ? a->GetInteger(data.nameHash) : 0);
                break;
            case AnimatorControllerParameterType::Bool:
            case AnimatorControllerParameterType::Trigger:
                value.value = Numeric(a ? a->GetBool(data.nameHash) : false);
                break;
            default:
                value.value = Numeric(a ? a->GetFloat(data.nameHash) : 0.0f);
                break;
        }
        // Target and shown value start equal, taken from the animator or from zero without one, so
        // nothing is sent for a parameter until SetValue gives it a different target.
        value.displayValue = value.value;
        parameterValues.push_back(value);
    }
    m_paramToMut.clear();
    m_touched.assign(parameterValues.size(), false);
    m_loaded = true;
}

engine::Node* AnimatorRuntime::GetBone(std::string_view boneName) const {
    const_cast<AnimatorRuntime*>(this)->LoadData();
    auto it = m_boneIndex.find(boneName);
    return it == m_boneIndex.end() ? nullptr : it->second.get();
}

AnimatorRuntime::StateData* AnimatorRuntime::GetStateData(int layer, int stateNameHash) const {
    const LayerData* layerData = nullptr;
    StateData* stateData = nullptr;
    GetStateLayerData(layer, stateNameHash, layerData, stateData);
    return stateData;
}

bool AnimatorRuntime::GetStateLayerData(int layer, int stateHash, const LayerData*& layerData,
                                        StateData*& stateData) const {
    const_cast<AnimatorRuntime*>(this)->LoadData();
    layerData = nullptr;
    stateData = nullptr;
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return false;
    // From here layerData is set even when the state lookup fails, so a false result with a
    // non-null layer means an unknown state and one with a null layer means a bad index.
    layerData = &layers[static_cast<std::size_t>(layer)];
    auto it = layerData->stateDataIndex.find(stateHash);
    if (it == layerData->stateDataIndex.end()) return false;
    stateData = it->second;
    return true;
}

float AnimatorRuntime::GetDuration(int layer, int stateNameHash) const {
    const StateData* state = GetStateData(layer, stateNameHash);
    return state ? state->duration : 0.0f;
}

AnimatorRuntime::LayerPlaying* AnimatorRuntime::GetLayerPlayingState(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layerPlaying.size())) return nullptr;
    return layerPlaying[static_cast<std::size_t>(layer)].get();
}

const AnimatorRuntime::ParameterData* AnimatorRuntime::GetParamaterData(std::string_view paramName) const {
    // An empty name is answered here without being hashed, so it can't match a parameter.
    if (paramName.empty()) return nullptr;
    return GetParamaterData(engine::Animator::StringToHash(paramName));
}

const AnimatorRuntime::ParameterData* AnimatorRuntime::GetParamaterData(int paramId) const {
    const_cast<AnimatorRuntime*>(this)->LoadData();
    auto it = m_parameterIndex.find(paramId);
    return it == m_parameterIndex.end() ? nullptr : &parameterDatas[static_cast<std::size_t>(it->second)];
}

float AnimatorRuntime::Evaluate(const FloatSourcePtr& source, float fallback) const {
    float value = fallback;
    // The value is assigned only once GetValue has returned, so an evaluation that fails part way
    // leaves the fallback in place.
    engine::GuardedCall("an animator speed source", [&] { value = source->GetValue(variableTable()); });
    return value;
}

void AnimatorRuntime::SetSpeedParameter(int speedParamId, float speed) {
    engine::Animator* a = animator.get();
    // A state without a speed parameter plays at its own speed: nothing to write.
    if (a == nullptr || m_parameterIndex.count(speedParamId) == 0) return;
    // This goes straight to the animator and past parameterValues, so GetValue does not report the
    // speed and no smoothing applies to it.
    a->SetFloat(speedParamId, speed);
}

void AnimatorRuntime::CrossFade(int layer, int stateHash, const std::string& stateName, float normalizedTime,
                                float speed, float overrideCrossFade, bool loop) {
    CrossFadeInternal(layer, stateHash, stateName, normalizedTime, nullptr, speed, overrideCrossFade, loop);
}

void AnimatorRuntime::CrossFade(int layer, int stateHash, const std::string& stateName, float normalizedTime,
                                const FloatSourcePtr& speedVar, float overrideCrossFade, bool loop) {
    CrossFadeInternal(layer, stateHash, stateName, normalizedTime, speedVar, 1.0f, overrideCrossFade, loop);
}

void AnimatorRuntime::CrossFadeInternal(int layer, int stateHash, const std::string& stateName,
                                        float normalizedTime, const FloatSourcePtr& speedVar, float speed,
                                        float overrideCrossFade, bool loop) {
    LayerPlaying* playing = GetLayerPlayingState(layer);
    if (playing == nullptr) return;
    // For a loop of the state already playing, the start time, fade length and speed arguments are
    // ignored and only the speed source is swapped. Without loop, the same state is started again.
    if (playing->stateNameHash == stateHash && loop) {
        playing->playSpeedVar = speedVar;  // a looping state is not restarted
        return;
    }
    if (speedVar) speed = Evaluate(speedVar, speed);
    StateData* state = GetStateData(layer, stateHash);
    if (state == nullptr) {
        engine::Debug::LogError("Cross Fade In Error To Layer " + std::to_string(layer) + " State " +
                                stateName);
        return;
    }
    // A negative override selects the default, so -1 uses defaultCrossFade while 0 is a real
    // request for a fade of no length.
    const float transition = overrideCrossFade >= 0.0f ? overrideCrossFade : defaultCrossFade;
    if (engine::Animator* a = animator.get()) {
        if (playing->stateNameHash == -1) {
            a->Play(stateHash, layer, normalizedTime);
        } else {
            a->CrossFade(stateHash, transition, layer, normalizedTime);
        }
    }
    playing->stateName = stateName;
    playing->stateNameHash = stateHash;
    playing->playSpeedVar = speedVar;
    playing->stateData = state;
    SetSpeedParameter(state->speedParamId, speed);
    // The speed parameter is written before this step of zero length, which makes the animator
    // take up the new state without moving it forward.
    if (engine::Animator* a = animator.get()) a->Update(0.0f);
    // Time gathered while the model was hidden or idle belongs to what played before. If it
    // stayed, the next step would push the new state ahead by that amount.
    m_animatorDT = 0.0f;
}

void AnimatorRuntime::SetAnimatorState(int layer, int stateHash, const std::string& stateName,
                                       float normalizedTime, float speed, bool /*playing*/) {
    LayerPlaying* playing = GetLayerPlayingState(layer);
    if (playing == nullptr) return;
    playing->stateName = stateName;
    playing->stateNameHash = stateHash;
    engine::Animator* a = animator.get();
    // The state is set with no fade, even if the layer already plays it. The call goes through for
    // a hash missing from the baked data too; only the speed write needs the state's record.
    if (a != nullptr) a->Play(stateHash, layer, normalizedTime);
    if (const StateData* state = GetStateData(layer, stateHash))
        SetSpeedParameter(state->speedParamId, speed);
    if (a != nullptr) a->Update(0.0f);
    m_animatorDT = 0.0f;
}

void AnimatorRuntime::SetWeight(int layer, float weight, float duration) {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return;
    LayerPlaying* playing = GetLayerPlayingState(layer);
    if (playing == nullptr) return;
    if (!std::isfinite(weight)) weight = 0.0f;
    playing->toWeight = weight;
    // The speed is fixed from the present weight so that the move takes the given time: 0 to 1
    // over 0.1 seconds gives 10 per second, and an update of 0.02 seconds moves the weight by 0.2.
    // Asking for the weight already held gives speed 0 and so no write.
    playing->weightSpeed = duration > 0.0f ? std::fabs(playing->weight - weight) / duration
                                           : std::numeric_limits<float>::max();  // jumps on the next update
}

void AnimatorRuntime::SetValue(int paramId, Numeric value, float smoothSpeed) {
    LoadData();
    auto it = m_parameterIndex.find(paramId);
    // An unknown id is dropped silently here, whereas GetValue logs an error for it.
    if (it == m_parameterIndex.end()) return;
    const auto index = static_cast<std::size_t>(it->second);
    ParameterValue& record = parameterValues[index];
    record.value = value;
    record.smoothSpeed = smoothSpeed;
    // The flag keeps an index from entering m_paramToMut twice, which would smooth the parameter
    // twice in one update.
    if (!m_touched[index]) {
        m_touched[index] = true;
        m_paramToMut.push_back(static_cast<int>(index));
    }
}

void AnimatorRuntime::SetValue(std::string_view paraName, Numeric value, float smoothSpeed) {
    SetValue(engine::Animator::StringToHash(paraName), value, smoothSpeed);
}

Numeric AnimatorRuntime::GetValue(int paramId) const {
    const_cast<AnimatorRuntime*>(this)->LoadData();
    auto it = m_parameterIndex.find(paramId);
    // Returns the target last set, not the smoothed value the animator has been given so far.
    if (it != m_parameterIndex.end()) return parameterValues[static_cast<std::size_t>(it->second)].value;
    StateMachine* machine = stateMachine();
    engine::Debug::LogError("Parameter " + std::to_string(paramId) + " Not Exist - " +
                            (machine ? machine->ToString() : std::string()));
    return Numeric(0);
}

Numeric AnimatorRuntime::GetValue(std::string_view paramName) const {
    const_cast<AnimatorRuntime*>(this)->LoadData();
    auto it = m_parameterIndex.find(engine::Animator::StringToHash(paramName));
    if (it != m_parameterIndex.end()) return parameterValues[static_cast<std::size_t>(it->second)].value;
    StateMachine* machine = stateMachine();
    engine::Debug::LogError("Parameter " + std::string(paramName) + " Not Exist - " +
                            (machine ? machine->ToString() : std::string()));
    return Numeric(0);
}

void AnimatorRuntime::Send(const ParameterData& data, const Numeric& value) {
    engine::Animator* a = animator.get();
    if (a == nullptr) return;
    // The parameter's declared type picks the call, whatever kind the Numeric has, which lets a
    // float reset value reach a bool or int parameter.
    switch (data.type) {
        case AnimatorControllerParameterType::Int:
            a->SetInteger(data.nameHash, value.intValue());
            break;
        case AnimatorControllerParameterType::Bool:
            a->SetBool(data.nameHash, value.boolValue());
            break;
        case AnimatorControllerParameterType::Trigger:
            // A trigger is only ever set from here: a false value updates the record but is not
            // passed on.
            if (value.boolValue()) a->SetTrigger(data.nameHash);
            break;
        default:
            a->SetFloat(data.nameHash, value.value());
            break;
    }
}

bool AnimatorRuntime::UpdateParameter(ParameterValue& record) {
    if (Settled(record.displayValue, record.value)) return true;
    Numeric next = record.value;
    if (record.smoothSpeed > 0.0f) {
        const float from = record.displayValue.value();
        // Each step covers a share of the gap that is left, so the value slows as it nears the
        // target. From 0 to 1 with a smoothing of 0.1 and steps of 0.02 seconds it goes 0.2, 0.36,
        // 0.488.
        const float smoothed = engine::Mathf::Lerp(from, record.value.value(), m_dt / record.smoothSpeed);
        // Float steps can stall just short of the target (the step rounds away); then take the target.
        if (!(smoothed == from && m_dt > 0.0f)) next = OfKind(record.value.type, smoothed);
    }
    record.displayValue = next;
    Send(parameterDatas[static_cast<std::size_t>(record.index)], next);
    return false;
}

void AnimatorRuntime::SynchronizeVariable() {
    for (int index : m_paramToMut) UpdateParameter(parameterValues[static_cast<std::size_t>(index)]);
}

bool AnimatorRuntime::AnyRendererVisible() const {
    return std::any_of(m_smrs.begin(), m_smrs.end(), [](const auto& smr) {
        const engine::SkinnedMeshRenderer* r = smr.get();
        return r != nullptr && r->isVisible();
    });
}

void AnimatorRuntime::LateUpdate() {
    UpdateRuntime(engine::Time::deltaTime());
}

void AnimatorRuntime::UpdateRuntime(float frameDelta) {
    if (!added()) return;
    StateMachine* machine = stateMachine();
    if (machine == nullptr) return;
    // While paused the step is 0, so weights hold still and no time is gathered, yet the speed
    // sources below are still read.
    m_dt = machine->paused() ? 0.0f : machine->playSpeed * frameDelta;
    if (!std::isfinite(m_dt)) m_dt = 0.0f;
    engine::Animator* a = animator.get();
    for (std::size_t i = 0; i < layerPlaying.size(); ++i) {
        LayerPlaying* playing = layerPlaying[i].get();
        if (playing == nullptr) continue;
        // A weightSpeed of 0 marks a layer at rest and skips the write, so the animator gets
        // weights only while a layer is moving.
        if (i > 0 && playing->weightSpeed > 0.0f) {
            // Layer 0's weight is never written.
            playing->weight = engine::Mathf::MoveTowards(playing->weight, playing->toWeight,
                                                         std::max(0.0f, m_dt) * playing->weightSpeed);
            if (a != nullptr) a->SetLayerWeight(static_cast<int>(i), engine::Mathf::Clamp01(playing->weight));
            if (playing->weight == playing->toWeight) playing->weightSpeed = 0.0f;
        }
        if (playing->playSpeedVar && playing->stateData != nullptr) {
            float speed = 0.0f;
            // When the source fails the parameter keeps its last speed, since writing the initial
            // 0 would freeze the state.
            if (engine::GuardedCall("an animator speed source",
                                    [&] { speed = playing->playSpeedVar->GetValue(variableTable()); }))
                SetSpeedParameter(playing->stateData->speedParamId, speed);
        }
    }
    // Time is gathered on every update, even those that don't step the animator. After three
    // hidden updates of 0.02 seconds, the first visible one steps by 0.08 and the pose catches up
    // with the logic.
    m_animatorDT += m_dt;
    if (m_playing <= 0) return;
    // Parameters go out before the step so that the animator evaluates its transitions with this
    // update's values.
    if (!machine->paused()) SynchronizeVariable();
    if (a != nullptr && (AnyRendererVisible() || debug_disable_offscreen_optimization)) {
        a->Update(m_animatorDT);
        m_animatorDT = 0.0f;
    }
}

void AnimatorRuntime::SaveData() {
    engine::Animator* a = animator.get();
    const engine::AnimatorController* controller = a ? a->controller.get() : nullptr;
    if (controller == nullptr) return;
    layers.clear();
    for (const auto& layerDef : controller->layers) {
        LayerData layer;
        for (const auto& stateDef : layerDef.states) {
            StateData state;
            state.name = stateDef.name;
            state.nameHash = engine::Animator::StringToHash(stateDef.name);
            state.duration = stateDef.length;
            // A state with no speed parameter gets id 0, which SetSpeedParameter ignores unless a
            // parameter has that hash.
            state.speedParamId =
                stateDef.speedParameter.empty() ? 0 : engine::Animator::StringToHash(stateDef.speedParameter);
            for (std::size_t t = 0; t < stateDef.transitions.size(); ++t) {
                const auto& def = stateDef.transitions[t];
                state.transits.push_back({def.destination, engine::Animator::StringToHash(def.destination),
                                          static_cast<int>(t), def.exitTime, def.duration});
            }
            // The transitions are reordered, so the position each had in the controller is kept in
            // its index field.
            std::sort(state.transits.begin(), state.transits.end());
            layer.states.push_back(std::move(state));
        }
        layers.push_back(std::move(layer));
    }
    parameterDatas.clear();
    for (std::size_t i = 0; i < controller->parameters.size(); ++i) {
        const auto& def = controller->parameters[i];
        parameterDatas.push_back(
            {static_cast<int>(i), def.name, engine::Animator::StringToHash(def.name), def.type});
    }
    // The indexes and the layers' playing records point into the baked data: rebuild them.
    std::vector<std::unique_ptr<LayerPlaying>> kept = std::move(layerPlaying);
    // LoadData returns at once while this flag is set. Clearing it rebuilds the indexes, reads
    // parameter values from the animator again and empties the layer slots, which is why the
    // playing records were moved out first.
    m_loaded = false;
    LoadData();
    for (std::size_t i = 0; i < kept.size() && i < layerPlaying.size(); ++i) {
        if (!kept[i]) continue;
        // The old pointer refers to a state that layers.clear() destroyed, so it is looked up
        // again by hash. If the state no longer exists it becomes null, and UpdateRuntime then
        // skips the layer's speed source.
        kept[i]->stateData = GetStateData(static_cast<int>(i), kept[i]->stateNameHash);
        layerPlaying[i] = std::move(kept[i]);
    }
}

Class<AnimatorRuntime*>::Ref DefaultAnimatorRuntimeRef() {
    // This function serves as a default member initialiser, so it can run whenever a task or
    // action data object is built; the types are therefore registered here before the catalog is
    // asked for the variable.
    RegisterPresentationTypes();
    return Class<AnimatorRuntime*>::Ref(VariableCatalog::Instance().Create(kAnimatorRuntimeVariable));
}

}  // namespace ActionPlayer
