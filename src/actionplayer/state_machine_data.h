// The authored data of a state machine: its states, default state and the run-time indexes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "actionplayer/base_data.h"
#include "engine/ref.h"

namespace ActionPlayer {

class StateData;
class BaseActionData;

enum class ActionLifeType : int { OnActionEnter = 0, OnStateEnter = 1, OnStateMachineCreate = 2 };

class StateMachineData : public BaseData {
public:
    /// One node of a tag's chain; the chain lists the most recently registered action first.
    class ActionIndex {
    public:
        BaseActionData* actionData = nullptr;
        std::unique_ptr<ActionIndex> next;
        int stateIndex() const;
        int actionIndex() const;
    };

    StateMachineData();
    ~StateMachineData() override;

    /// The table an authoring preview binds; none in the game.
    static inline IVariableTable* editingVariableTable = nullptr;

    std::string name = "NewStateMachine";
    engine::Ref<StateData> defaulState;
    ActionLifeType actionLifeType = ActionLifeType::OnActionEnter;
    /// The states in index order; an entry may be empty in unvalidated data.
    std::vector<StateData*> stateDatas;
    /// Run time only; empty until the first tag is registered.
    std::map<std::string, std::unique_ptr<ActionIndex>, std::less<>> actionTagIndex;
    bool hasActionTagIndex = false;
    std::map<std::string, int, std::less<>> stateNameIndex;
    bool inited = false;
    /// Created by the engine on a template's nodes (its fields were read by the engine's loader
    /// or copied by a clone): the states and actions are the components below its node.
    bool nodeBacked = false;

    std::string dataName() const override { return name; }
    void set_dataName(const std::string& value) override { name = value; }
    IVariableTable* variableTable() const override { return editingVariableTable; }

    /// Numbers the states, validates each, rebuilds the name index, defaults the default state.
    void ValidateData() override;
    /// On a node: the states are the StateData components below it and their actions the action
    /// data below each state (inactive nodes skipped); name = the node name; then ValidateData.
    void OnValidate() override;
    /// Collects the states below the node and the actions below each state (inactive nodes skipped).
    void GatherFromNodes();
    void VisitFields(engine::FieldVisitor& v) override;
    /// A state owned by this machine (data built in code); appended to stateDatas.
    StateData& AddState(std::unique_ptr<StateData> state);
    /// Builds the state-name and tag indexes once.
    void InitData() override;
    void RegisterActionTag(BaseActionData* actionData);

    StateData* GetStateData(std::string_view name) const;
    StateData* GetStateData(int index) const;
    BaseActionData* GetActionData(std::string_view tag) const;
    std::vector<BaseActionData*> GetActionDatas(std::string_view tag) const;
    void GetActionDatas(std::string_view tag, std::vector<BaseActionData*>& result) const;
    /// First node of a tag's chain, none when the tag is not registered.
    const ActionIndex* FindTag(std::string_view tag) const;
    int stateCount() const { return static_cast<int>(stateDatas.size()); }

private:
    std::vector<std::unique_ptr<StateData>> m_ownedStates;
    bool m_gathered = false;
};

FRAY_ENUM(ActionLifeType, {ActionLifeType::OnActionEnter, "OnActionEnter"},
          {ActionLifeType::OnStateEnter, "OnStateEnter"},
          {ActionLifeType::OnStateMachineCreate, "OnStateMachineCreate"});

}  // namespace ActionPlayer
