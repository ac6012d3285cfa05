// Components that run one task on a lifecycle moment of their object, so authored objects outside
// any state machine use the same tasks as actions do. The table is the variableTable of `target`, a
// holder found on the object or above it when the runner is created (with fillVariableTableAbove),
// read anew at every call. Runners have no span: a durational task's Do gets the time 0.
#pragma once

#include "actionplayer/tasks/task.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "variables/authored_bases.h"

namespace ActionPlayer {

/// The nearest component on the component's node or above it that is an IVariableHolder.
engine::Component* FindHolderInParent(const engine::Component& component);
/// The holder's table; none when the component is gone or is not a holder.
IVariableTable* TableOfHolder(const engine::Ref<engine::Component>& target);

class BaseRunTaskBehaviour : public VHBehaviour {
public:
    engine::Ref<engine::Component> target;
    bool fillVariableTableAbove = true;

    IVariableTable* variableTable() const { return TableOfHolder(target); }
    /// Finds the holder (with fillVariableTableAbove), then lets the runner take its task.
    void Awake() override;
    /// The authoring tool's validation finds the holder too.
    void OnValidate() override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void FindHolder();
    /// Replaces the authored task by its copy when it needs one; once.
    virtual void CopyTask() {}
};

/// Base of the runners of an instant task held inline.
class BaseRunInstantTask : public BaseRunTaskBehaviour {
public:
    InstantTaskPtr task;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void CopyTask() override;
    void Run();

private:
    bool m_copied = false;
};

/// Base of the runners of a durational task held inline; Enter and Exit come in pairs.
class BaseRunDurationalTask : public BaseRunTaskBehaviour {
public:
    DurationalTaskPtr task;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void CopyTask() override;
    void EnterTask();
    /// Do(table, 0) while the task needs updates.
    void UpdateTask();
    /// Exits only a task this runner entered.
    void ExitTask();

private:
    bool m_copied = false;
    bool m_entered = false;
};

class RunTaskOnAwake : public BaseRunInstantTask {
public:
    void Awake() override;
};

class RunTaskOnStart : public BaseRunInstantTask {
public:
    void Start() override;
};

class RunTaskOnEnable : public BaseRunInstantTask {
public:
    void OnEnable() override;
};

class RunTaskOnDisable : public BaseRunInstantTask {
public:
    void OnDisable() override;
};

class RunTaskOnDestroy : public BaseRunInstantTask {
public:
    void OnDestroy() override;
};

/// Disables itself at start when it has no task; a failing run is logged and the next frame runs
/// again.
class RunInstantTaskOnUpdate : public BaseRunInstantTask {
public:
    void Start() override;
    void Update() override;
};

class RunInstantTaskOnLateUpdate : public BaseRunInstantTask {
public:
    void Start() override;
    void LateUpdate() override;
};

/// lifeTime: one Enter at start and one Exit at destruction; otherwise Enter at each enable and
/// Exit at each disable.
class RunDurationalTask : public BaseRunDurationalTask {
public:
    bool lifeTime = false;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class RunDurationalTaskOnUpdate : public BaseRunDurationalTask {
public:
    void OnEnable() override { EnterTask(); }
    void Update() override { UpdateTask(); }
    void OnDisable() override { ExitTask(); }
};

class RunDurationalTaskOnLateUpdate : public BaseRunDurationalTask {
public:
    void OnEnable() override { EnterTask(); }
    void LateUpdate() override { UpdateTask(); }
    void OnDisable() override { ExitTask(); }
};

}  // namespace ActionPlayer
