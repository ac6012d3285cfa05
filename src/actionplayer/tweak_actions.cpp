/*
 * The work of these two actions is done in ValidateData, which passes a frame range and a speed
 * source to the state data. The runtime actions made by CreateInstance add only a pointer back to
 * their data.
 */
#include "actionplayer/tweak_actions.h"

#include "actionplayer/state_data.h"
#include "engine/type_registry.h"

namespace ActionPlayer {

namespace {

// ValueSourceText takes a reference, so a missing source is caught here and gives empty text.
std::string SourceText(const FloatSourcePtr& source) {
    return source ? ValueSourceText(*source) : std::string();
}

}  // namespace

// Defined here because converting data to its base needs the complete type, which the header only
// declares ahead of the action.
const BaseActionData* TweakSpeedAction::actionData() const {
    return data;
}
const BaseActionData* TweakDurationAction::actionData() const {
    return data;
}

TweakSpeedActionData::TweakSpeedActionData() : speed(MakeFloatConst(1.0f)) {}

std::unique_ptr<BaseAction> TweakSpeedActionData::CreateInstance() {
    auto action = BaseAction::Pop<TweakSpeedAction>();
    // A raw pointer: this data must outlive the action.
    action->data = this;
    return action;
}

std::string TweakSpeedActionData::displayInfo() const {
    return "Tweak Speed: " + SourceText(speed);
}

void TweakSpeedActionData::VisitFields(engine::FieldVisitor& v) {
    BaseActionData::VisitFields(v);
    v.Field("endless", endless);
    v.Field("speed", speed);
}

void TweakSpeedActionData::ValidateData() {
    BaseActionData::ValidateData();
    // The request carries only frames and a source, so conditions have no place in it.
    enterCond.reset();
    updateCond.reset();
    if (actionData.actionEnabled && stateData()) {
        // Frames 10 to 30 are sent as (10, 30), or as (10, -1) when endless.
        stateData()->AddSpeedTweak(actionData.start, endless ? -1 : actionData.end, speed);
    }
}

TweakDurationActionData::TweakDurationActionData() : tweakDuration(MakeFloatConst(1.0f)) {}

std::unique_ptr<BaseAction> TweakDurationActionData::CreateInstance() {
    auto action = BaseAction::Pop<TweakDurationAction>();
    action->data = this;
    return action;
}

std::string TweakDurationActionData::displayInfo() const {
    return "Tweak Duration: " + SourceText(tweakDuration);
}

void TweakDurationActionData::VisitFields(engine::FieldVisitor& v) {
    BaseActionData::VisitFields(v);
    v.Field("tweakDuration", tweakDuration);
}

void TweakDurationActionData::ValidateData() {
    BaseActionData::ValidateData();
    enterCond.reset();
    updateCond.reset();
    if (actionData.actionEnabled && stateData()) {
        // The speed is the range's own length over the wanted one: 2 over 0.5 plays at 4. The
        // length is fixed as a constant at validation, while tweakDuration stays a source inside
        // the quotient.
        stateData()->AddSpeedTweak(actionData.start, actionData.end,
                                   MakeFloatDiv(MakeFloatConst(duration()), tweakDuration));
    }
}

}  // namespace ActionPlayer
