/*
 * Derives an action's label, path and normalized times from its authored frames and its owning
 * state. Validation repairs the frame range and stores the label and path, while the time getters
 * compute afresh on each call. Lookups climb from action to state to machine, and a missing link
 * gives null or zero.
 */
#include "actionplayer/base_action_data.h"

#include <algorithm>

#include "actionplayer/state_data.h"
#include "actionplayer/state_machine_data.h"

namespace ActionPlayer {

std::string BaseActionData::displayName() const {
    const std::string info = displayInfo();
    if (actionData.actionName.empty()) return info;
    return "[" + actionData.actionName + "] " + info;
}

void BaseActionData::ValidateData() {
    nodeName = displayName();
    const int start = actionData.start;
    // Keeps the end past the authored start: start 5 with end 3 stores 6. endFrame() is 0 for
    // instant or endless kinds, so start 5 stores 6 there whatever the old end was; a kind that is
    // both keeps its end.
    if (!(isInstant() && isEndless())) actionData.end = std::max(endFrame(), start + 1);
    actionData.start = std::max(0, start);
    // Index 2 and name "Hit" append "/#2 Hit (type)" to the state's path. The text is a snapshot,
    // so a later rename shows only after another validation.
    m_fullPathName = (m_stateData ? m_stateData->fullPathName() : std::string()) + "/#" +
                     std::to_string(index) + " " + actionData.actionName + " (" + typeName() + ")";
}

void BaseActionData::VisitFields(engine::FieldVisitor& v) {
    v.Field("actionData", actionData);
    v.Field("enterCond", enterCond);
    v.Field("updateCond", updateCond);
}

void BaseUpdatableActionData::VisitFields(engine::FieldVisitor& v) {
    BaseActionData::VisitFields(v);
    v.Field("update", update);
    v.Field("endless", endless);
}

void BaseKeepableActionData::VisitFields(engine::FieldVisitor& v) {
    BaseUpdatableActionData::VisitFields(v);
    v.Field("keep", keep);
}

IVariableTable* BaseActionData::variableTable() const {
    StateMachineData* machine = stateMachineData();
    return machine ? machine->variableTable() : nullptr;
}

StateMachineData* BaseActionData::stateMachineData() const {
    return m_stateData ? m_stateData->stateMachineData : nullptr;
}

int BaseActionData::stateFrameCount() const {
    return m_stateData ? m_stateData->frameCount : 0;
}

float BaseActionData::endTime() const {
    return static_cast<float>(endFrame()) * frameIntervalOfState();
}

float BaseActionData::normalizedStartTime() const {
    if (!m_stateData || m_stateData->duration() <= 0) return 0;
    // A ratio of frames, so the frame rate cancels out: start 15 in a 60-frame state gives 0.25.
    return static_cast<float>(actionData.start) / static_cast<float>(stateFrameCount());
}

float BaseActionData::normalizedEndTime() const {
    if (!m_stateData || m_stateData->duration() <= 0) return 0;
    return static_cast<float>(endFrame()) / static_cast<float>(stateFrameCount());
}

float BaseActionData::normalizedDuration() const {
    if (stateFrameCount() <= 0) return 0;
    return static_cast<float>(frameCount()) / static_cast<float>(stateFrameCount());
}

}  // namespace ActionPlayer
