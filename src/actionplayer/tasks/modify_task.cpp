/*
 * Registers modifications on a target table at Enter and takes the same ones off at Exit. Each
 * Enter fills a run record with the target and what every item registered, and Exit looks up the
 * newest open record of the running table. Items may re-enter the task and grow the record list,
 * so records are reached by index once items run.
 */
#include "actionplayer/tasks/modify_task.h"

#include <algorithm>

#include "engine/field_visitor.h"

namespace ActionPlayer {

void ModifyKeepBool::Enter(IVariableTable* variableTable, IVariableTable* targetTable,
                           ModifyRegistration& out) {
    const bool flag = Required(modifyValue, "modifyValue").GetValue(variableTable);
    NumericModTable::Require(targetTable).RegisterKeep(targetVariable, flag);
    // Set only after RegisterKeep returns; if anything before it throws, the record stays
    // unregistered and Exit skips this item.
    out.registered = true;
    out.flag = flag;
}

void ModifyKeepBool::Exit(IVariableTable* /*variableTable*/, IVariableTable* targetTable,
                          const ModifyRegistration& registered) {
    if (!registered.registered) return;
    NumericModTable::Require(targetTable).UnregisterKeep(targetVariable, registered.flag);
}

void ModifyKeepBool::VisitFields(engine::FieldVisitor& v) {
    v.Field("targetVariable", targetVariable);
    v.Field("modifyValue", modifyValue);
}

// A record still closing is passed over although it is no longer open, as its items are yet to be
// read. The returned reference is valid only until the list grows again.
ModifyTask::Run& ModifyTask::OpenRun() {
    for (Run& run : m_runs) {
        if (!run.open && !run.closing) return run;
    }
    return m_runs.emplace_back();
}

void ModifyTask::Enter(IVariableTable* variableTable) {
    if (VariableRefExtension::IsNullOrEmpty(&targetTable)) return;
    IVariableTable* target = targetTable.GetValue(variableTable);
    if (target == nullptr) return;

    Run& run = OpenRun();
    run.open = true;
    run.table = variableTable;
    run.target = target;
    auto* object = dynamic_cast<engine::Object*>(target);
    // Separates a target that was never an engine object from one that has been destroyed, since
    // targetObject is empty in both cases.
    run.targetTracked = object != nullptr;
    run.targetObject = object;
    // Two Enters on one table with orders 0 and 1 are undone as 1, then 0.
    run.order = m_nextOrder++;
    // Sized before the first item: when an item fails, Exit still removes what the earlier ones
    // registered.
    run.items.assign(modifyItems.size(), ModifyRegistration{});
    // By index: an accessor that enters this task again may grow the run list.
    const std::size_t runIndex = static_cast<std::size_t>(&run - m_runs.data());
    for (std::size_t i = 0; i < modifyItems.size(); ++i) {
        // The copied pointer keeps the item alive during its Enter, even if the item list changes
        // meanwhile.
        const std::shared_ptr<ModifyItem> item = modifyItems[i];
        if (!item) continue;
        ModifyRegistration registration;
        item->Enter(variableTable, target, registration);
        m_runs[runIndex].items[i] = registration;
    }
}

void ModifyTask::Exit(IVariableTable* variableTable) {
    Run* latest = nullptr;
    for (Run& run : m_runs) {
        if (run.open && run.table == variableTable && (latest == nullptr || run.order > latest->order))
            latest = &run;
    }
    if (latest == nullptr) return;
    // Closed before any item runs, so a nested Exit on the same table picks an older run instead
    // of this one.
    latest->open = false;
    // A target that has gone took its modifications with it.
    if (latest->targetTracked && !latest->targetObject) return;
    // The record is not reused until its items are exited, also when one of them fails.
    struct Closing {
        std::vector<Run>& runs;
        std::size_t index;
        ~Closing() { runs[index].closing = false; }
    } closing{m_runs, static_cast<std::size_t>(latest - m_runs.data())};
    latest->closing = true;
    IVariableTable* target = latest->target;
    // The item list may have changed length since Enter; the smaller size keeps both lists in
    // range.
    const std::size_t count = std::min(modifyItems.size(), latest->items.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::shared_ptr<ModifyItem> item = modifyItems[i];
        if (!item) continue;
        // Copied by value, because a nested Enter inside the item's Exit may move the records.
        const ModifyRegistration registration = m_runs[closing.index].items[i];
        item->Exit(variableTable, target, registration);
    }
}

std::size_t ModifyTask::openRuns() const {
    std::size_t n = 0;
    for (const Run& run : m_runs) n += run.open ? 1 : 0;
    return n;
}

void ModifyTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("targetTable", targetTable);
    v.Field("modifyItems", modifyItems);
}

}  // namespace ActionPlayer
