/*
 * Exercises the value sources directly, without JSON: references, constants, external tables,
 * array elements and branches. A source is evaluated against a table passed with the call, and a
 * reference hands that table to its bound accessor. The tests fix what happens at the edges: which
 * failures throw, which give a default value, and in what order operands are evaluated.
 * SampleTable and its accessors supply the data, while the counting and failing sources show which
 * operands were run.
 */
#include "variables/value_sources.h"

#include <gtest/gtest.h>

#include "core/int_arith.h"
#include "engine/exception.h"
#include "engine/node.h"
#include "support/allocation_counter.h"
#include "support/sample_table.h"
#include "variables/builtin_variables.h"

namespace {

// Makes a shared constant with T deduced from the argument, so C(true) gives a
// Struct<bool>::Const.
template <class T>
std::shared_ptr<typename Struct<T>::Const> C(T v) {
    return std::make_shared<typename Struct<T>::Const>(v);
}

TEST(StructRef, ReadsAndWritesThroughItsAccessor) {
    SampleTable a, b;
    a.f = 1.5f;
    b.f = -2.0f;
    // The reference binds an accessor, not a table. One reference can therefore read a and b in
    // turn, and a write reaches just the table passed with it.
    Struct<float>::Ref ref(std::make_shared<SampleFloat>());
    EXPECT_EQ(ref.GetValue(&a), 1.5f);
    EXPECT_EQ(ref.GetValue(&b), -2.0f);
    ref.SetValue(&a, 4.0f);
    EXPECT_EQ(a.f, 4.0f);
}

TEST(StructRef, AnAccessorOfAnotherValueTypeLeavesItUnbound) {
    Struct<float>::Ref ref;
    // There is no conversion from int to float here: an accessor of the wrong value type is
    // dropped, and the reference behaves as if nothing had been bound.
    ref.set_baseVariable(std::make_shared<SampleInt>());
    EXPECT_FALSE(ref.baseVariable());
    SampleTable t;
    EXPECT_THROW(ref.GetValue(&t), engine::NullReferenceException);
    ref.SetValue(&t, 1.0f);  // ignored
    EXPECT_EQ(t.f, 0.0f);
}

// Unlike a Struct reference, a Class reference accepts an accessor of another value type and
// converts the value at each read. A value that does not convert reads as null, or as an empty
// string for text. Throwing is left for a reference with no accessor.
TEST(ClassRef, KeepsAnyAccessorAndReadsNullForAnotherType) {
    SampleTable t;
    Class<IVariableTable*>::Ref asTable(std::make_shared<GetSelfScriptVariable>());
    EXPECT_EQ(asTable.GetValue(&t), &t);
    Class<OtherTable*>::Ref asOther(std::make_shared<GetSelfScriptVariable>());
    ASSERT_TRUE(asOther.baseVariable());
    EXPECT_EQ(asOther.GetValue(&t), nullptr);
    Class<std::string>::Ref asText(std::make_shared<SampleInt>());
    EXPECT_EQ(asText.GetValue(&t), "");
    Class<IVariableTable*>::Ref unbound;
    EXPECT_THROW(unbound.GetValue(&t), engine::NullReferenceException);
}

TEST(ClassRef, RebindingSwitchesBetweenTheTypedAndTheConvertedRead) {
    // An accessor of exactly T is read in place; any other is converted. Every rebinding must drop
    // the typed view of the accessor before, or an unbound reference would still read the old one.
    SampleTable t;
    Class<SampleTable*>::Ref ref(std::make_shared<SampleSelf>());
    struct Step {
        const char* what;
        std::shared_ptr<Variable<>> accessor;
        SampleTable* want;
        // Tells apart two cases that both have a null want: an unconvertible value reads as null,
        // while a missing accessor throws.
        bool throws;
    } steps[] = {
        {"typed", std::make_shared<SampleSelf>(), &t, false},
        {"converted from a table", std::make_shared<SampleSelfAsTable>(), &t, false},
        {"not convertible", std::make_shared<SampleInt>(), nullptr, false},
        {"unbound", nullptr, nullptr, true},
        {"typed again", std::make_shared<SampleSelf>(), &t, false},
    };
    for (const auto& s : steps) {
        ref.set_baseVariable(s.accessor);
        EXPECT_EQ(static_cast<bool>(ref.baseVariable()), s.accessor != nullptr) << s.what;
        if (s.throws) {
            EXPECT_THROW(ref.GetValue(&t), engine::NullReferenceException) << s.what;
        } else {
            EXPECT_EQ(ref.GetValue(&t), s.want) << s.what;
        }
    }
}

TEST(ClassRef, ReadsThroughAnAccessorOfAnotherClassWithoutAllocating) {
    // SampleTable is a second base here, behind Marker, so the Marker, SampleTable and
    // IVariableTable views of this object need pointer adjustment.
    DeepSample deep;
    SampleTable plain;
    Class<SampleTable*>::Ref down(std::make_shared<SampleSelfAsTable>());  // declared as a table
    Class<IVariableTable*>::Ref up(std::make_shared<SampleSelf>());        // declared as SampleTable
    Class<Marker*>::Ref across(std::make_shared<SampleSelf>());
    Class<DeepSample*>::Ref self(std::make_shared<GetSelfScriptVariable>());  // declared as object
    // Addresses are compared as plain void pointers, so a read that returned the right object with
    // the wrong base offset would fail. The "none" cases use plain, which has neither a Marker nor
    // a DeepSample part, and expect null.
    struct Case {
        const char* what;
        const void* got;
        const void* want;
    } cases[] = {
        {"down", down.GetValue(&deep), static_cast<SampleTable*>(&deep)},
        {"up", up.GetValue(&deep), static_cast<IVariableTable*>(&deep)},
        {"across", across.GetValue(&deep), static_cast<Marker*>(&deep)},
        {"across: none", across.GetValue(&plain), nullptr},
        {"from object", self.GetValue(&deep), &deep},
        {"from object: none", self.GetValue(&plain), nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

    // The counter starts after the cases above have done each conversion once, so the loop
    // measures repeated reads.
    testsupport::AllocationCounter counter;
    for (int i = 0; i < 100; ++i) {
        (void)down.GetValue(&deep);
        (void)up.GetValue(&deep);
        (void)across.GetValue(&deep);
        (void)self.GetValue(&deep);
    }
    EXPECT_EQ(counter.count(), 0u);
}

TEST(Const, TextForms) {
    EXPECT_EQ(Struct<float>::Const(1.5f).ToString(), "1.5");
    EXPECT_EQ(Struct<float>::Const(1e20f).ToString(), "1E+20");
    EXPECT_EQ(Struct<float>::Const(0.1f).ToString(), "0.1");
    EXPECT_EQ(Struct<std::int32_t>::Const(-3).ToString(), "-3");
    EXPECT_EQ(Struct<bool>::Const(true).ToString(), "True");
    EXPECT_EQ(Class<std::string>::Const("abc").ToString(), "\"abc\"");
    // A default-constructed reference constant holds null, and null prints as a single space, not
    // as an empty string.
    EXPECT_EQ(Class<IVariableTable*>::Const().ToString(), " ");
    EXPECT_EQ(Class<IVariableTable*>::Const().GetValue(nullptr), nullptr);
}

TEST(Const, AnEngineObjectThatWasDestroyedReadsAsNone) {
    engine::Node* node = engine::Node::Create("held");
    Class<engine::Node*>::Const held(node);
    Class<engine::Object*>::Const asObject;
    // The same node is held through its base type, to check that the constant notices destruction
    // there too.
    asObject.value = node;
    EXPECT_EQ(held.GetValue(nullptr), node);
    EXPECT_EQ(static_cast<const ValueSource<engine::Object*>&>(asObject).GetValue(nullptr), node);
    // From here on node dangles. The constants have to return null instead of the old address, and
    // the test does not use the pointer again.
    engine::Object::DestroyImmediate(node);
    EXPECT_EQ(held.GetValue(nullptr), nullptr);
    EXPECT_EQ(static_cast<const ValueSource<engine::Object*>&>(asObject).GetValue(nullptr), nullptr);
    EXPECT_EQ(held.ToString(), " ");
}

TEST(Extern, EvaluatesTheInnerSourceInTheOtherTable) {
    SampleTable mine, other;
    other.i = 9;
    auto ext = std::make_shared<Struct<std::int32_t>::Extern>();
    // The external table is itself a source. It is evaluated first, and its result replaces the
    // caller's table for the inner source. mine.i is 0, so reading 9 proves the switch.
    ext->externalTable = std::make_shared<Class<IVariableTable*>::Const>(&other);
    ext->value = std::make_shared<Struct<std::int32_t>::Ref>(std::make_shared<SampleInt>());
    EXPECT_EQ(ext->GetValue(&mine), 9);

    // "this" inside an Extern yields the external table itself.
    Class<IVariableTable*>::Extern self;
    self.externalTable = std::make_shared<Class<IVariableTable*>::Const>(&other);
    self.value = std::make_shared<Class<IVariableTable*>::Ref>(std::make_shared<GetSelfScriptVariable>());
    EXPECT_EQ(self.GetValue(&mine), &other);

    // No external table: the inner source runs without a table and fails as it would.
    ext->externalTable = std::make_shared<Class<IVariableTable*>::Const>();
    EXPECT_THROW(ext->GetValue(&mine), engine::NullReferenceException);
    // With no inner source at all, evaluation fails with the same exception.
    ext->value.reset();
    EXPECT_THROW(ext->GetValue(&mine), engine::NullReferenceException);
}

TEST(ArrayValue, ReadsInRangeElementsAndDefaultsOtherwise) {
    // Without a collection or an index the element reads as the default value and nothing throws.
    EXPECT_EQ(Struct<std::int32_t>::ArrayValue().GetValue(nullptr), 0);
    auto data = std::make_shared<std::vector<std::int32_t>>(std::vector<std::int32_t>{10, 20, 30});
    struct Case {
        std::int32_t index, want;
    } cases[] = {{0, 10}, {1, 20}, {2, 30}, {3, 0}, {-1, 0}, {intarith::kMin, 0}};
    for (const auto& c : cases) {
        Struct<std::int32_t>::ListValue list;
        list.array = std::make_shared<Class<variables::List<std::int32_t>>::Const>(data);
        list.index = C<std::int32_t>(c.index);
        EXPECT_EQ(list.GetValue(nullptr), c.want) << c.index;
    }
    Class<std::string>::ArrayValue texts;
    EXPECT_EQ(texts.GetValue(nullptr), "");
}

TEST(ArrayValue, EvaluatesTheCollectionThenTheIndex) {
    // Both sources append their tag when evaluated, so the string records the order of evaluation.
    std::string trace;
    auto data = std::make_shared<std::vector<float>>(std::vector<float>{1.0f});
    Struct<float>::ArrayValue element;
    element.array = std::make_shared<CountingSource<variables::Array<float>>>(data, nullptr, &trace, "a");
    // Index 5 lies outside the one-element array, which gives the default 0.0, yet the collection
    // and the index have both been evaluated by then.
    element.index = std::make_shared<CountingSource<std::int32_t>>(5, nullptr, &trace, "i");
    EXPECT_EQ(element.GetValue(nullptr), 0.0f);
    EXPECT_EQ(trace, "ai");
    EXPECT_EQ(element.ToString(), "a[i]");
}

TEST(BranchOperator, EvaluatesOnlyTheChosenBranch) {
    Struct<std::int32_t>::BranchOperator branch;
    branch.condition = C(true);
    branch.trueValue = C<std::int32_t>(1);
    // This source throws when evaluated. Getting 1 with a true condition shows that it was left
    // alone, and the throw after the condition turns false shows that it was chosen.
    branch.falseValue = std::make_shared<FailingSource<std::int32_t>>();
    EXPECT_EQ(branch.GetValue(nullptr), 1);
    branch.condition = C(false);
    EXPECT_THROW(branch.GetValue(nullptr), engine::NullReferenceException);
    branch.condition.reset();
    EXPECT_THROW(branch.GetValue(nullptr), engine::NullReferenceException);
}

}  // namespace
