// The modify task registers on the target's modification table at Enter and removes exactly that
// at Exit.
#include "actionplayer/tasks/modify_task.h"

#include <gtest/gtest.h>

#include "actionplayer/tasks/support/task_fixture.h"
#include "engine/exception.h"
#include "engine/node.h"

namespace {

using namespace tasktest;

/// The running table names its target through `target`.
class RunningTable : public NamedTable {
public:
    using NamedTable::NamedTable;
    IVariableTable* target = nullptr;
};

class TargetVariable final : public Variable<IVariableTable*> {
public:
    // Reads the field anew on each call, so a test can point the running table elsewhere between
    // Enter and Exit.
    IVariableTable* GetValue(IVariableTable* t) const override {
        return variables::As<RunningTable>(t)->target;
    }
    std::string variableName() const override { return "target"; }
    std::type_index variableTableType() const override { return typeid(RunningTable); }
};

// Builds an item that modifies the float of the target table. The amount is a source and not a
// number, which lets a test count its evaluations, change its result or make it throw.
template <class Item>
std::shared_ptr<Item> NumberItem(ValuePtr<float> amount) {
    auto item = std::make_shared<Item>();
    item->targetVariable = StructRefTo<TableFloat>();
    item->modifyValue = std::move(amount);
    return item;
}

// The order is fixed, with the add at index 0 and the scale at index 1. The tests on failing items
// rely on the add being registered first.
std::unique_ptr<ModifyTask> AddThenScale(ValuePtr<float> add, ValuePtr<float> scale) {
    auto task = std::make_unique<ModifyTask>();
    task->targetTable = Class<IVariableTable*>::Ref(std::make_shared<TargetVariable>());
    task->modifyItems = {NumberItem<ModifyAddFloat>(std::move(add)),
                         NumberItem<ModifyScaleFloat>(std::move(scale))};
    return task;
}

TEST(ModifyTask, AddAndScaleThenBackToTheBase) {
    RunningTable running("running");
    NamedTable target("target");
    target.f = 4.0f;
    running.target = &target;
    auto task = AddThenScale(Constant(2.0f), Constant(1.5f));
    EXPECT_FALSE(task->needCopy());
    EXPECT_FALSE(task->needUpdate());
    task->Enter(&running);
    // The scale covers the added amount as well: (4 + 2) * 1.5 = 9, where scaling the base alone
    // would give 4 * 1.5 + 2 = 8.
    EXPECT_EQ(target.f, (4.0f + 2.0f) * 1.5f);
    task->Exit(&running);
    EXPECT_EQ(target.f, 4.0f);
    // Exit must also close the record of the run, not just restore the value.
    EXPECT_EQ(task->openRuns(), 0u);
}

TEST(ModifyTask, RemovesWhatItRegisteredWhateverTheSourcesSayAtExit) {
    RunningTable running("running");
    NamedTable first("first"), second("second");
    first.f = 10.0f;
    second.f = 20.0f;
    running.target = &first;
    float amount = 3.0f;
    // Captures the amount by reference, so the assignment after Enter changes what the source
    // would return if it were read again.
    auto task = AddThenScale(Fn<float>([&](IVariableTable*) { return amount; }), Constant(2.0f));
    task->Enter(&running);
    // (10 + 3) * 2 = 26.
    EXPECT_EQ(first.f, 26.0f);
    amount = 100.0f;           // the source changed
    running.target = &second;  // and the target reads another table
    task->Exit(&running);
    // Exit works from what Enter recorded, both the table and the registrations. Reading the
    // target reference again would look for them on the second table and leave the first at 26.
    EXPECT_EQ(first.f, 10.0f);
    EXPECT_EQ(second.f, 20.0f);
}

TEST(ModifyTask, TwoTablesAtOnceEachKeepTheirOwnRegistrations) {
    RunningTable a("a"), b("b");
    NamedTable ta("ta"), tb("tb");
    ta.f = 1.0f;
    tb.f = 1.0f;
    a.target = &ta;
    b.target = &tb;
    // The amount is evaluated with the running table, "a" or "b", and not with the target table.
    // That gives 1 for the first run and 5 for the second.
    auto task = AddThenScale(Fn<float>([](IVariableTable* t) { return t->name() == "a" ? 1.0f : 5.0f; }),
                             Constant(1.0f));
    task->Enter(&a);
    // One task object holds two open runs here, told apart by the running table. The results are
    // (1 + 1) * 1 = 2 and (1 + 5) * 1 = 6.
    task->Enter(&b);
    EXPECT_EQ(ta.f, 2.0f);
    EXPECT_EQ(tb.f, 6.0f);
    task->Exit(&a);
    EXPECT_EQ(ta.f, 1.0f);
    // Ending the first run must leave the registrations of the second in place.
    EXPECT_EQ(tb.f, 6.0f);
    task->Exit(&b);
    EXPECT_EQ(tb.f, 1.0f);
}

TEST(ModifyTask, RunRecordsAreReusedAcrossRuns) {
    RunningTable running("running");
    NamedTable target("target");
    running.target = &target;
    auto task = AddThenScale(Constant(1.0f), Constant(2.0f));
    // Each round takes the value from 0 to (0 + 1) * 2 = 2 and back. A registration left behind in
    // one round would show in the final value, and a record left open would show in the count.
    for (int i = 0; i < 50; ++i) {
        task->Enter(&running);
        task->Exit(&running);
    }
    EXPECT_EQ(target.f, 0.0f);
    EXPECT_EQ(task->openRuns(), 0u);
}

TEST(ModifyTask, NoTargetRegistersNothing) {
    struct Case {
        const char* label;
        bool bound;
    };
    // In the second case the reference is bound, but the running table's target is still null, so
    // the reference reads nothing.
    for (const Case& c : {Case{"unbound reference", false}, Case{"reference reads none", true}}) {
        SCOPED_TRACE(c.label);
        RunningTable running("running");
        int evaluations = 0;
        auto task = AddThenScale(
            Fn<float>([&](IVariableTable*) { return static_cast<float>(++evaluations); }), Constant(2.0f));
        if (!c.bound) task->targetTable = Class<IVariableTable*>::Ref();
        task->Enter(&running);
        task->Exit(&running);
        // The target is checked before the amounts are evaluated. A source with side effects is
        // thus not touched when there is nothing to modify, and Exit accepts a run that registered
        // nothing.
        EXPECT_EQ(evaluations, 0);
        EXPECT_EQ(task->openRuns(), 0u);
    }
}

TEST(ModifyTask, KeepBoolVotesAndFallsBack) {
    RunningTable running("running");
    NamedTable target("target");
    running.target = &target;
    ModifyTask task;
    task.targetTable = Class<IVariableTable*>::Ref(std::make_shared<TargetVariable>());
    auto keep = std::make_shared<ModifyKeepBool>();
    keep->targetVariable = StructRefTo<TableBool>();
    keep->modifyValue = Constant(true);
    task.modifyItems = {keep};
    task.Enter(&running);
    // The flag starts out false, so the true seen here comes from the item's vote. Once the vote
    // is withdrawn the flag falls back to its base.
    EXPECT_TRUE(target.b);
    task.Exit(&running);
    EXPECT_FALSE(target.b);
}

TEST(ModifyTask, IntItemsTakeFloatAmounts) {
    RunningTable running("running");
    NamedTable target("target");
    target.i = 10;
    running.target = &target;
    ModifyTask task;
    task.targetTable = Class<IVariableTable*>::Ref(std::make_shared<TargetVariable>());
    auto add = std::make_shared<ModifyAddInt>();
    add->targetVariable = StructRefTo<TableInt>();
    add->modifyValue = Constant(2.5f);
    // Takes its share from the base of 10 and not from the running sum. Scaling 12.5 by 1.5
    // instead would give 18.75, which rounds to 19.
    auto addScale = std::make_shared<ModifyAddScaleInt>();
    addScale->targetVariable = StructRefTo<TableInt>();
    addScale->modifyValue = Constant(0.5f);
    task.modifyItems = {add, addScale};
    task.Enter(&running);
    EXPECT_EQ(target.i, 18);  // 10 + 2.5 + 10 * 0.5 = 17.5, half to even
    task.Exit(&running);
    // The rounding touches the result only. The base is kept apart from it, so removing both items
    // gives exactly 10 again.
    EXPECT_EQ(target.i, 10);
}

TEST(ModifyTask, AFailingItemLeavesTheEarlierOnesForExit) {
    RunningTable running("running");
    NamedTable target("target");
    target.f = 1.0f;
    running.target = &target;
    auto task = AddThenScale(Constant(1.0f), Fn<float>([](IVariableTable*) -> float {
                                 throw engine::InvalidOperationException("no amount");
                             }));
    // The exception leaves Enter after the add was registered, and Enter does not roll it back:
    // the value stays at 1 + 1 = 2. A caller must therefore still call Exit after a failed Enter.
    EXPECT_THROW(task->Enter(&running), engine::InvalidOperationException);
    EXPECT_EQ(target.f, 2.0f);
    task->Exit(&running);
    EXPECT_EQ(target.f, 1.0f);
}

TEST(ModifyTask, AnUnboundVariableFailsAtEnterAndIsNotUnregistered) {
    RunningTable running("running");
    NamedTable target("target");
    target.f = 1.0f;
    running.target = &target;
    auto task = AddThenScale(Constant(1.0f), Constant(2.0f));
    // The list holds items by their base type, so the cast is needed to reach the target variable
    // of the scale.
    std::dynamic_pointer_cast<ModifyScaleFloat>(task->modifyItems[1])->targetVariable = Struct<float>::Ref();
    EXPECT_THROW(task->Enter(&running), engine::NullReferenceException);
    EXPECT_EQ(target.f, 2.0f);
    // Exit removes only the items that got as far as registering. Going through the whole list
    // would meet the unbound reference again and throw here too.
    EXPECT_NO_THROW(task->Exit(&running));  // only the add is removed
    EXPECT_EQ(target.f, 1.0f);
}

TEST(ModifyTask, ATargetThatIsGoneAtExitIsLeftAlone) {
    engine::Node* node = engine::Node::Create("unit");
    auto* unit = node->AddComponent<TableComponent>();
    RunningTable running("running");
    running.target = unit;
    ModifyTask task;
    task.targetTable = Class<IVariableTable*>::Ref(std::make_shared<TargetVariable>());
    auto item = std::make_shared<ModifyAddFloat>();
    // The target is a TableComponent here, so the item binds ComponentFloat instead of the
    // TableFloat used in the other tests.
    item->targetVariable = Struct<float>::Ref(std::make_shared<ComponentFloat>());
    item->modifyValue = Constant(1.0f);
    task.modifyItems = {item};
    task.Enter(&running);
    EXPECT_EQ(unit->f, 1.0f);
    // Destroys the table while the run is open. From here on the test itself must not read from
    // unit either.
    engine::Object::DestroyImmediate(node);
    task.Exit(&running);  // must not touch the destroyed table
    // The record is closed even though there was nothing left to unregister, so it does not stay
    // behind for a dead target.
    EXPECT_EQ(task.openRuns(), 0u);
}

}  // namespace
