// Tasks that run a child on another table, and the task that copies variables between tables.
#pragma once

#include <vector>

#include "actionplayer/tasks/task.h"
#include "variables/object.h"
#include "variables/value_sources.h"

namespace ActionPlayer {

/// "Composite/SetTable" (instant): runs the child on the table `targetTable` evaluates to. While
/// the child runs, parentTable() is the table the innermost running switch was run on; the stack is
/// popped also when the child fails.
class SetTableInstantTask : public CopiedInstantTask, public IStaticVariableTable {
public:
    static constexpr const char* kMenu = "Composite/SetTable";
    /// The identifier of the exported static variable parentTable.
    static constexpr const char* kParentTableId = "1PEYeyUY4d6";

    SetTableInstantTask();

    ValuePtr<IVariableTable*> targetTable;
    InstantTaskPtr task;

    /// The top of the parent-table stack; none when no instant switch is running.
    static IVariableTable* parentTable();
    static std::size_t parentTableDepth() { return s_parentTableStack.size(); }

    bool needCopy() const override { return task && task->needCopy(); }
    void Do(IVariableTable* variableTable) override;
    Ptr GetCopy(const Ptr& self) const override;
    void OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                      bool selected) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    inline static std::vector<IVariableTable*> s_parentTableStack;
};

/// The accessor of SetTableInstantTask.parentTable (read-only, static), registered as
/// "__ExportVar1PEYeyUY4d6".
class ParentTableVariable final : public Variable<IVariableTable*> {
public:
    IVariableTable* GetValue(IVariableTable* /*table*/) const override {
        return SetTableInstantTask::parentTable();
    }
    std::string variableName() const override { return "parentTable"; }
    std::type_index variableTableType() const override { return typeid(SetTableInstantTask); }
};

/// "Composite/SetTable" (durational): Enter, Do and Exit each evaluate the target anew and forward
/// to the child; the parent-table stack is not touched.
class SetTableDurationalTask : public CopiedDurationalTask {
public:
    static constexpr const char* kMenu = "Composite/SetTable";

    SetTableDurationalTask();

    ValuePtr<IVariableTable*> targetTable;
    DurationalTaskPtr task;

    bool needCopy() const override { return task && task->needCopy(); }
    bool needUpdate() const override { return task && task->needUpdate(); }
    void Enter(IVariableTable* variableTable) override;
    void Do(IVariableTable* variableTable, float normalizedTime) override;
    void Exit(IVariableTable* variableTable) override;
    Ptr GetCopy(const Ptr& self) const override;
    void OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                      bool selected) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "Variable/Copy": for every item in order, evaluates its source on the source table and writes the
/// boxed result through its destination into the running table (an unbound destination writes
/// nothing).
class CopyVariablesTask : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "Variable/Copy";

    struct CopyItem {
        CopyItem();
        Class<variables::object>::Ref destination;
        ValuePtr<variables::object> source;
        void VisitFields(engine::FieldVisitor& v);
    };

    Class<IVariableTable*>::Ref sourceTable;
    std::vector<CopyItem> items;

    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace ActionPlayer
