// Tasks that switch scene nodes on and off and enable and disable components. The flag is
// evaluated once per call; then each element's source is evaluated in array order. A failing
// element is written to the engine log and the walk goes on with the next one; an element that
// reads none is skipped.
#pragma once

#include <vector>

#include "actionplayer/tasks/task.h"
#include "engine/component.h"
#include "engine/node.h"
#include "variables/value_sources.h"

namespace ActionPlayer {

using NodeSources = std::vector<ValuePtr<engine::Node*>>;
using ComponentSources = std::vector<ValuePtr<engine::Component*>>;

/// Writes the flag to every node (active) or component (enabled) of the list.
void SwitchNodes(const NodeSources& sceneNodes, IVariableTable* variableTable, bool value);
void SwitchComponents(const ComponentSources& behaviours, IVariableTable* variableTable, bool value);
/// The opposite flag, then the flag: every element passes through a switch and ends at the flag.
void ResetNodes(const NodeSources& sceneNodes, IVariableTable* variableTable, bool value);
void ResetComponents(const ComponentSources& behaviours, IVariableTable* variableTable, bool value);

/// "EngineObject/SetActive".
class SetActive : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "EngineObject/SetActive";
    SetActive();
    ValuePtr<bool> active;
    NodeSources sceneNodes;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "EngineObject/ResetActive": deactivates and reactivates (or the reverse), so the nodes' switch
/// reactions run again.
class ResetActive : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "EngineObject/ResetActive";
    ResetActive();
    ValuePtr<bool> active;
    NodeSources sceneNodes;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "EngineObject/KeepActive": `value` at Enter (and at Do with `update`), `resetValue` at Exit.
class KeepActive : public SingletonDurationalTask {
public:
    static constexpr const char* kMenu = "EngineObject/KeepActive";
    KeepActive();
    ValuePtr<bool> value;
    ValuePtr<bool> resetValue;
    bool update = false;
    NodeSources sceneNodes;
    bool needUpdate() const override { return update; }
    void Enter(IVariableTable* variableTable) override;
    void Do(IVariableTable* variableTable, float normalizedTime) override;
    void Exit(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "EngineObject/SetEnable".
class SetEnable : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "EngineObject/SetEnable";
    SetEnable();
    ValuePtr<bool> enable;
    ComponentSources behaviours;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "EngineObject/ResetEnable".
class ResetEnable : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "EngineObject/ResetEnable";
    ResetEnable();
    ValuePtr<bool> enable;
    ComponentSources behaviours;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "EngineObject/KeepEnable".
class KeepEnable : public SingletonDurationalTask {
public:
    static constexpr const char* kMenu = "EngineObject/KeepEnable";
    KeepEnable();
    ValuePtr<bool> value;
    ValuePtr<bool> resetValue;
    bool update = false;
    ComponentSources behaviours;
    bool needUpdate() const override { return update; }
    void Enter(IVariableTable* variableTable) override;
    void Do(IVariableTable* variableTable, float normalizedTime) override;
    void Exit(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace ActionPlayer
