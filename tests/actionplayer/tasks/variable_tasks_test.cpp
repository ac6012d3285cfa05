// Set and keep tasks.
#include "actionplayer/tasks/variable_tasks.h"

#include <gtest/gtest.h>

#include "actionplayer/tasks/support/task_fixture.h"
#include "engine/exception.h"

namespace {

using namespace tasktest;

// The value function reads the integer field of the table that Do receives, so 4 * 2.5 = 10 lands
// in the float field of that same table.
TEST(SetTask, WritesTheValueEvaluatedOnTheSameTable) {
    NamedTable t;
    t.i = 4;
    SetFloat set;
    set.target = StructRefTo<TableFloat>();
    set.value = Fn<float>(
        [](IVariableTable* table) { return static_cast<float>(variables::As<NamedTable>(table)->i) * 2.5f; });
    set.Do(&t);
    EXPECT_EQ(t.f, 10.0f);
    EXPECT_FALSE(set.needCopy());
}

// With no target bound the value function still runs once, and the field stays 0. With a target
// bound but no value, Do throws instead of writing a default.
TEST(SetTask, AnUnboundTargetWritesNothingAMissingValueFails) {
    NamedTable t;
    int evaluations = 0;
    SetInt set;
    set.value = Fn<std::int32_t>([&](IVariableTable*) { return ++evaluations; });
    set.Do(&t);  // evaluated, written nowhere
    EXPECT_EQ(evaluations, 1);
    EXPECT_EQ(t.i, 0);
    set.target = StructRefTo<TableInt>();
    set.value = nullptr;
    EXPECT_THROW(set.Do(&t), engine::NullReferenceException);
}

// Exit writes resetValue and not what the field held before Enter, so the field goes 42, 5, 0. A
// task that restored the earlier value would end at 42 and fail.
TEST(KeepTask, WritesValueAtEnterAndTheResetValueAtExit) {
    NamedTable t;
    t.f = 42.0f;  // not remembered
    KeepFloat keep;
    keep.target = StructRefTo<TableFloat>();
    keep.value = Constant(5.0f);
    keep.resetValue = Constant(0.0f);
    keep.Enter(&t);
    EXPECT_EQ(t.f, 5.0f);
    keep.Exit(&t);
    EXPECT_EQ(t.f, 0.0f);
}

TEST(KeepTask, UpdateDecidesWhetherCallersFollowAChangingSource) {
    for (const bool update : {false, true}) {
        SCOPED_TRACE(update);
        NamedTable t;
        float source = 1.0f;
        KeepFloat keep;
        keep.target = StructRefTo<TableFloat>();
        // The capture is by reference, so changing source after Enter is seen by the next
        // evaluation.
        keep.value = Fn<float>([&](IVariableTable*) { return source; });
        keep.resetValue = Constant(-1.0f);
        keep.update = update;
        EXPECT_EQ(keep.needUpdate(), update);
        keep.Enter(&t);
        source = 2.0f;
        // A caller on a clock calls Do only while needUpdate is true.
        if (keep.needUpdate()) keep.Do(&t, 0.5f);
        // Without update the Do call is skipped and the field keeps the 1 written at Enter; with
        // it, Do evaluates the source again and writes 2.
        EXPECT_EQ(t.f, update ? 2.0f : 1.0f);
        keep.Exit(&t);
        EXPECT_EQ(t.f, -1.0f);
    }
}

TEST(KeepTask, ReferenceTypedValuesAreWrittenAsTheyAre) {
    class Holder : public NamedTable {
    public:
        std::string text;
    };
    // A variable written by hand for a class local to the test. It holds no table itself: each
    // access casts the table passed in, so that table must be a Holder.
    class TextVariable final : public Variable<std::string> {
    public:
        std::string GetValue(IVariableTable* t) const override { return variables::As<Holder>(t)->text; }
        void SetValue(IVariableTable* t, std::string v) override {
            variables::As<Holder>(t)->text = std::move(v);
        }
        std::string variableName() const override { return "text"; }
        std::type_index variableTableType() const override { return typeid(Holder); }
    };
    Holder t;
    KeepString keep;
    keep.target = Class<std::string>::Ref(std::make_shared<TextVariable>());
    keep.value = Constant(std::string("kept"));
    keep.resetValue = Constant(std::string());
    keep.Enter(&t);
    EXPECT_EQ(t.text, "kept");
    keep.Exit(&t);
    EXPECT_EQ(t.text, "");
}

}  // namespace
