/*
 * Runs tasks built from other tasks, handing the variable table down to the children, except that
 * foreach hands each list element down as the table. GetCopy returns the shared original when
 * needCopy is false; otherwise it builds a new composite whose child tasks go through
 * ActionPlayer::GetCopy, while value sources such as condition, times and targetList stay shared.
 * Durational composites forward Enter, Do and Exit, and needUpdate tells their caller whether Do
 * has work. An empty child makes a sequence throw when it runs, but the other composites treat it
 * as nothing to do.
 */
#include "actionplayer/tasks/composite_tasks.h"
#include "engine/exception.h"

#include "engine/field_visitor.h"

namespace ActionPlayer {

// A composite's children are its own and never change once loaded, and whoever runs a composite
// holds it for the call (the action, runner or reference that may drop it): so the children live as
// long as the call and are run without a handle of their own.

namespace {

template <class Ptr>
bool AnyNeedsCopy(const std::vector<Ptr>& tasks) {
    // Empty slots are passed over, so asking about a copy does not fail; the failure waits until
    // the sequence runs. An empty array gives false.
    for (const auto& task : tasks) {
        if (task && task->needCopy()) return true;
    }
    return false;
}

// A sequence's slot is expected to hold a task; an empty one fails like a missing object.
template <class Ptr>
const Ptr& Slot(const std::vector<Ptr>& tasks, std::size_t i) {
    // Thrown only when the walk reaches the slot: with [A, null, B], A has already run and B is
    // not reached. The index is not checked, so callers must keep i below the size.
    if (!tasks[i]) throw engine::NullReferenceException("a sequence slot holds no task");
    return tasks[i];
}

// Unlike Slot, this accepts an empty child, so a sequence with a gap can still be drawn.
template <class Task>
void DrawChild(const std::shared_ptr<Task>& task, const engine::Transform* transform, IVariableTable* table,
               bool selected) {
    if (task) task->OnDrawGizmos(transform, table, selected);
}

}  // namespace

// --- SequenceInstantTask ---

bool SequenceInstantTask::needCopy() const {
    // The separate flag tells "not asked yet" from a cached false. The array must be filled before
    // the first query, since later changes go unnoticed.
    if (!m_needCopyInited) {
        m_needCopy = AnyNeedsCopy(tasks);
        m_needCopyInited = true;
    }
    return m_needCopy;
}

void SequenceInstantTask::Do(IVariableTable* variableTable) {
    // Index walk: a child may not change this array, but the bound keeps even that from reading
    // past the end.
    for (std::size_t i = 0; i < tasks.size(); ++i) Slot(tasks, i)->Do(variableTable);
}

InstantTaskPtr SequenceInstantTask::GetCopy(const Ptr& self) const {
    // self must be the shared pointer to this very object, because it is handed back as the result
    // when nothing needs copying.
    if (!needCopy()) return self;
    // The new object starts with its cache unset, so it works out needCopy from its own children
    // when first asked.
    auto copy = std::make_shared<SequenceInstantTask>();
    copy->tasks.reserve(tasks.size());
    for (const auto& task : tasks) copy->tasks.push_back(ActionPlayer::GetCopy(task));
    return copy;
}

void SequenceInstantTask::OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                                       bool selected) {
    for (const auto& task : tasks) DrawChild(task, transform, variableTable, selected);
}

// The cached flags are not visited. A needCopy query made before the tasks are read would store
// false for the empty array and keep it.
void SequenceInstantTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("tasks", tasks);
}

// --- SequenceDurationalTask ---

bool SequenceDurationalTask::needCopy() const {
    if (!m_needCopyInited) {
        m_needCopy = AnyNeedsCopy(tasks);
        m_needCopyInited = true;
    }
    return m_needCopy;
}

bool SequenceDurationalTask::needUpdate() const {
    if (!m_needUpdateInited) {
        m_needUpdate = false;
        // The loop does not stop at the first true, so each child present is asked once before the
        // answer is cached.
        for (const auto& task : tasks) {
            if (task && task->needUpdate()) m_needUpdate = true;
        }
        m_needUpdateInited = true;
    }
    return m_needUpdate;
}

void SequenceDurationalTask::Enter(IVariableTable* variableTable) {
    for (std::size_t i = 0; i < tasks.size(); ++i) Slot(tasks, i)->Enter(variableTable);
}

void SequenceDurationalTask::Do(IVariableTable* variableTable, float normalizedTime) {
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        // The slot is checked before needUpdate is asked, so an empty slot throws here too. The
        // child is asked again at each Do rather than through the sequence's cached answer: if
        // only the second of two wants updates, it alone gets the 0.5 passed in.
        IDurationalTask& child = *Slot(tasks, i);
        if (child.needUpdate()) child.Do(variableTable, normalizedTime);
    }
}

// Children exit in the order they entered, not in reverse, and those that Do skipped are exited
// too.
void SequenceDurationalTask::Exit(IVariableTable* variableTable) {
    for (std::size_t i = 0; i < tasks.size(); ++i) Slot(tasks, i)->Exit(variableTable);
}

DurationalTaskPtr SequenceDurationalTask::GetCopy(const Ptr& self) const {
    if (!needCopy()) return self;
    auto copy = std::make_shared<SequenceDurationalTask>();
    copy->tasks.reserve(tasks.size());
    for (const auto& task : tasks) copy->tasks.push_back(ActionPlayer::GetCopy(task));
    return copy;
}

void SequenceDurationalTask::OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                                          bool selected) {
    for (const auto& task : tasks) DrawChild(task, transform, variableTable, selected);
}

void SequenceDurationalTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("tasks", tasks);
}

// --- BranchInstantTask ---

BranchInstantTask::BranchInstantTask() : condition(std::make_shared<Struct<bool>::Const>(false)) {}

// Worked out afresh at each query, unlike in the sequences. The condition plays no part, since
// copies share it.
bool BranchInstantTask::needCopy() const {
    return (doTrue && doTrue->needCopy()) || (doFalse && doFalse->needCopy());
}

void BranchInstantTask::Do(IVariableTable* variableTable) {
    // The condition is evaluated even when both branches are empty. Both arms are lvalues of one
    // type, so the choice is made by reference and no shared pointer is copied. With the
    // constructor's constant false, doFalse is chosen.
    IInstantTask* chosen =
        (Required(condition, "condition").GetValue(variableTable) ? doTrue : doFalse).get();
    if (chosen) chosen->Do(variableTable);
}

InstantTaskPtr BranchInstantTask::GetCopy(const Ptr& self) const {
    if (!needCopy()) return self;
    auto copy = std::make_shared<BranchInstantTask>();
    // Original and copy use the same condition object; only the two branches may differ between
    // them.
    copy->condition = condition;
    copy->doTrue = ActionPlayer::GetCopy(doTrue);
    copy->doFalse = ActionPlayer::GetCopy(doFalse);
    return copy;
}

void BranchInstantTask::OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                                     bool selected) {
    DrawChild(doTrue, transform, variableTable, selected);
    DrawChild(doFalse, transform, variableTable, selected);
}

void BranchInstantTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("condition", condition);
    v.Field("doTrue", doTrue);
    v.Field("doFalse", doFalse);
}

// --- RepeatInstantTask ---

bool RepeatInstantTask::needCopy() const {
    return task && task->needCopy();
}

void RepeatInstantTask::Do(IVariableTable* variableTable) {
    // Leaving here first means times is neither required nor evaluated when there is no child.
    if (!task) return;
    const int count = Required(times, "times").GetValue(variableTable);
    IInstantTask& child = *task;
    // A count of 0 or -2 runs nothing. The count is fixed before the loop, so a child that changes
    // the variable behind times affects only the next Do.
    for (int i = 0; i < count; ++i) child.Do(variableTable);
}

InstantTaskPtr RepeatInstantTask::GetCopy(const Ptr& self) const {
    if (!needCopy()) return self;
    auto copy = std::make_shared<RepeatInstantTask>();
    copy->times = times;
    copy->task = ActionPlayer::GetCopy(task);
    return copy;
}

void RepeatInstantTask::OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                                     bool selected) {
    DrawChild(task, transform, variableTable, selected);
}

void RepeatInstantTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("times", times);
    v.Field("task", task);
}

// --- Foreach ---

IVariableTable* AsTable(const variables::object& element) {
    IVariableTable* table = nullptr;
    // An element that is no table gives null instead of an error, and ForEachElement still calls
    // the child with that null.
    if (!variables::Unbox(element, table)) return nullptr;
    return table;
}

namespace {

// Calls `each(table)` for every element of the list, by index and with the length read anew at
// each step; the list itself is held for the whole walk.
template <class Each>
void ForEachElement(const variables::List<variables::object>& list, Each&& each) {
    if (!list) return;
    // The parameter is only a reference. Holding the list keeps the walk on the same one even if a
    // child replaces the variable it came from.
    const variables::List<variables::object> held = list;
    // Removal during the walk shifts later elements: if the child removes A from [A, B, C] at step
    // 0, step 1 reads C and B is passed over. A child that appends at every step keeps the loop
    // going.
    for (std::size_t i = 0; i < held->size(); ++i) {
        IVariableTable* table = AsTable((*held)[i]);
        each(table);
    }
}

}  // namespace

bool ForeachInstantTask::needCopy() const {
    return task && task->needCopy();
}

void ForeachInstantTask::Do(IVariableTable* variableTable) {
    if (!task) return;
    IInstantTask& child = *task;
    // The outer table serves only to evaluate targetList; the child sees the element alone.
    ForEachElement(Required(targetList, "targetList").GetValue(variableTable),
                   [&](IVariableTable* element) { child.Do(element); });
}

InstantTaskPtr ForeachInstantTask::GetCopy(const Ptr& self) const {
    if (!needCopy()) return self;
    auto copy = std::make_shared<ForeachInstantTask>();
    copy->targetList = targetList;
    copy->task = ActionPlayer::GetCopy(task);
    return copy;
}

void ForeachInstantTask::OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                                      bool selected) {
    DrawChild(task, transform, variableTable, selected);
}

void ForeachInstantTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("targetList", targetList);
    v.Field("task", task);
}

bool ForeachDurationalTask::needCopy() const {
    return task && task->needCopy();
}

// Do does not ask this itself, so leaving out a child that needs no updates is up to the caller.
bool ForeachDurationalTask::needUpdate() const {
    return task && task->needUpdate();
}

void ForeachDurationalTask::Enter(IVariableTable* variableTable) {
    if (!task) return;
    IDurationalTask& child = *task;
    ForEachElement(Required(targetList, "targetList").GetValue(variableTable),
                   [&](IVariableTable* element) { child.Enter(element); });
}

void ForeachDurationalTask::Do(IVariableTable* variableTable, float normalizedTime) {
    if (!task) return;
    IDurationalTask& child = *task;
    ForEachElement(Required(targetList, "targetList").GetValue(variableTable),
                   [&](IVariableTable* element) { child.Do(element, normalizedTime); });
}

// Goes by the list as it stands now: if A and B were entered and A has since been removed, only B
// is exited.
void ForeachDurationalTask::Exit(IVariableTable* variableTable) {
    if (!task) return;
    IDurationalTask& child = *task;
    ForEachElement(Required(targetList, "targetList").GetValue(variableTable),
                   [&](IVariableTable* element) { child.Exit(element); });
}

DurationalTaskPtr ForeachDurationalTask::GetCopy(const Ptr& self) const {
    if (!needCopy()) return self;
    auto copy = std::make_shared<ForeachDurationalTask>();
    copy->targetList = targetList;
    // One child serves all elements, in the copy as in the original, so anything the child stores
    // between calls is shared by them.
    copy->task = ActionPlayer::GetCopy(task);
    return copy;
}

void ForeachDurationalTask::OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                                         bool selected) {
    DrawChild(task, transform, variableTable, selected);
}

void ForeachDurationalTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("targetList", targetList);
    v.Field("task", task);
}

// --- adapters ---

void InstantTaskAdapter::Run(IVariableTable* variableTable) {
    // Without a task this does nothing, so an unfilled adapter can be entered, updated and exited.
    // Each adapter calls it from just one of those three hooks.
    if (task) task->Do(variableTable);
}

void InstantTaskAdapter::OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                                      bool selected) {
    DrawChild(task, transform, variableTable, selected);
}

void InstantTaskAdapter::VisitFields(engine::FieldVisitor& v) {
    v.Field("task", task);
}

}  // namespace ActionPlayer
