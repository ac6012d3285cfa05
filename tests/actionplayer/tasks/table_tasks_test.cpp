// Table switches, the parent-table stack and the copy task.
#include "actionplayer/tasks/table_tasks.h"

#include <gtest/gtest.h>

#include "actionplayer/tasks/composite_tasks.h"
#include "actionplayer/tasks/support/task_fixture.h"
#include "actionplayer/tasks/task_registration.h"
#include "engine/exception.h"
#include "variables/variable_catalog.h"
#include "variables/variable_index.h"

namespace {

using namespace tasktest;
using Lines = std::vector<std::string>;

// The source ignores the table it is evaluated on and answers with this same pointer, so `table`
// must outlive the task that holds the source.
ValuePtr<IVariableTable*> TableConst(IVariableTable* table) {
    return Constant<IVariableTable*>(table);
}

// Journals "<name> on <table> parent <parentTable>".
std::shared_ptr<RecordInstant> ParentProbe(const std::string& name) {
    // One run leaves two journal entries: `RecordInstant` first writes "Do <name> <table>" for the
    // table it was handed, then the action writes "parent <P>". The parent is read while the probe
    // runs, because a switch has it on the stack only for the duration of its child.
    auto probe = std::make_shared<RecordInstant>(name);
    probe->action = [name](IVariableTable*) {
        Journal().push_back("parent " + TableName(SetTableInstantTask::parentTable()));
    };
    return probe;
}

// The probes on both sides of the nested switch show that the stack goes down as well as up. On A,
// `outer` moves to B with parent A, `inner` moves on to C with parent B, and the "after" probe
// sees B with parent A again.
TEST(SetTableInstantTask, TheChildRunsOnTheTargetWithTheOuterTableAsParent) {
    NamedTable a("A"), b("B"), c("C");
    auto inner = std::make_shared<SetTableInstantTask>();
    inner->targetTable = TableConst(&c);
    inner->task = ParentProbe("inner");
    auto sequence = std::make_shared<SequenceInstantTask>();
    sequence->tasks = {ParentProbe("before"), inner, ParentProbe("after")};
    SetTableInstantTask outer;
    outer.targetTable = TableConst(&b);
    outer.task = sequence;

    // The stack starts empty, and an empty stack reads as a null parent rather than an error.
    EXPECT_EQ(SetTableInstantTask::parentTable(), nullptr);
    outer.Do(&a);
    EXPECT_EQ(TakeJournal(),
              (Lines{"Do before B", "parent A", "Do inner C", "parent B", "Do after B", "parent A"}));
    EXPECT_EQ(SetTableInstantTask::parentTableDepth(), 0u);
}

TEST(SetTableInstantTask, TheStackIsPoppedWhenTheChildFails) {
    NamedTable a("A"), b("B");
    auto failing = std::make_shared<RecordInstant>("f");
    // The throw comes after the probe has journalled, so the switch has already pushed its parent
    // when the exception passes through it.
    failing->action = [](IVariableTable*) { throw engine::InvalidOperationException("child fails"); };
    SetTableInstantTask outer;
    outer.targetTable = TableConst(&b);
    outer.task = failing;
    EXPECT_THROW(outer.Do(&a), engine::InvalidOperationException);
    EXPECT_EQ(SetTableInstantTask::parentTableDepth(), 0u);
    // Here the failure comes earlier, while the target is being evaluated and before a child could
    // run. The depth must still end at 0.
    outer.targetTable = Fn<IVariableTable*>(
        [](IVariableTable*) -> IVariableTable* { throw engine::NullReferenceException("no target"); });
    EXPECT_THROW(outer.Do(&a), engine::NullReferenceException);
    EXPECT_EQ(SetTableInstantTask::parentTableDepth(), 0u);
    // The journal is shared by the whole test program, so the "Do f B" left by the failing child
    // is dropped before another test compares its entries.
    TakeJournal();
}

TEST(SetTableInstantTask, ParentTableIsAnExportedStaticVariable) {
    RegisterTaskTypes();
    const std::string className =
        VariableTypeInfo::GetVariableType("ActionPlayer.SetTableInstantTask.parentTable");
    // The class name is compared as a literal because the catalog is searched by this name, so a
    // change in how it is produced fails here first.
    EXPECT_EQ(className, "__ExportVar1PEYeyUY4d6");
    const VariableDescriptor* descriptor = VariableCatalog::Instance().Find(className);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->info.accessType, VariableAccessType::Static);

    NamedTable a("A"), b("B");
    Class<IVariableTable*>::Ref parent(VariableCatalog::Instance().Create(className));
    auto probe = std::make_shared<RecordInstant>("p");
    IVariableTable* seen = nullptr;
    // The variable is read from inside the child, as the parent exists only while `Do` runs. The
    // result is kept in `seen` for a check afterwards.
    probe->action = [&](IVariableTable* table) { seen = parent.GetValue(table); };
    SetTableInstantTask sw;
    sw.targetTable = TableConst(&b);
    sw.task = probe;
    sw.Do(&a);
    EXPECT_EQ(seen, &a);
    // Static access needs no table: a null argument is accepted, and with the stack empty again
    // the answer is null.
    EXPECT_EQ(parent.GetValue(nullptr), nullptr);
    TakeJournal();
}

TEST(SetTableTasks, CopiesFollowTheChild) {
    auto instant = std::make_shared<SetTableInstantTask>();
    instant->task = std::make_shared<RecordInstant>();
    // A child that can be shared makes the switch shareable too, so `GetCopy` hands back the same
    // pointer.
    EXPECT_EQ(GetCopy(InstantTaskPtr(instant)), instant);
    instant->task = std::make_shared<CopiedRecordInstant>();
    auto copy = std::dynamic_pointer_cast<SetTableInstantTask>(GetCopy(InstantTaskPtr(instant)));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, instant);
    // The copy is shallow except for the child: the target source stays shared between both
    // switches, while the task gets its own copy.
    EXPECT_EQ(copy->targetTable, instant->targetTable);
    EXPECT_NE(copy->task, instant->task);

    auto durational = std::make_shared<SetTableDurationalTask>();
    // Both queries must cope with a switch that has no child yet, and both then answer false. Once
    // a child is set, its answer is passed on.
    EXPECT_FALSE(durational->needCopy());
    EXPECT_FALSE(durational->needUpdate());
    durational->task = std::make_shared<CopiedRecordDurational>("cd", true);
    EXPECT_TRUE(durational->needUpdate());
    EXPECT_NE(GetCopy(DurationalTaskPtr(durational)), durational);
}

TEST(SetTableDurationalTask, EvaluatesTheTargetAtEachCallAndLeavesTheStack) {
    NamedTable a("A"), b("B"), c("C");
    IVariableTable* target = &b;
    SetTableDurationalTask sw;
    // `target` is captured by reference, so changing the local between calls changes what the next
    // evaluation returns.
    sw.targetTable = Fn<IVariableTable*>([&](IVariableTable*) { return target; });
    auto child = std::make_shared<RecordDurational>("d");
    child->action = [](const std::string&, IVariableTable*) {
        Journal().push_back("parent " + TableName(SetTableInstantTask::parentTable()));
    };
    sw.task = child;
    sw.Enter(&a);
    // The target moves from B to C after `Enter`. Since the switch keeps no table between calls, C
    // receives `Do` and `Exit` without having received `Enter`.
    target = &c;
    sw.Do(&a, 0.5f);
    sw.Exit(&a);
    // "parent -" after each call shows that the durational switch, unlike the instant one, does
    // not push the outer table.
    EXPECT_EQ(TakeJournal(),
              (Lines{"Enter d B", "parent -", "Do d C 0.5", "parent -", "Exit d C", "parent -"}));
}

TEST(CopyVariablesTask, CopiesEachItemFromTheSourceTableInOrder) {
    // Deriving from `NamedTable` lets the same float, int and flag variables address both the
    // running table and the source table, while `source` exists on the running one only.
    class Running : public NamedTable {
    public:
        using NamedTable::NamedTable;
        IVariableTable* source = nullptr;
    };
    class SourceVariable final : public Variable<IVariableTable*> {
    public:
        IVariableTable* GetValue(IVariableTable* t) const override {
            return variables::As<Running>(t)->source;
        }
        std::string variableName() const override { return "source"; }
        std::type_index variableTableType() const override { return typeid(Running); }
    };
    Running running("running");
    NamedTable source("source");
    running.source = &source;
    source.f = 2.5f;
    source.i = 9;
    CopyVariablesTask copy;
    // This reference is resolved on the table passed to `Do`, so the running table itself names
    // where the values come from.
    copy.sourceTable = Class<IVariableTable*>::Ref(std::make_shared<SourceVariable>());
    copy.items.resize(3);
    copy.items[0].destination = Class<variables::object>::Ref(std::make_shared<TableFloat>());
    // The item's source is evaluated on the table found through `sourceTable`, whereas its
    // destination is written on the running table. The same variable type on both sides therefore
    // copies 2.5 from `source.f` to `running.f`.
    copy.items[0].source = std::make_shared<Class<variables::object>::Ref>(std::make_shared<TableFloat>());
    copy.items[1].destination = Class<variables::object>::Ref(std::make_shared<TableInt>());
    copy.items[1].source = std::make_shared<Class<variables::object>::Ref>(std::make_shared<TableInt>());
    // An unbound destination writes nothing.
    copy.items[2].source = std::make_shared<Class<variables::object>::Ref>(std::make_shared<TableBool>());
    copy.Do(&running);
    EXPECT_EQ(running.f, 2.5f);
    EXPECT_EQ(running.i, 9);
    EXPECT_FALSE(running.b);
}

}  // namespace
