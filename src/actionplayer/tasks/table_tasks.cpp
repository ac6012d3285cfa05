/*
 * Redirects a child task to another variable table, and copies values from one table into another.
 * The instant switch also records the table it was called on in a stack shared by its instances,
 * which parentTable() reads, so the child can still reach the caller's table. The durational
 * switch forwards each phase without that record. Both switches need a copy only when their child
 * does.
 */
#include "actionplayer/tasks/table_tasks.h"

#include "engine/field_visitor.h"

namespace ActionPlayer {

namespace {

// The default source is present but yields a null table, so Required passes and the child is
// called with nullptr until a target is authored.
ValuePtr<IVariableTable*> NoTable() {
    return std::make_shared<Class<IVariableTable*>::Const>(nullptr);
}

// Pops the parent-table stack when the child returns or fails.
struct ParentTableScope {
    std::vector<IVariableTable*>& stack;
    ParentTableScope(std::vector<IVariableTable*>& s, IVariableTable* table) : stack(s) {
        stack.push_back(table);
    }
    ~ParentTableScope() { stack.pop_back(); }
    ParentTableScope(const ParentTableScope&) = delete;
    ParentTableScope& operator=(const ParentTableScope&) = delete;
};

}  // namespace

// --- SetTableInstantTask ---

SetTableInstantTask::SetTableInstantTask() : targetTable(NoTable()) {}

// With nested switches, an outer one run on A that targets B and an inner one run on B leave the
// stack as A, B. The answer is B inside the inner child and A again once it returns.
IVariableTable* SetTableInstantTask::parentTable() {
    return s_parentTableStack.empty() ? nullptr : s_parentTableStack.back();
}

void SetTableInstantTask::Do(IVariableTable* variableTable) {
    if (!task) return;
    // This handle keeps the child alive for the whole call, even if running it replaces the task
    // field.
    const InstantTaskPtr child = task;
    // Pushed before the target is evaluated, so a targetTable bound to parentTable gets the table
    // this switch runs on, not that of an outer switch.
    ParentTableScope scope(s_parentTableStack, variableTable);
    IVariableTable* target = Required(targetTable, "targetTable").GetValue(variableTable);
    child->Do(target);
}

// The child is copied by its own rule while the target source is shared. A plain member-wise clone
// would leave both switches holding one stateful child.
InstantTaskPtr SetTableInstantTask::GetCopy(const Ptr& self) const {
    if (!needCopy()) return self;
    auto copy = std::make_shared<SetTableInstantTask>();
    copy->targetTable = targetTable;
    copy->task = ActionPlayer::GetCopy(task);
    return copy;
}

void SetTableInstantTask::OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                                       bool selected) {
    if (task) task->OnDrawGizmos(transform, variableTable, selected);
}

void SetTableInstantTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("targetTable", targetTable);
    v.Field("task", task);
}

// --- SetTableDurationalTask ---

SetTableDurationalTask::SetTableDurationalTask() : targetTable(NoTable()) {}

// Since each phase looks up the target for itself, the child is exited on the same table it
// entered only if targetTable keeps its value in between.
void SetTableDurationalTask::Enter(IVariableTable* variableTable) {
    if (!task) return;
    const DurationalTaskPtr child = task;
    child->Enter(Required(targetTable, "targetTable").GetValue(variableTable));
}

void SetTableDurationalTask::Do(IVariableTable* variableTable, float normalizedTime) {
    if (!task) return;
    const DurationalTaskPtr child = task;
    child->Do(Required(targetTable, "targetTable").GetValue(variableTable), normalizedTime);
}

void SetTableDurationalTask::Exit(IVariableTable* variableTable) {
    if (!task) return;
    const DurationalTaskPtr child = task;
    child->Exit(Required(targetTable, "targetTable").GetValue(variableTable));
}

DurationalTaskPtr SetTableDurationalTask::GetCopy(const Ptr& self) const {
    if (!needCopy()) return self;
    auto copy = std::make_shared<SetTableDurationalTask>();
    copy->targetTable = targetTable;
    copy->task = ActionPlayer::GetCopy(task);
    return copy;
}

// The child draws with the caller's table; targetTable is not evaluated here.
void SetTableDurationalTask::OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                                          bool selected) {
    if (task) task->OnDrawGizmos(transform, variableTable, selected);
}

void SetTableDurationalTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("targetTable", targetTable);
    v.Field("task", task);
}

// --- CopyVariablesTask ---

CopyVariablesTask::CopyItem::CopyItem() : source(std::make_shared<Class<variables::object>::Ref>()) {}

void CopyVariablesTask::CopyItem::VisitFields(engine::FieldVisitor& v) {
    v.Field("destination", destination);
    v.Field("source", source);
}

// The source table is looked up once, before any write, so an item that overwrites the variable
// behind sourceTable does not redirect later items. Each item is written before the next is read.
// If both tables are the same with a = 1 and b = 2, copying b to a and then a to b leaves both at
// 2, not swapped.
void CopyVariablesTask::Do(IVariableTable* variableTable) {
    IVariableTable* source = sourceTable.GetValue(variableTable);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const CopyItem& item = items[i];
        const variables::object value = Required(item.source, "source").GetValue(source);
        items[i].destination.SetObject(variableTable, value);
    }
}

void CopyVariablesTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("sourceTable", sourceTable);
    v.Field("items", items);
}

}  // namespace ActionPlayer
