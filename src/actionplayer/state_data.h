// The authored data of one state: length, rate, next rule, actions and the keyframe tables.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "actionplayer/action_keyframe.h"
#include "actionplayer/base_data.h"
#include "actionplayer/tweak_play_speed.h"
#include "engine/ref.h"

namespace ActionPlayer {

class BaseActionData;
class StateMachineData;
class State;

// The numbers are set explicitly and FRAY_ENUM pairs each value with its name, so a new enumerator
// needs an entry in both.
enum class NextType : int { DefaultState = 0, LoopForever = 2, Endless = 10, Stop = 100, ToState = 1000 };
FRAY_ENUM(NextType, {NextType::DefaultState, "DefaultState"}, {NextType::LoopForever, "LoopForever"},
          {NextType::Endless, "Endless"}, {NextType::Stop, "Stop"}, {NextType::ToState, "ToState"});

// Holds authored values next to tables derived from them. After editing frameCount, frameRate or
// the actions, ValidateData must run again or the tables describe the old state.
class StateData : public BaseData {
public:
    StateData();
    ~StateData() override;

    std::string stateName;
    NextType nextType = NextType::DefaultState;
    engine::Ref<StateData> nextStateData;
    int frameCount = 30;
    int frameRate = 30;
    int editorFrameCount = 30;
    FloatSourcePtr overrideDuration;
    std::vector<TweakPlaySpeed> speedTweaks;
    // StateMachine uses this as the position in its states list, so it must match the place of
    // this object in the machine data's stateDatas.
    int index = 0;
    /// The actions in index order; an entry may be empty in unvalidated data.
    std::vector<BaseActionData*> actionDatas;
    // Positions in actionDatas, not pointers, of the actions that ask for state enter and exit;
    // stale once actionDatas is reordered.
    std::vector<int> stateEnterExitInformList;
    std::vector<int> actionToLoad;
    std::vector<ActionKeyframe> keyframes;
    // Positions in keyframes in sorted order.
    std::vector<int> keyframesSort;
    std::vector<std::vector<ActionKeyframe>> keyframeCollection;
    std::vector<int> keyframeCollectionIndex;
    std::vector<std::vector<ActionKeyframe>> exitCollection;
    std::vector<int> exitCollectionIndex;
    // Not owned. While it is null there is no variable table, and tag lookups return null.
    StateMachineData* stateMachineData = nullptr;
    /// Speed requests gathered during validation only.
    std::vector<TweakSpeedCache> m_tsCache;

    std::string dataName() const override { return stateName; }
    void set_dataName(const std::string& value) override { stateName = value; }
    IVariableTable* variableTable() const override;

    std::string fullPathName() const;
    // Length in seconds at normal speed: 45 frames at rate 30 give 45 * (1/30) = 1.5. Needs a
    // nonzero frameRate, which validation guarantees.
    float duration() const { return static_cast<float>(frameCount) * (1.0f / static_cast<float>(frameRate)); }
    float frameInterval() const { return 1.0f / static_cast<float>(frameRate); }

    void ValidateData() override;
    void ValidateActions();
    void ValidateSpeedTweaks();
    void GenerateKeyframes();
    void GenerateKeyframeCollection();
    void GenerateExitCollection();
    void AddSpeedTweak(int start, int end, FloatSourcePtr playSpeedScale);
    void VisitFields(engine::FieldVisitor& v) override;
    /// An action owned by this state (data built in code); appended to actionDatas.
    BaseActionData& AddAction(std::unique_ptr<BaseActionData> action);

    void InitData() override;
    std::unique_ptr<State> CreateInstance();
    void Preload(IVariableTable* table);
    void Unload(IVariableTable* table);

    BaseActionData* GetActionData(std::string_view tag) const;
    BaseActionData* GetActionData(int index) const;
    int GetTotalFrames() const;
    int actionCount() const { return static_cast<int>(actionDatas.size()); }

private:
    // Keeps alive the actions passed to AddAction; actionDatas only points to them, so it may also
    // list actions owned elsewhere.
    std::vector<std::unique_ptr<BaseActionData>> m_ownedActions;
};

}  // namespace ActionPlayer
