/*
 * Connects logic behaviour callbacks to a task held by another component. Each runner keeps its
 * task in m_task after the first take and passes it the table found through target. Instant
 * runners call Do once per callback, while durational ones use m_entered to keep Enter, Do and
 * Exit in order.
 */
#include "actionplayer/tasks/logic_task_runners.h"

#include "actionplayer/tasks/task_runners.h"
#include "engine/field_visitor.h"

namespace ActionPlayer {

namespace {

// The held task, or its copy when it needs one; none without a task component or task. A task
// already taken stays.
template <class Ptr, class Holder>
void Take(Ptr& task, const engine::Ref<Holder>& behaviour) {
    // Because a taken task stays, pointing the runner at another behaviour later does not change
    // what it runs.
    if (task) return;
    if (const Holder* holder = behaviour.get()) task = ActionPlayer::TakeTask(holder->task);
}

}  // namespace

// Resolved anew on every call, so a change of target shows at the next Enter, Do or Exit.
IVariableTable* BaseRunTaskLogicBehaviour::variableTable() const {
    return TableOfHolder(target);
}

void BaseRunTaskLogicBehaviour::OnValidate() {
    LogicBehaviour::OnValidate();
    // With the flag on, each validation overwrites target, including one assigned by hand.
    if (fillVariableTableAbove) target = FindHolderInParent(*this);
}

void BaseRunTaskLogicBehaviour::VisitFields(engine::FieldVisitor& v) {
    LogicBehaviour::VisitFields(v);
    v.Field("target", target);
    v.Field("fillVariableTableAbove", fillVariableTableAbove);
}

// --- instant ---

void BaseRunInstantTaskLogic::VisitFields(engine::FieldVisitor& v) {
    BaseRunTaskLogicBehaviour::VisitFields(v);
    v.Field("behaviour", behaviour);
}

void BaseRunInstantTaskLogic::TakeTask() {
    Take(m_task, behaviour);
}

void BaseRunInstantTaskLogic::Run() {
    TakeTask();
    if (!m_task) return;
    const InstantTaskPtr task = m_task;  // the task may destroy this runner
    task->Do(variableTable());
}

void RunInstantTaskOnLogicUpdate::LogicUpdate() {
    // Does not take the task itself: LogicStart has to have done so, otherwise the tick does
    // nothing.
    if (!m_task) return;
    const InstantTaskPtr task = m_task;
    task->Do(variableTable());
}

void RunInstantTaskOnLogicLateUpdate::LogicLateUpdate() {
    if (!m_task) return;
    const InstantTaskPtr task = m_task;
    task->Do(variableTable());
}

// --- durational ---

void BaseRunDurationalTaskLogic::VisitFields(engine::FieldVisitor& v) {
    BaseRunTaskLogicBehaviour::VisitFields(v);
    v.Field("behaviour", behaviour);
}

void BaseRunDurationalTaskLogic::EnterTask() {
    Take(m_task, behaviour);
    if (!m_task || m_entered) return;
    // Set before Enter runs, so a nested EnterTask returns at once and an Enter that throws still
    // gets its Exit.
    m_entered = true;
    const DurationalTaskPtr task = m_task;
    task->Enter(variableTable());
}

void BaseRunDurationalTaskLogic::UpdateTask() {
    if (!m_task || !m_entered) return;
    const DurationalTaskPtr task = m_task;
    task->Do(variableTable(), 0.0f);
}

void BaseRunDurationalTaskLogic::ExitTask() {
    if (!m_task || !m_entered) return;
    // Cleared before Exit runs, so a nested ExitTask does nothing and a later EnterTask can enter
    // again.
    m_entered = false;
    const DurationalTaskPtr task = m_task;
    task->Exit(variableTable());
}

}  // namespace ActionPlayer
