// The action kinds with which a state runs tasks on its frames, the unit-loading action that fills
// the logic-object pool when a machine loads, and the authoring placeholder action.
//
// Each task action instance takes its task when it is initialised: the authored task, or its own
// copy when the task needs one. The copy belongs to the instance (also while it waits in the recycle
// pool, or in its slot for the state's next entry); the instance takes a new copy at its next Init.
//
// A task call may drop the task that runs it (its action re-initialised or destroyed from inside the
// call): a task dropped while any task call runs is kept until the outermost call returns, so the
// calls need no reference of their own.
#pragma once

#include <memory>
#include <string>

#include "actionplayer/base_action.h"
#include "actionplayer/base_action_data.h"
#include "actionplayer/tasks/task.h"
#include "core/logic_behaviour.h"
#include "variables/value_sources.h"

namespace ActionPlayer {

class DurationalTaskActionData;
class InstantTaskActionData;
class LoadUnitActionData;

/// Runs one durational task over the range: Enter (and a Do under the update conditions), a Do on
/// every update, a last Do under the update conditions and Exit at the end.
class DurationalTaskAction : public BaseAction {
public:
    DurationalTaskAction() { AllowSlotReuse(); }
    ~DurationalTaskAction() override;
    const BaseActionData* actionData() const override;
    void Init() override;
    void Enter() override;
    void Update() override;
    void Exit() override;
    void OnDrawGizmos() override;
    void OnDrawGizmosRunning() override;

    const DurationalTaskActionData* data = nullptr;
    DurationalTaskPtr m_task;
};

/// "StateMachine/Durational Task".
class DurationalTaskActionData : public BaseActionData {
public:
    static constexpr const char* kMenu = "StateMachine/Durational Task";

    bool endless = false;
    DurationalTaskPtr task;

    const char* typeName() const override { return "ActionPlayer.DurationalTaskActionData"; }
    std::unique_ptr<BaseAction> CreateInstance() override;
    bool isInstant() const override { return false; }
    bool needUpdate() const override { return task && task->needUpdate(); }
    bool isEndless() const override { return endless; }
    std::string displayInfo() const override { return {}; }
    void VisitFields(engine::FieldVisitor& v) override;
};

/// Runs one instant task once at its start frame (`update` clear) or on every frame of its range
/// and once more at its exit (`update` set).
class InstantTaskAction : public BaseAction {
public:
    InstantTaskAction() { AllowSlotReuse(); }
    ~InstantTaskAction() override;
    const BaseActionData* actionData() const override;
    void Init() override;
    void Enter() override;
    void Update() override;
    void Exit() override;
    void OnDrawGizmos() override;
    void OnDrawGizmosRunning() override;

    const InstantTaskActionData* data = nullptr;
    InstantTaskPtr m_task;
};

/// "StateMachine/Instant Task".
class InstantTaskActionData : public BaseActionData {
public:
    static constexpr const char* kMenu = "StateMachine/Instant Task";

    bool update = false;
    bool endless = false;
    InstantTaskPtr task;

    const char* typeName() const override { return "ActionPlayer.InstantTaskActionData"; }
    std::unique_ptr<BaseAction> CreateInstance() override;
    bool isInstant() const override { return !update; }
    bool needUpdate() const override { return update; }
    bool isEndless() const override { return update && endless; }
    std::string displayInfo() const override { return {}; }
    void VisitFields(engine::FieldVisitor& v) override;
};

/// The runtime side of the unit-loading data: it does nothing while the state runs.
class LoadUnitAction : public BaseAction {
public:
    LoadUnitAction() { AllowSlotReuse(); }
    const BaseActionData* actionData() const override;
    const LoadUnitActionData* data = nullptr;
};

/// "Logic/Load Unit": when the machine loads, prespawns `preloadCount` copies of the unit template
/// into the logic-object pool, so units spawned later never have to be made during a battle; when it
/// unloads, frees up to that many idle copies.
class LoadUnitActionData : public BaseActionData {
public:
    static constexpr const char* kMenu = "Logic/Load Unit";

    LoadUnitActionData();

    ValuePtr<LogicBehaviour*> unitPrefab;
    ValuePtr<std::int32_t> preloadCount;

    const char* typeName() const override { return "ActionPlayer.LoadUnitActionData"; }
    std::unique_ptr<BaseAction> CreateInstance() override;
    bool needLoad() const override { return true; }
    /// "Load Unit: {template source}", or "Load Unit: null" without a source.
    std::string displayInfo() const override;
    void Preload(IVariableTable* table) override;
    void Unload(IVariableTable* table) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "Debug/Test Action": occupies a range while authoring and creates no action.
class TestActionData : public BaseActionData {
public:
    static constexpr const char* kMenu = "Debug/Test Action";

    bool durational = false;
    bool endless = false;

    const char* typeName() const override { return "ActionPlayer.TestActionData"; }
    std::unique_ptr<BaseAction> CreateInstance() override { return nullptr; }
    bool isInstant() const override { return !durational; }
    bool isEndless() const override { return durational && endless; }
    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace ActionPlayer
