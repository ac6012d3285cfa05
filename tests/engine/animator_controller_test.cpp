/*
 * Checks which animator controllers Validate accepts and what it says about the ones it refuses.
 * Valid builds a correct controller, and each table entry spoils one detail of a fresh copy and
 * names a piece of the message that must result. Further tests make sure the unspoiled controller
 * passes and that reading a controller from JSON applies the same validation.
 */
#include "engine/animator_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/data_asset_reader.h"
#include "engine/data_error.h"
#include "engine/exception.h"

namespace {

using engine::AnimatorConditionMode;
using engine::AnimatorController;
using engine::AnimatorControllerParameterType;

// A small valid controller: Idle <-> Run on "Speed", a one-shot Attack leaving at its end.
std::unique_ptr<AnimatorController> Valid() {
    auto owned = std::make_unique<AnimatorController>();
    AnimatorController& c = *owned;
    // "Combo" is used by no state or transition. It is there so that a fault can name a parameter
    // that exists but has the wrong type.
    c.parameters = {{"Speed", AnimatorControllerParameterType::Float},
                    {"Attack", AnimatorControllerParameterType::Trigger},
                    {"Combo", AnimatorControllerParameterType::Int}};
    engine::AnimatorLayerDefinition base;
    base.name = "Base";
    // A state lists its name, length, speed, speed parameter, loop flag and transitions. A
    // transition lists its destination, whether it has an exit time, that time, its duration and
    // its conditions. The faults address states by position (0 Idle, 1 Run, 2 Attack), so
    // reordering them changes what the faults spoil.
    base.states = {{"Idle",
                    1.0f,
                    1.0f,
                    "",
                    true,
                    {{"Run", false, 0.0f, 0.1f, {{"Speed", AnimatorConditionMode::Greater, 0.1f}}}}},
                   {"Run", 0.5f, 1.0f, "Speed", true, {}},
                   {"Attack", 0.8f, 1.0f, "", false, {{"Idle", true, 1.0f, 0.2f, {}}}}};
    c.layers.push_back(base);
    return owned;
}

// One way to break a valid controller: a name for the test, the change to make and a part of the
// expected message.
struct Fault {
    const char* name;
    std::function<void(AnimatorController&)> spoil;
    const char* message;
};

class ControllerFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(ControllerFaults, AreRefusedWithTheirReason) {
    // Each case starts from its own controller, so faults cannot add up.
    auto c = Valid();
    GetParam().spoil(*c);
    try {
        c->Validate();
        // Reached only if Validate let the fault through. An exception of another type is not
        // caught below and fails the test as well.
        FAIL() << "accepted";
    } catch (const engine::ArgumentException& e) {
        // Looks for a part of the text only, so the wording around it may change. Checking the
        // reason matters because a controller refused for some other fault would otherwise pass.
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// The function at the end makes each fault's name part of the test's name, so names must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Animator, ControllerFaults,
    ::testing::Values(
        Fault{"DuplicateState", [](auto& c) { c.layers[0].states[1].name = "Idle"; },
              "'Idle' is defined twice"},
        Fault{"UnnamedParameter", [](auto& c) { c.parameters[0].name.clear(); }, "parameter has no name"},
        Fault{"NegativeLength", [](auto& c) { c.layers[0].states[0].length = -1.0f; }, "length must be"},
        Fault{"InfiniteSpeed", [](auto& c) { c.layers[0].states[0].speed = 1.0f / 0.0f; },
              "speed must be finite"},
        Fault{"UnknownDestination", [](auto& c) { c.layers[0].states[2].transitions[0].destination = "Fly"; },
              "no such state"},
        Fault{"NoExitTimeNoCondition",
              [](auto& c) { c.layers[0].states[0].transitions[0].conditions.clear(); },
              "needs an exit time or a condition"},
        Fault{"UnknownConditionParameter",
              [](auto& c) { c.layers[0].states[0].transitions[0].conditions[0].parameter = "Jump"; },
              "unknown parameter 'Jump'"},
        Fault{"FlagModeOnNumber",
              [](auto& c) {
                  // "Speed" is a float, while If asks whether a flag is set.
                  c.layers[0].states[0].transitions[0].conditions[0].mode = AnimatorConditionMode::If;
              },
              "does not fit parameter 'Speed'"},
        Fault{"EqualsOnFloat",
              [](auto& c) {
                  // Unlike the case before, this is a numeric mode, yet equality is refused for
                  // floats.
                  c.layers[0].states[0].transitions[0].conditions[0].mode = AnimatorConditionMode::Equals;
              },
              "only be compared by Greater or Less"},
        Fault{"SpeedParameterNotFloat", [](auto& c) { c.layers[0].states[1].speedParameter = "Combo"; },
              "is not a float parameter"},
        Fault{"UnknownDefaultState", [](auto& c) { c.layers[0].defaultState = "Sleep"; },
              "defaultState 'Sleep'"},
        Fault{"WeightAboveOne", [](auto& c) { c.layers[0].defaultWeight = 2.0f; }, "defaultWeight must lie"}),
    [](const auto& info) { return std::string(info.param.name); });

// The fault tests rest on this: if the starting controller were invalid already, their refusals
// would prove nothing about the faults.
TEST(AnimatorController, AValidControllerPasses) {
    EXPECT_NO_THROW(Valid()->Validate());
}

TEST(AnimatorController, ReadsFromDataWithEnumNamesAndValidatesOnLoad) {
    // Several fields are left out, such as the speeds and the second state's loop flag and
    // transitions. The text must still load, so the defaults have to form a valid controller.
    const char* text = R"({"$type": "AnimatorController",
        "parameters": [{"name": "Speed", "type": "Float"}, {"name": "Hit", "type": "Trigger"}],
        "layers": [{"name": "Base", "defaultState": "Idle", "states": [
            {"name": "Idle", "length": 2, "loop": true,
             "transitions": [{"destination": "Hurt", "hasExitTime": false,
                              "conditions": [{"parameter": "Hit", "mode": "If"}]}]},
            {"name": "Hurt", "length": 0.5}]}]})";
    auto asset = engine::ReadDataAsset(nlohmann::json::parse(text), "Anim/Hero.asset.json");
    auto* controller = dynamic_cast<AnimatorController*>(asset.get());
    // A fatal check, since the reader returns a general asset and the lines below use the cast
    // pointer.
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->layers.size(), 1u);
    EXPECT_EQ(controller->parameters[1].type, AnimatorControllerParameterType::Trigger);
    EXPECT_EQ(controller->layers[0].states[0].transitions[0].conditions[0].parameter, "Hit");
    EXPECT_FLOAT_EQ(controller->layers[0].states[0].length, 2.0f);

    // Correct JSON whose only fault is the negative length. Validate reports such a fault as an
    // ArgumentException, but through the reader it arrives as a DataError.
    const char* bad =
        R"({"$type": "AnimatorController", "layers": [{"states": [{"name": "A", "length": -2}]}]})";
    EXPECT_THROW(engine::ReadDataAsset(nlohmann::json::parse(bad), "Anim/Bad.asset.json"), engine::DataError);
}

}  // namespace
