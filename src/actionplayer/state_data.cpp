/*
 * Turns the authored fields of one state into the tables that playback reads, and passes loading
 * and unloading on to its actions. ValidateData is the main entry: it normalises name, length and
 * rate, drops empty actions, numbers the rest and then builds the keyframe, exit and speed tables,
 * in that order because the tables copy the clamped frame count and the action ranges. InitData
 * links the actions to this state and registers their tags with the machine data, which the lookup
 * by tag relies on. Preload and Unload walk actionToLoad, so they act on what the last validation
 * found.
 */
#include "actionplayer/state_data.h"

#include <algorithm>

#include "actionplayer/base_action_data.h"
#include "actionplayer/keyframe_tables.h"
#include "actionplayer/state.h"
#include "actionplayer/state_machine_data.h"
#include "engine/guard.h"
#include "engine/log.h"

namespace ActionPlayer {

namespace {

// Keeps the text between the first and last non-blank characters, inner blanks included. For "
// Run \n" first is 2 and last is 4, so substr(2, 3) gives "Run"; an empty or all-blank text gives
// an empty string.
std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Copies out what the table builders need, in action order, so entry i describes action i.
// Pointers are dereferenced unchecked: empty entries must be gone before this runs, which
// ValidateActions ensures.
std::vector<KeyframeActionInfo> ActionInfos(const std::vector<BaseActionData*>& actions) {
    std::vector<KeyframeActionInfo> infos;
    infos.reserve(actions.size());
    for (const auto& a : actions) {
        infos.push_back(
            {a->actionData.start, a->actionData.end, a->isInstant(), a->isEndless(), a->needUpdate()});
    }
    return infos;
}

}  // namespace

StateData::StateData() {
    speedTweaks.push_back(TweakPlaySpeed{0, nullptr});
}

StateData::~StateData() = default;

IVariableTable* StateData::variableTable() const {
    return stateMachineData ? stateMachineData->variableTable() : nullptr;
}

std::string StateData::fullPathName() const {
    return (stateMachineData ? stateMachineData->name : std::string()) + "/" + stateName;
}

void StateData::ValidateData() {
    stateName = Trim(stateName);
    frameCount = std::max(0, frameCount);
    // At least 1, because duration() and frameInterval() divide by it; an authored 0 becomes 1.
    frameRate = std::max(1, frameRate);
    stateEnterExitInformList.clear();
    m_tsCache.clear();
    ValidateActions();
    for (std::size_t i = 0; i < actionDatas.size(); ++i)
        actionDatas[i]->set_displayIndex(static_cast<int>(i));
    // Has to follow ValidateActions, so that speed requests added while the actions validate are
    // in the cache. Once merged they are dropped and their memory is released.
    ValidateSpeedTweaks();
    m_tsCache.clear();
    m_tsCache.shrink_to_fit();
    nodeName = stateName;
}

void StateData::ValidateActions() {
    // Going backwards, an erase shifts only entries that were already checked. {A, null, B}
    // becomes {A, B}, and B is then numbered 1 below.
    for (std::size_t i = actionDatas.size(); i-- > 0;) {
        if (!actionDatas[i]) actionDatas.erase(actionDatas.begin() + static_cast<std::ptrdiff_t>(i));
    }
    actionToLoad.clear();
    for (std::size_t i = 0; i < actionDatas.size(); ++i) {
        BaseActionData* action = actionDatas[i];
        // Index and back pointer are set before the action validates, so its own ValidateData can
        // use both.
        action->index = static_cast<int>(i);
        action->set_stateData(this);
        action->ValidateData();
        // ValidateData has already emptied this list; here only actionToLoad is reset.
        if (action->needStateEnterExit()) stateEnterExitInformList.push_back(static_cast<int>(i));
        if (action->needLoad()) actionToLoad.push_back(static_cast<int>(i));
    }
    // The tables hold copies of each action's start, end and flags, so they are built after the
    // last action has validated. A later change to an action shows only after another validation.
    GenerateKeyframes();
    GenerateKeyframeCollection();
    GenerateExitCollection();
}

void StateData::ValidateSpeedTweaks() {
    speedTweaks = MergeSpeedTweaks(m_tsCache, frameCount, MakeFloatConst(1.0f));
}

void StateData::GenerateKeyframes() {
    const auto infos = ActionInfos(actionDatas);
    keyframes = ActionPlayer::GenerateKeyframes(infos);
    // The sorted list holds positions in keyframes, so the two must be rebuilt together.
    keyframesSort = SortKeyframes(keyframes);
}

void StateData::GenerateKeyframeCollection() {
    auto table = ActionPlayer::GenerateKeyframeCollection(ActionInfos(actionDatas), frameCount);
    keyframeCollection = std::move(table.collection);
    keyframeCollectionIndex = std::move(table.index);
}

void StateData::GenerateExitCollection() {
    auto table = ActionPlayer::GenerateExitCollection(ActionInfos(actionDatas), frameCount);
    exitCollection = std::move(table.collection);
    exitCollectionIndex = std::move(table.index);
}

// Only queues the request: speedTweaks changes when ValidateSpeedTweaks merges the cache, and the
// next ValidateData clears whatever was queued before it.
void StateData::AddSpeedTweak(int start, int end, FloatSourcePtr playSpeedScale) {
    m_tsCache.push_back({start, end, std::move(playSpeedScale)});
}

void StateData::InitData() {
    BaseData::InitData();
    for (auto& action : actionDatas) {
        if (!action) continue;
        action->set_stateData(this);
        action->InitData();
        // Without machine data no tag is registered, and GetActionData by tag then finds nothing.
        if (!action->actionTag().empty() && stateMachineData) stateMachineData->RegisterActionTag(action);
    }
}

void StateData::VisitFields(engine::FieldVisitor& v) {
    v.Field("stateName", stateName);
    v.Field("nextType", nextType);
    v.Field("nextStateData", nextStateData);
    v.Field("frameCount", frameCount);
    v.Field("frameRate", frameRate);
    v.Field("editorFrameCount", editorFrameCount);
    v.Field("overrideDuration", overrideDuration);
}

// Takes ownership and returns a reference that stays valid when the vectors grow, since only
// pointers move. The action must not be null, and it gets its index at the next validation.
BaseActionData& StateData::AddAction(std::unique_ptr<BaseActionData> action) {
    BaseActionData& ref = *action;
    m_ownedActions.push_back(std::move(action));
    actionDatas.push_back(&ref);
    return ref;
}

std::unique_ptr<State> StateData::CreateInstance() {
    return std::make_unique<State>(this);
}

void StateData::Preload(IVariableTable* table) {
    for (int i : actionToLoad) {
        BaseActionData* action = GetActionData(i);
        if (!action) continue;
        // Each action has its own guard, so the handler can log which one threw.
        engine::GuardedCall(
            "an action preload", [&] { action->Preload(table); },
            [&](const std::exception& e) {
                engine::Debug::LogError("Error On Action Preload " + action->fullPathName() + "\n" +
                                        engine::ExceptionText(e));
            });
    }
}

void StateData::Unload(IVariableTable* table) {
    for (int i : actionToLoad) {
        BaseActionData* action = GetActionData(i);
        if (!action) continue;
        engine::GuardedCall(
            "an action unload", [&] { action->Unload(table); },
            [&](const std::exception& e) {
                engine::Debug::LogError("Error On Action Unload " + action->fullPathName() + "\n" +
                                        engine::ExceptionText(e));
            });
    }
}

// Other states may use the same tag, so the tag's chain is walked until a node belongs to this
// state; the first match wins.
BaseActionData* StateData::GetActionData(std::string_view tag) const {
    if (!stateMachineData) return nullptr;
    for (const auto* node = stateMachineData->FindTag(tag); node; node = node->next.get()) {
        if (node->actionData && node->actionData->stateData() == this) return node->actionData;
    }
    return nullptr;
}

BaseActionData* StateData::GetActionData(int i) const {
    if (i < 0 || i >= actionCount()) return nullptr;
    return actionDatas[static_cast<std::size_t>(i)];
}

// Gives the frame of the keyframe that keyframesSort lists last. With no keyframes, or a position
// outside the table, the result is 1.
int StateData::GetTotalFrames() const {
    if (keyframesSort.empty()) return 1;
    const int last = keyframesSort.back();
    if (last < 0 || last >= static_cast<int>(keyframes.size())) return 1;
    return keyframes[static_cast<std::size_t>(last)].frame;
}

}  // namespace ActionPlayer
