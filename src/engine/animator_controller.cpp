/*
 * Hands the controller's data types to a field visitor, each member under a string key, and checks
 * that a loaded controller is consistent. OnAfterLoad calls Validate, which first builds tables of
 * parameter names and types, then goes layer by layer, testing states, transitions and conditions
 * against them. Validate changes nothing in the controller and ends at the first fault by throwing
 * ArgumentException.
 */
#include "engine/animator_controller.h"

#include <cmath>
#include <map>

#include "engine/animator.h"
#include "engine/exception.h"
#include "engine/type_registry.h"

namespace engine {

void AnimatorCondition::VisitFields(FieldVisitor& v) {
    v.Field("parameter", parameter);
    v.Field("mode", mode);
    v.Field("threshold", threshold);
}

void AnimatorTransition::VisitFields(FieldVisitor& v) {
    v.Field("destination", destination);
    v.Field("hasExitTime", hasExitTime);
    v.Field("exitTime", exitTime);
    v.Field("duration", duration);
    v.Field("conditions", conditions);
}

void AnimatorStateDefinition::VisitFields(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("length", length);
    v.Field("speed", speed);
    v.Field("speedParameter", speedParameter);
    v.Field("loop", loop);
    v.Field("transitions", transitions);
}

void AnimatorLayerDefinition::VisitFields(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("defaultWeight", defaultWeight);
    v.Field("defaultState", defaultState);
    v.Field("states", states);
}

void AnimatorParameterDefinition::VisitFields(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("type", type);
    v.Field("defaultFloat", defaultFloat);
    v.Field("defaultInt", defaultInt);
    v.Field("defaultBool", defaultBool);
}

// Layers can be visited before the parameters they refer to, because references are checked only
// in Validate, after loading.
void AnimatorController::VisitFields(FieldVisitor& v) {
    v.Field("layers", layers);
    v.Field("parameters", parameters);
}

namespace {

// Being noreturn matters to the callers: after a failed lookup they go on to use the iterator,
// which is sound only because this never comes back.
[[noreturn]] void Fault(const std::string& message) {
    throw ArgumentException(message);
}

// Zero passes. The finite test is needed because NaN < 0 is false, so NaN would slip through the
// second test.
void CheckNumber(float value, const std::string& what) {
    if (!std::isfinite(value) || value < 0.0f) Fault(what + " must be a finite number of at least 0");
}

// Names must be unique, and so must their hashes: lookups go by hash.
void CheckName(const std::string& name, const std::string& what, std::map<int, std::string>& seen) {
    if (name.empty()) Fault(what + " has no name");
    const int hash = Animator::StringToHash(name);
    // emplace keeps an existing entry, so on a clash `it` holds the earlier name. Comparing the
    // texts then tells a true duplicate from two different names sharing a hash.
    auto [it, fresh] = seen.emplace(hash, name);
    if (fresh) return;
    if (it->second == name) Fault(what + " '" + name + "' is defined twice");
    Fault(what + " '" + name + "' has the same hash as '" + it->second + "'");
}

bool IsNumber(AnimatorControllerParameterType type) {
    return type == AnimatorControllerParameterType::Float || type == AnimatorControllerParameterType::Int;
}

}  // namespace

void AnimatorController::Validate() const {
    std::map<int, std::string> parameterNames;
    std::map<std::string, AnimatorControllerParameterType> parameterTypes;
    for (const auto& p : parameters) {
        CheckName(p.name, "parameter", parameterNames);
        if (!std::isfinite(p.defaultFloat))
            Fault("parameter '" + p.name + "' has a default that is not finite");
        // Filled for all parameters before the layers are looked at, since speed parameters and
        // conditions need the types.
        parameterTypes[p.name] = p.type;
    }
    for (std::size_t l = 0; l < layers.size(); ++l) {
        const auto& layer = layers[l];
        const std::string where = "layer " + std::to_string(l);
        // NaN fails both range comparisons, so only the finite test catches it.
        if (!std::isfinite(layer.defaultWeight) || layer.defaultWeight < 0.0f || layer.defaultWeight > 1.0f)
            Fault(where + ": defaultWeight must lie in [0, 1]");
        // A fresh map for each layer: two layers may use the same state name, and a transition
        // can't lead into another layer.
        std::map<int, std::string> stateNames;
        // All state names go in before the transitions are checked, so a transition may point to a
        // state further down the list.
        for (const auto& state : layer.states) CheckName(state.name, where + ": state", stateNames);
        // The hash finds the candidate and the text confirms it, so an unknown name that merely
        // shares a state's hash is still rejected.
        auto known = [&](const std::string& name) {
            auto it = stateNames.find(Animator::StringToHash(name));
            return it != stateNames.end() && it->second == name;
        };
        // An empty defaultState is accepted, even for a layer without states.
        if (!layer.defaultState.empty() && !known(layer.defaultState))
            Fault(where + ": defaultState '" + layer.defaultState + "' is not a state of the layer");
        for (const auto& state : layer.states) {
            const std::string at = where + ", state '" + state.name + "'";
            CheckNumber(state.length, at + ": length");
            if (!std::isfinite(state.speed)) Fault(at + ": speed must be finite");
            if (!state.speedParameter.empty()) {
                auto it = parameterTypes.find(state.speedParameter);
                if (it == parameterTypes.end() || it->second != AnimatorControllerParameterType::Float)
                    Fault(at + ": speedParameter '" + state.speedParameter + "' is not a float parameter");
            }
            for (const auto& t : state.transitions) {
                const std::string tr = at + ", transition to '" + t.destination + "'";
                if (!known(t.destination)) Fault(tr + ": no such state in the layer");
                // Checked even when hasExitTime is false. Values above 1 are allowed.
                CheckNumber(t.exitTime, tr + ": exitTime");
                CheckNumber(t.duration, tr + ": duration");
                // With neither, nothing would decide when the transition fires.
                if (!t.hasExitTime && t.conditions.empty())
                    Fault(tr + ": a transition needs an exit time or a condition");
                for (const auto& c : t.conditions) {
                    auto it = parameterTypes.find(c.parameter);
                    if (it == parameterTypes.end()) Fault(tr + ": unknown parameter '" + c.parameter + "'");
                    const bool flagMode =
                        c.mode == AnimatorConditionMode::If || c.mode == AnimatorConditionMode::IfNot;
                    // Equal values mean a mismatch: If on a Float gives true == true and Greater
                    // on a Bool gives false == false, both faults, while If on a Trigger gives
                    // true == false and passes.
                    if (flagMode == IsNumber(it->second))
                        Fault(tr + ": the condition's mode does not fit parameter '" + c.parameter + "'");
                    if (it->second == AnimatorControllerParameterType::Float &&
                        (c.mode == AnimatorConditionMode::Equals ||
                         c.mode == AnimatorConditionMode::NotEqual))
                        Fault(tr + ": float parameter '" + c.parameter +
                              "' can only be compared by Greater or Less");
                    // Applies to If and IfNot as well; negative thresholds pass.
                    if (!std::isfinite(c.threshold)) Fault(tr + ": threshold must be finite");
                }
            }
        }
    }
}

FRAY_REGISTER_TYPE(AnimatorController, "AnimatorController", "Engine/Animator Controller");

}  // namespace engine
