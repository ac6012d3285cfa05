/*
 * Implements the tasks that put off another task. Do reads the delays from their sources and
 * passes plain seconds to the virtual Schedule, which hands the inner task to the scene's
 * DelayedTaskManager. The logic-time classes replace only Schedule, to choose the clock, and
 * NewOfSameClass, so that copies keep their class.
 */
#include "actionplayer/tasks/delayed_tasks.h"

#include "actionplayer/tasks/delayed_task_manager.h"
#include "engine/field_visitor.h"

namespace ActionPlayer {

// --- DelayedTask ---

void DelayedTask::Do(IVariableTable* variableTable) {
    // Without a task, neither the delay source nor the manager is looked up.
    if (!task) return;
    Schedule(variableTable, Required(delayTime, "delayTime").GetValue(variableTable));
}

// The inner task is handed over without a copy, so overlapping runs of this object share one
// instance.
void DelayedTask::Schedule(IVariableTable* variableTable, float delay) {
    DelayedTaskManager::Require().StartDelayTask(task, variableTable, delay);
}

// A subclass must override this, or GetCopy would turn it into a frame-time task.
std::shared_ptr<DelayedTask> DelayedTask::NewOfSameClass() const {
    return std::make_shared<DelayedTask>();
}

// The delay source is shared with the original; only the inner task goes through the namespace's
// GetCopy, qualified because this member hides it.
InstantTaskPtr DelayedTask::GetCopy(const Ptr& /*self*/) const {
    auto copy = NewOfSameClass();
    copy->delayTime = delayTime;
    copy->task = ActionPlayer::GetCopy(task);
    return copy;
}

void DelayedTask::OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                               bool selected) {
    if (task) task->OnDrawGizmos(transform, variableTable, selected);
}

void DelayedTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("delayTime", delayTime);
    v.Field("task", task);
}

// The delay stays a float, which selects the seconds overload and not the one that counts ticks.
void DelayedLogicTask::Schedule(IVariableTable* variableTable, float delay) {
    DelayedTaskManager::Require().StartLogicDelayTask(task, variableTable, delay);
}

std::shared_ptr<DelayedTask> DelayedLogicTask::NewOfSameClass() const {
    return std::make_shared<DelayedLogicTask>();
}

// --- DurationalDelayedTask ---

DurationalDelayedTask::DurationalDelayedTask()
    : enterDelayTime(std::make_shared<Struct<float>::Const>(0.0f)),
      exitDelayTime(std::make_shared<Struct<float>::Const>(0.0f)) {}

void DurationalDelayedTask::Do(IVariableTable* variableTable) {
    if (!task) return;
    // Both values are fixed here for the whole run. With the constructor's defaults of 0 and 0,
    // the task is entered and exited inside the start call and gets no update.
    const float enterDelay = Required(enterDelayTime, "enterDelayTime").GetValue(variableTable);
    const float exitDelay = Required(exitDelayTime, "exitDelayTime").GetValue(variableTable);
    Schedule(variableTable, enterDelay, exitDelay);
}

void DurationalDelayedTask::Schedule(IVariableTable* variableTable, float enterDelay, float exitDelay) {
    DelayedTaskManager::Require().StartDurationalDelayTask(task, variableTable, enterDelay, exitDelay);
}

std::shared_ptr<DurationalDelayedTask> DurationalDelayedTask::NewOfSameClass() const {
    return std::make_shared<DurationalDelayedTask>();
}

// Both delay sources are shared with the original, as in DelayedTask::GetCopy.
InstantTaskPtr DurationalDelayedTask::GetCopy(const Ptr& /*self*/) const {
    auto copy = NewOfSameClass();
    copy->enterDelayTime = enterDelayTime;
    copy->exitDelayTime = exitDelayTime;
    copy->task = ActionPlayer::GetCopy(task);
    return copy;
}

void DurationalDelayedTask::OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                                         bool selected) {
    if (task) task->OnDrawGizmos(transform, variableTable, selected);
}

// The logic-time class inherits this, so both clocks use the same field names.
void DurationalDelayedTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("enterDelayTime", enterDelayTime);
    v.Field("exitDelayTime", exitDelayTime);
    v.Field("task", task);
}

void DurationalDelayedLogicTask::Schedule(IVariableTable* variableTable, float enterDelay, float exitDelay) {
    DelayedTaskManager::Require().StartDurationalDelayLogicTask(task, variableTable, enterDelay, exitDelay);
}

// Keeps a copy on logic time, since GetCopy is not overridden here.
std::shared_ptr<DurationalDelayedTask> DurationalDelayedLogicTask::NewOfSameClass() const {
    return std::make_shared<DurationalDelayedLogicTask>();
}

}  // namespace ActionPlayer
