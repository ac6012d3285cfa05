/*
 * Plays a layered state machine compiled from a controller. Build turns the controller's names
 * into indexes and hashes, and runs lazily through EnsureBuilt, even from const queries. Each
 * Update advances every layer's normalized times, then finishes a running cross-fade or looks for
 * a transition to take. Play and CrossFade change a layer directly, after ResolveLayer has found
 * it. In each layer a negative next means that no cross-fade is running, and Begin is what starts
 * one; the query methods read the same fields.
 */
#include "engine/animator.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/field_visitor.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/node.h"
#include "engine/time.h"
#include "engine/type_registry.h"

namespace engine {

namespace {

// Precomputes the eight shift-and-xor steps for each byte value, so that hashing needs one lookup
// per byte.
std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// NaN and both infinities become 0, which keeps a bad number from spreading through times and
// weights that are accumulated or multiplied.
float Finite(float value) {
    return std::isfinite(value) ? value : 0.0f;
}

// Converts normalized time to seconds in the clip. With length 4, a time of 2.25 gives 1 second
// when looping and 4 when not. Because floor rounds down, a looping -0.25 gives 3 seconds.
float ClipTime(float normalizedTime, float length, bool loop) {
    if (length <= 0.0f) return 0.0f;
    const float t = loop ? normalizedTime - std::floor(normalizedTime) : Mathf::Clamp01(normalizedTime);
    return t * length;
}

}  // namespace

// Standard CRC-32 over the bytes of the name, so it is case-sensitive and stable between runs:
// "123456789" gives 0xCBF43926.
int Animator::StringToHash(std::string_view name) {
    static const auto table = MakeCrcTable();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char ch : name) crc = table[(crc ^ ch) & 0xFFu] ^ (crc >> 8);
    crc ^= 0xFFFFFFFFu;
    int hash;
    // Copies the bits unchanged into a signed int, so hashes can be negative; the example above
    // becomes -873187034.
    std::memcpy(&hash, &crc, sizeof hash);
    return hash;
}

void Animator::VisitFields(FieldVisitor& v) {
    v.Field("controller", controller);
    v.Field("speed", speed);
}

// Compares only the controller reference. Assigning another controller causes a rebuild at the
// next call, but edits inside the same controller stay unnoticed until Rebind.
void Animator::EnsureBuilt() const {
    if (!built_ || !(builtFrom_ == controller)) Build();
}

// Rebuilds unconditionally: parameters return to their defaults and layers to their start states,
// and running cross-fades are gone.
void Animator::Rebind() {
    Build();
}

void Animator::Build() const {
    // Recorded before the null check, so an animator without a controller counts as built and does
    // not repeat this work on every call.
    built_ = true;
    builtFrom_ = controller;
    layers_.clear();
    parameters_.clear();
    parameterDefinitions_.clear();
    parameterByHash_.clear();
    const AnimatorController* source = controller.get();
    if (source == nullptr) return;
    // A copy of its own, which supplies GetParameter's results and the names in warnings.
    parameterDefinitions_ = source->parameters;
    std::map<std::string, int> parameterByName;
    for (std::size_t i = 0; i < source->parameters.size(); ++i) {
        const auto& def = source->parameters[i];
        Parameter p;
        p.type = def.type;
        p.f = def.defaultFloat;
        p.i = def.defaultInt;
        p.b = def.defaultBool;
        parameters_.push_back(p);
        // emplace keeps the first entry, so of two parameters with the same name or hash only the
        // earlier can be reached; the later still takes up its index.
        parameterByHash_.emplace(StringToHash(def.name), static_cast<int>(i));
        parameterByName.emplace(def.name, static_cast<int>(i));
    }
    // Returns -1 for an unknown name. A condition with -1 blocks its transition, whereas a speed
    // parameter with -1 is left out of the product.
    auto parameterIndex = [&](const std::string& name) {
        auto it = parameterByName.find(name);
        return it == parameterByName.end() ? -1 : it->second;
    };
    for (std::size_t l = 0; l < source->layers.size(); ++l) {
        const auto& def = source->layers[l];
        Layer layer;
        // The first layer has full weight whatever its data says; SetLayerWeight keeps to the same
        // rule.
        layer.weight = l == 0 ? 1.0f : Mathf::Clamp01(Finite(def.defaultWeight));
        std::map<std::string, int> stateByName;
        for (const auto& s : def.states) {
            const int index = static_cast<int>(layer.states.size());
            State state;
            state.hash = StringToHash(s.name);
            // An unusable length becomes 0, which Advance treats as a state whose time stands
            // still.
            state.length = std::isfinite(s.length) && s.length > 0.0f ? s.length : 0.0f;
            state.speed = Finite(s.speed);
            state.speedParameter = s.speedParameter.empty() ? -1 : parameterIndex(s.speedParameter);
            state.loop = s.loop;
            layer.states.push_back(std::move(state));
            layer.byHash.emplace(layer.states.back().hash, index);
            stateByName.emplace(s.name, index);
        }
        // Transitions need a second pass because they may lead to a state further down the list,
        // whose index is unknown until all states are in. The first pass adds one entry per
        // definition, so s indexes both lists.
        for (std::size_t s = 0; s < def.states.size(); ++s) {
            for (const auto& t : def.states[s].transitions) {
                auto dest = stateByName.find(t.destination);
                if (dest == stateByName.end()) continue;  // refused by validation; skipped in code-built data
                Transition transition;
                transition.destination = dest->second;
                transition.hasExitTime = t.hasExitTime;
                transition.exitTime = Finite(t.exitTime);
                transition.duration = std::isfinite(t.duration) && t.duration > 0.0f ? t.duration : 0.0f;
                for (const auto& c : t.conditions) {
                    transition.conditions.push_back({parameterIndex(c.parameter), c.mode, c.threshold});
                }
                layer.states[s].transitions.push_back(std::move(transition));
            }
        }
        if (!layer.states.empty()) {
            auto start = stateByName.find(def.defaultState);
            // An unknown default state falls back to the first one.
            layer.current = start == stateByName.end() ? 0 : start->second;
        }
        layers_.push_back(std::move(layer));
    }
}

const Animator::Layer* Animator::LayerAt(int layer) const {
    EnsureBuilt();
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return nullptr;
    return &layers_[static_cast<std::size_t>(layer)];
}

Animator::Layer* Animator::LayerAt(int layer) {
    // Shares the build and the bounds check with the const overload. Casting const away is valid
    // because this animator is not const here.
    return const_cast<Layer*>(static_cast<const Animator*>(this)->LayerAt(layer));
}

// Warns once per id, so a call repeated each frame does not flood the log. Both messages of
// FindParameter share the id: after one has been logged, the other stays silent for it.
void Animator::Warn(int id, const std::string& message) const {
    if (!warned_.insert(id).second) return;
    Debug::LogWarning("Animator '" + name() + "': " + message);
}

// A layer of 0 or more must exist and contain the state. A negative layer means a search, and the
// lowest layer with the state wins. Returns -1 after logging a warning; unlike Warn, it repeats
// the message on each failure.
int Animator::ResolveLayer(int stateHash, int layer, const char* call) const {
    EnsureBuilt();
    if (layer >= 0) {
        const Layer* l = LayerAt(layer);
        if (l == nullptr) {
            Debug::LogWarning(std::string(call) + ": layer " + std::to_string(layer) + " does not exist");
            return -1;
        }
        if (l->byHash.count(stateHash) == 0) {
            Debug::LogWarning(std::string(call) + ": state " + std::to_string(stateHash) +
                              " is not in layer " + std::to_string(layer));
            return -1;
        }
        return layer;
    }
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        if (layers_[i].byHash.count(stateHash) != 0) return static_cast<int>(i);
    }
    Debug::LogWarning(std::string(call) + ": state " + std::to_string(stateHash) + " could not be found");
    return -1;
}

// Getters and setters share this lookup, hence a writable pointer from a const method. It points
// into parameters_, so it must not be kept across a rebuild.
Animator::Parameter* Animator::FindParameter(int id, AnimatorControllerParameterType type,
                                             bool triggerAsBool) const {
    EnsureBuilt();
    auto it = parameterByHash_.find(id);
    if (it == parameterByHash_.end()) {
        Warn(id, "parameter " + std::to_string(id) + " does not exist");
        return nullptr;
    }
    Parameter& p = parameters_[static_cast<std::size_t>(it->second)];
    // GetBool is the caller that asks for this exception: it can read a trigger, while SetBool on
    // a trigger is refused.
    const bool fits = p.type == type || (triggerAsBool && type == AnimatorControllerParameterType::Bool &&
                                         p.type == AnimatorControllerParameterType::Trigger);
    if (!fits) {
        Warn(id, "parameter " + parameterDefinitions_[static_cast<std::size_t>(it->second)].name +
                     " is of another type");
        return nullptr;
    }
    return &p;
}

void Animator::SetFloat(int id, float value) {
    if (Parameter* p = FindParameter(id, AnimatorControllerParameterType::Float, false)) p->f = value;
}
void Animator::SetInteger(int id, int value) {
    if (Parameter* p = FindParameter(id, AnimatorControllerParameterType::Int, false)) p->i = value;
}
void Animator::SetBool(int id, bool value) {
    if (Parameter* p = FindParameter(id, AnimatorControllerParameterType::Bool, false)) p->b = value;
}
// A trigger is stored in the bool slot and stays set until a transition uses it up or ResetTrigger
// clears it.
void Animator::SetTrigger(int id) {
    if (Parameter* p = FindParameter(id, AnimatorControllerParameterType::Trigger, false)) p->b = true;
}
void Animator::ResetTrigger(int id) {
    if (Parameter* p = FindParameter(id, AnimatorControllerParameterType::Trigger, false)) p->b = false;
}
float Animator::GetFloat(int id) const {
    const Parameter* p = FindParameter(id, AnimatorControllerParameterType::Float, false);
    return p ? p->f : 0.0f;
}
int Animator::GetInteger(int id) const {
    const Parameter* p = FindParameter(id, AnimatorControllerParameterType::Int, false);
    return p ? p->i : 0;
}
bool Animator::GetBool(int id) const {
    const Parameter* p = FindParameter(id, AnimatorControllerParameterType::Bool, true);
    return p ? p->b : false;
}

int Animator::layerCount() const {
    EnsureBuilt();
    return static_cast<int>(layers_.size());
}

int Animator::parameterCount() const {
    EnsureBuilt();
    return static_cast<int>(parameterDefinitions_.size());
}

// The pointer refers to the animator's own copy and dangles once a rebuild replaces it. Null for
// an index out of range.
const AnimatorParameterDefinition* Animator::GetParameter(int index) const {
    EnsureBuilt();
    if (index < 0 || index >= static_cast<int>(parameterDefinitions_.size())) return nullptr;
    return &parameterDefinitions_[static_cast<std::size_t>(index)];
}

bool Animator::HasState(int layer, int stateHash) const {
    const Layer* l = LayerAt(layer);
    return l != nullptr && l->byHash.count(stateHash) != 0;
}

void Animator::SetLayerWeight(int layer, float weight) {
    Layer* l = LayerAt(layer);
    if (l == nullptr) {
        Debug::LogWarning("Animator.SetLayerWeight: layer " + std::to_string(layer) + " does not exist");
        return;
    }
    // Ignored without a warning: the base layer's weight stays at 1.
    if (layer == 0) return;
    l->weight = Mathf::Clamp01(Finite(weight));
}

float Animator::GetLayerWeight(int layer) const {
    const Layer* l = LayerAt(layer);
    return l ? l->weight : 0.0f;
}

// Switches at once, dropping a running cross-fade. The time is kept as given, even below 0 or
// above 1; ClipTime maps it into the clip when a pose is read.
void Animator::Play(int stateHash, int layer, float normalizedTime) {
    const int index = ResolveLayer(stateHash, layer, "Animator.Play");
    if (index < 0) return;
    Layer& l = layers_[static_cast<std::size_t>(index)];
    l.current = l.byHash.at(stateHash);
    l.time = Finite(normalizedTime);
    l.next = -1;
}

void Animator::CrossFade(int stateHash, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset) {
    const int index = ResolveLayer(stateHash, layer, "Animator.CrossFade");
    if (index < 0) return;
    Layer& l = layers_[static_cast<std::size_t>(index)];
    // A second cross-fade first completes the running one, so its destination becomes the source
    // and the blend reached so far is dropped.
    if (l.next >= 0) {
        l.current = l.next;
        l.time = l.nextTime;
        l.next = -1;
    }
    const float fraction = std::isfinite(normalizedTransitionDuration) && normalizedTransitionDuration > 0.0f
                               ? normalizedTransitionDuration
                               : 0.0f;
    // The duration is a fraction of the source state's length: 0.25 of a 2 second state is 0.5
    // seconds. A source of length 0 gives 0, and Begin then switches immediately.
    const float sourceLength = l.current >= 0 ? l.states[static_cast<std::size_t>(l.current)].length : 0.0f;
    Begin(l, l.byHash.at(stateHash), fraction * sourceLength, Finite(normalizedTimeOffset));
}

void Animator::Begin(Layer& layer, int destination, float seconds, float offset) {
    // Written as a negation so that NaN also switches at once. A running cross-fade therefore has
    // a duration above 0, which the divisions by duration in the query methods rely on.
    if (!(seconds > 0.0f) || layer.current < 0) {
        layer.current = destination;
        layer.time = offset;
        layer.next = -1;
        return;
    }
    layer.next = destination;
    layer.nextTime = offset;
    layer.elapsed = 0.0f;
    layer.duration = seconds;
}

// Multiplies state speed, animator speed and the optional parameter: 2 * 0.5 * 3 is 3. The
// parameter's float slot is read whatever its type, and a product that is not finite counts as 0.
float Animator::StateSpeed(const State& state) const {
    float s = state.speed * speed;
    if (state.speedParameter >= 0) s *= parameters_[static_cast<std::size_t>(state.speedParameter)].f;
    return Finite(s);
}

// Works in multiples of the state's length: 0.1 seconds at speed 2 in a 4 second state adds 0.05.
// The result is not wrapped, so 2.25 means a quarter into the third loop, which TransitionDue
// needs. An overflowing step keeps the old time.
float Animator::Advance(const State& state, float normalizedTime, float deltaTime) const {
    if (state.length <= 0.0f) return normalizedTime;
    const float t = normalizedTime + deltaTime * StateSpeed(state) / state.length;
    return std::isfinite(t) ? t : normalizedTime;
}

void Animator::Update() {
    Update(Time::deltaTime());
}

void Animator::Update(float deltaTime) {
    EnsureBuilt();
    // A delta that is not finite counts as 0: times stand still, but transitions are still
    // checked.
    const float dt = Finite(deltaTime);
    for (Layer& layer : layers_) StepLayer(layer, dt);
}

void Animator::StepLayer(Layer& layer, float dt) {
    if (layer.current < 0) return;
    // TransitionDue compares this with the new time to see whether the exit time was crossed in
    // this step.
    const float before = layer.time;
    layer.time = Advance(layer.states[static_cast<std::size_t>(layer.current)], layer.time, dt);
    if (layer.next >= 0) {
        layer.nextTime = Advance(layer.states[static_cast<std::size_t>(layer.next)], layer.nextTime, dt);
        // The fade runs on elapsed seconds, independent of state speeds, and the absolute value
        // lets it finish when time runs backwards. With a duration of 0.5 and steps of 0.2, it
        // ends on the third step.
        layer.elapsed += std::fabs(dt);
        if (layer.elapsed >= layer.duration) {
            layer.current = layer.next;
            // The destination carries on from the time it reached during the fade, so its clip
            // does not restart.
            layer.time = layer.nextTime;
            layer.next = -1;
        }
        return;  // a cross-fade under way is not interrupted by the source's transitions
    }
    const State& state = layer.states[static_cast<std::size_t>(layer.current)];
    // List order is priority: the first transition that is due and whose conditions hold is taken,
    // and at most one per step.
    for (const Transition& t : state.transitions) {
        if (!TransitionDue(layer, t, before) || !ConditionsHold(t)) continue;
        // Triggers are cleared only when the transition is taken, so a failed check does not lose
        // them. Layers step in order and share the parameters, so an earlier layer can use up a
        // trigger before a later one sees it. The indexes are valid because ConditionsHold rejects
        // negative ones.
        for (const Condition& c : t.conditions) {
            Parameter& p = parameters_[static_cast<std::size_t>(c.parameter)];
            if (p.type == AnimatorControllerParameterType::Trigger) p.b = false;  // a trigger is used up
        }
        Begin(layer, t.destination, t.duration, 0.0f);
        return;
    }
}

// Without an exit time, only the conditions decide. For a looping state the result is true just in
// the step that crosses the exit time, so conditions that fail in that step have to wait for
// another crossing, if there is one.
bool Animator::TransitionDue(const Layer& layer, const Transition& t, float before) const {
    if (!t.hasExitTime) return true;
    const State& state = layer.states[static_cast<std::size_t>(layer.current)];
    const float now = layer.time;
    // From 1 upwards the exit time counts whole loops and is crossed once going forward: 2.5 means
    // halfway through the third loop. Below 1 the floors compare loop counts: with 0.75, a step
    // from 0.7 to 0.8 goes from -1 to 0 and is due, 0.8 to 0.9 stays at 0, and 1.7 to 1.8 is due
    // again.
    if (!state.loop || t.exitTime >= 1.0f) {
        // Once past its exit time a non-looping state may leave whenever the conditions hold.
        return state.loop ? (before < t.exitTime && now >= t.exitTime) : now >= t.exitTime;
    }
    // A looping state passes its exit time once per loop.
    return now >= t.exitTime && std::floor(now - t.exitTime) > std::floor(before - t.exitTime);
}

// All conditions must hold, and an empty list passes. With no exit time either, such a transition
// leaves at the state's first step outside a cross-fade.
bool Animator::ConditionsHold(const Transition& t) const {
    for (const Condition& c : t.conditions) {
        // The name matched no parameter during the build, so the transition cannot be taken by its
        // conditions.
        if (c.parameter < 0) return false;
        const Parameter& p = parameters_[static_cast<std::size_t>(c.parameter)];
        // Integers are compared as floats, which is exact up to 2^24 in magnitude. Equals and
        // NotEqual use no tolerance.
        const float value = p.type == AnimatorControllerParameterType::Int ? static_cast<float>(p.i) : p.f;
        bool holds = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                holds = p.b;
                break;
            case AnimatorConditionMode::IfNot:
                holds = !p.b;
                break;
            case AnimatorConditionMode::Greater:
                holds = value > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                holds = value < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                holds = value == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                holds = value != c.threshold;
                break;
        }
        if (!holds) return false;
    }
    return true;
}

// A negative state, such as next outside a cross-fade, gives a default info with valid left unset
// by this method. The normalized time is passed on unwrapped, so its whole part counts loops.
AnimatorStateInfo Animator::Info(const Layer& layer, int state, float time) const {
    AnimatorStateInfo info;
    if (state < 0) return info;
    const State& s = layer.states[static_cast<std::size_t>(state)];
    info.valid = true;
    info.shortNameHash = s.hash;
    info.normalizedTime = time;
    info.length = s.length;
    info.speed = StateSpeed(s);
    info.loop = s.loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    const Layer* l = LayerAt(layer);
    return l ? Info(*l, l->current, l->time) : AnimatorStateInfo{};
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    const Layer* l = LayerAt(layer);
    return l ? Info(*l, l->next, l->nextTime) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
    const Layer* l = LayerAt(layer);
    return l != nullptr && l->next >= 0;
}

AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int layer) const {
    AnimatorTransitionInfo info;
    const Layer* l = LayerAt(layer);
    if (l == nullptr || l->next < 0) return info;
    info.valid = true;
    info.destinationHash = l->states[static_cast<std::size_t>(l->next)].hash;
    info.duration = l->duration;
    // Progress of the fade from 0 to 1; duration is above 0 here because Begin stores nothing else
    // for a running fade.
    info.normalizedTime = Mathf::Clamp01(l->elapsed / l->duration);
    return info;
}

// Yields one entry with weight 1, or source then destination during a cross-fade, with weights
// adding up to 1. The layer's own weight is not included; GetLayerWeight supplies that.
std::vector<AnimatorPoseEntry> Animator::GetLayerPose(int layer) const {
    std::vector<AnimatorPoseEntry> pose;
    const Layer* l = LayerAt(layer);
    if (l == nullptr || l->current < 0) return pose;
    const State& cur = l->states[static_cast<std::size_t>(l->current)];
    if (l->next < 0) {
        pose.push_back({cur.hash, ClipTime(l->time, cur.length, cur.loop), 1.0f});
        return pose;
    }
    const State& next = l->states[static_cast<std::size_t>(l->next)];
    // With 0.2 of 0.5 seconds elapsed the blend is 0.4, so the source weighs 0.6 and the
    // destination 0.4.
    const float blend = Mathf::Clamp01(l->elapsed / l->duration);
    pose.push_back({cur.hash, ClipTime(l->time, cur.length, cur.loop), 1.0f - blend});
    pose.push_back({next.hash, ClipTime(l->nextTime, next.length, next.loop), blend});
    return pose;
}

namespace {
// Searches depth first and does not test the starting node itself. A match deep under the first
// child wins over a direct second child of the same name.
Node* FindBelow(const Node& node, std::string_view name) {
    for (const auto& child : node.children()) {
        if (child->name() == name) return child.get();
        if (Node* found = FindBelow(*child, name)) return found;
    }
    return nullptr;
}
}  // namespace

// Walks the tree anew on each call and returns null when no descendant has the name.
Node* Animator::FindBone(std::string_view boneName) const {
    return FindBelow(node(), boneName);
}

FRAY_REGISTER_TYPE(Animator, "Animator", "Engine/Animator");

}  // namespace engine
