// Instant tasks that schedule another task on the same table and return at once. The delays are
// evaluated when the delayed task runs; the waiting is done by the scene's DelayedTaskManager.
#pragma once

#include "actionplayer/tasks/task.h"
#include "variables/value_sources.h"

namespace ActionPlayer {

/// "Delayed/Normal Time": runs `task` after `delayTime` seconds of frame time.
class DelayedTask : public CopiedInstantTask {
public:
    static constexpr const char* kMenu = "Delayed/Normal Time";

    ValuePtr<float> delayTime;
    InstantTaskPtr task;

    bool needCopy() const override { return task && task->needCopy(); }
    /// Nothing without a task; a null-reference failure when the scene has no DelayedTaskManager.
    void Do(IVariableTable* variableTable) override;
    /// A new delayed task of the same class, with the same delay source and a copy of the task.
    Ptr GetCopy(const Ptr& self) const override;
    void OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                      bool selected) override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    virtual void Schedule(IVariableTable* variableTable, float delay);
    virtual std::shared_ptr<DelayedTask> NewOfSameClass() const;
};

/// "Delayed/Logic Time": the same on logic time.
class DelayedLogicTask : public DelayedTask {
public:
    static constexpr const char* kMenu = "Delayed/Logic Time";

protected:
    void Schedule(IVariableTable* variableTable, float delay) override;
    std::shared_ptr<DelayedTask> NewOfSameClass() const override;
};

/// "Delayed/Durational Normal Time": enters `task` after `enterDelayTime` seconds of frame time,
/// updates it through the window and exits it at `exitDelayTime`.
class DurationalDelayedTask : public CopiedInstantTask {
public:
    static constexpr const char* kMenu = "Delayed/Durational Normal Time";

    DurationalDelayedTask();

    ValuePtr<float> enterDelayTime;
    ValuePtr<float> exitDelayTime;
    DurationalTaskPtr task;

    bool needCopy() const override { return task && task->needCopy(); }
    void Do(IVariableTable* variableTable) override;
    Ptr GetCopy(const Ptr& self) const override;
    void OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                      bool selected) override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    virtual void Schedule(IVariableTable* variableTable, float enterDelay, float exitDelay);
    virtual std::shared_ptr<DurationalDelayedTask> NewOfSameClass() const;
};

/// "Delayed/Durational Logic Time": the same on logic time.
class DurationalDelayedLogicTask : public DurationalDelayedTask {
public:
    static constexpr const char* kMenu = "Delayed/Durational Logic Time";

protected:
    void Schedule(IVariableTable* variableTable, float enterDelay, float exitDelay) override;
    std::shared_ptr<DurationalDelayedTask> NewOfSameClass() const override;
};

}  // namespace ActionPlayer
