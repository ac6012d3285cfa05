// Authored animation controller: layers of states (clip lengths, playback speed, loop flag),
// transitions between them (exit times, conditions on parameters) and the parameters. A data asset
// ("$type": "AnimatorController"); an Animator plays it.
#pragma once

#include <string>
#include <vector>

#include "engine/asset.h"
#include "engine/field_visitor.h"

namespace engine {

/// Parameter kinds, numbered as the runtime's baked data stores them.
enum class AnimatorControllerParameterType : int { Float = 1, Int = 3, Bool = 4, Trigger = 9 };
FRAY_ENUM(AnimatorControllerParameterType, {AnimatorControllerParameterType::Float, "Float"},
          {AnimatorControllerParameterType::Int, "Int"}, {AnimatorControllerParameterType::Bool, "Bool"},
          {AnimatorControllerParameterType::Trigger, "Trigger"});

/// How a condition compares its parameter: If / IfNot for bools and triggers, the others for numbers.
enum class AnimatorConditionMode : int { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };
FRAY_ENUM(AnimatorConditionMode, {AnimatorConditionMode::If, "If"}, {AnimatorConditionMode::IfNot, "IfNot"},
          {AnimatorConditionMode::Greater, "Greater"}, {AnimatorConditionMode::Less, "Less"},
          {AnimatorConditionMode::Equals, "Equals"}, {AnimatorConditionMode::NotEqual, "NotEqual"});

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;

    void VisitFields(FieldVisitor& v);
};

struct AnimatorTransition {
    std::string destination;
    /// With an exit time the transition fires when the source state's normalized time reaches
    /// `exitTime` (every loop for a looping state); without one only its conditions decide.
    bool hasExitTime = true;
    float exitTime = 1.0f;
    /// Seconds of blending.
    float duration = 0.25f;
    std::vector<AnimatorCondition> conditions;

    void VisitFields(FieldVisitor& v);
};

struct AnimatorStateDefinition {
    std::string name;
    /// Length of the state's clip in seconds at speed 1.
    float length = 1.0f;
    float speed = 1.0f;
    /// Float parameter multiplying the speed; empty for none.
    std::string speedParameter;
    bool loop = false;
    std::vector<AnimatorTransition> transitions;

    void VisitFields(FieldVisitor& v);
};

struct AnimatorLayerDefinition {
    std::string name;
    /// Weight of the layer before anything sets it (the base layer always weighs 1).
    float defaultWeight = 0.0f;
    /// State the layer starts in; empty for the first state.
    std::string defaultState;
    std::vector<AnimatorStateDefinition> states;

    void VisitFields(FieldVisitor& v);
};

struct AnimatorParameterDefinition {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;

    void VisitFields(FieldVisitor& v);
};

class AnimatorController : public Asset {
public:
    std::vector<AnimatorLayerDefinition> layers;
    std::vector<AnimatorParameterDefinition> parameters;

    void VisitFields(FieldVisitor& v) override;
    void OnAfterLoad() override { Validate(); }
    /// Throws ArgumentException naming the first fault: empty or duplicate names (or names whose
    /// hashes collide), lengths, speeds, exit times or durations that are negative or not finite,
    /// transitions to unknown states or without exit time and conditions, conditions on unknown
    /// parameters or with a mode that does not fit the parameter, speed parameters that are not floats.
    void Validate() const;
};

}  // namespace engine
