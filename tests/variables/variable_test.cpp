/*
 * Exercises accessors, the objects that read and write one member of a table passed with each
 * call. The tests cover the defaults of the Variable base class, boxed access through GetObject
 * and SetObject, and the table conversion that instance accessors need. They also cover the
 * built-in accessors for the table itself and for holder interfaces, and references with no
 * accessor. Small local classes fill in just the part of the interface that a test needs.
 */
#include "variables/variable.h"
#include "engine/exception.h"

#include <gtest/gtest.h>

#include "support/sample_table.h"
#include "variables/builtin_variables.h"
#include "variables/value_sources.h"

// Complete stand-ins for the two holder value types, only for this test binary.
class GPBody {};
namespace ActionPlayer {
class AnimatorRuntime {};
}  // namespace ActionPlayer

namespace {

// Overrides nothing, so calls on it reach the defaults of Variable.
class Unnamed : public Variable<std::int32_t> {};

namespace deep {
class NamespacedTable : public IVariableTable {
public:
    std::string name() const override { return "n"; }
    NumericModTable* modTable() override { return nullptr; }
};
class NamespacedVar : public Variable<float> {
public:
    std::string variableName() const override { return "speed"; }
    std::type_index variableTableType() const override { return typeid(NamespacedTable); }
};
}  // namespace deep

// The message names the class of the object, Unnamed, although the functions that throw belong to
// its base.
TEST(Variable, UnimplementedNameAndTableTypeFailWithTheClassName) {
    Unnamed v;
    try {
        (void)v.variableName();
        // Reached when nothing was thrown. FAIL also returns from the test.
        FAIL();
    } catch (const engine::NotImplementedException& e) {
        EXPECT_STREQ(e.what(), "Unnamed Variable Name Not Implemented");
    }
    try {
        (void)v.variableTableType();
        FAIL();
    } catch (const engine::NotImplementedException& e) {
        EXPECT_STREQ(e.what(), "Unnamed Table Type Not Implemented");
    }
}

TEST(Variable, DefaultsReadZeroAndIgnoreWrites) {
    Unnamed v;
    SampleTable t;
    EXPECT_EQ(v.GetValue(&t), 0);
    // The base class has nowhere to store a value, so the write is dropped without an error and
    // the next read is still 0.
    v.SetValue(&t, 5);
    EXPECT_EQ(v.GetValue(&t), 0);
    EXPECT_EQ(v.variableType(), std::type_index(typeid(std::int32_t)));
}

TEST(Variable, ToStringHoldsTheNamespace) {
    deep::NamespacedVar v;
    // The table sits inside an unnamed namespace, whose spelling depends on the compiler, so just
    // the part from "deep" onward is matched. The separators are dots, not double colons.
    EXPECT_NE(v.ToString().find("deep.NamespacedTable.speed"), std::string::npos) << v.ToString();
    // The table name on its own comes without the namespace.
    EXPECT_EQ(v.variableTableName(), "NamespacedTable");
}

TEST(Variable, BoxedWritesCheckTheValue) {
    SampleTable t;
    SampleInt iv;
    // A boxed write to a value type needs a box of exactly that type. An empty box counts as a
    // null reference, and 1.5f is refused instead of being cut to 1.
    iv.SetObject(&t, variables::object(std::int32_t{7}));
    EXPECT_EQ(t.i, 7);
    EXPECT_EQ(iv.GetObject(&t).get<std::int32_t>(), 7);
    EXPECT_THROW(iv.SetObject(&t, variables::object()), engine::NullReferenceException);
    EXPECT_THROW(iv.SetObject(&t, variables::object(1.5f)), engine::InvalidCastException);
    // Neither refused write changed the field.
    EXPECT_EQ(t.i, 7);
}

// Keeps the text in the accessor itself and ignores the table, which lets the boxed writes below
// pass a null table.
class TextVariable final : public Variable<std::string> {
public:
    mutable std::string stored = "x";
    std::string GetValue(IVariableTable*) const override { return stored; }
    void SetValue(IVariableTable*, std::string v) override { stored = std::move(v); }
    std::string variableName() const override { return "text"; }
    std::type_index variableTableType() const override { return typeid(SampleTable); }
};

TEST(Variable, BoxedWritesOfReferenceTypesPassNull) {
    TextVariable v;
    v.SetObject(nullptr, variables::object(std::string("abc")));
    EXPECT_EQ(v.stored, "abc");
    v.SetObject(nullptr, variables::object());  // a missing reference passes as null
    EXPECT_EQ(v.stored, "");
    // Null is accepted for a reference type, but a value of another type is still a bad cast.
    EXPECT_THROW(v.SetObject(nullptr, variables::object(std::int32_t{1})), engine::InvalidCastException);
}

// A null table and a table of an unrelated class fail with the same exception, for reads and for
// writes.
TEST(Variable, InstanceAccessorNeedsATableOfItsType) {
    SampleInt iv;
    OtherTable other;
    EXPECT_THROW(iv.GetValue(nullptr), engine::NullReferenceException);
    EXPECT_THROW(iv.GetValue(&other), engine::NullReferenceException);
    EXPECT_THROW(iv.SetValue(&other, 1), engine::NullReferenceException);
}

TEST(Variable, InstanceAccessorServesEveryDerivedTable) {
    SampleTable base;
    DerivedSample derived;
    DeepSample deep;
    OtherTable other;
    SampleInt iv;
    // Distinct values make a read from the wrong object or at the wrong offset visible.
    base.i = 1, derived.i = 2, deep.i = 3;
    // Several passes: the first converts each table class, the later ones reuse that conversion.
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_EQ(iv.GetValue(&base), 1);
        EXPECT_EQ(iv.GetValue(&derived), 2);
        EXPECT_EQ(iv.GetValue(&deep), 3);
        // The unrelated table is tried again on every pass, so a conversion remembered for the
        // other classes must not let it through.
        EXPECT_THROW(iv.GetValue(&other), engine::NullReferenceException);
    }
    iv.SetValue(&deep, 30);
    EXPECT_EQ(deep.i, 30);
    EXPECT_EQ(derived.i, 2);
}

TEST(Variable, SelfAccessorReturnsTheTableAndIgnoresWrites) {
    GetSelfScriptVariable self;
    SampleTable t;
    IVariableTable* out = nullptr;
    // The accessor returns a boxed object, so the table pointer has to be unboxed before it can be
    // compared.
    ASSERT_TRUE(variables::Unbox(self.GetValue(&t), out));
    EXPECT_EQ(out, &t);
    // A null table gives an empty box here, whereas a member accessor such as SampleInt throws.
    EXPECT_FALSE(self.GetValue(nullptr).has_value());
    // The write is ignored before its type matters: even a boxed int raises no error.
    self.SetObject(&t, variables::object(std::int32_t{1}));
    EXPECT_EQ(self.variableName(), "this");
    EXPECT_EQ(self.ToString(), "IVariableTable.this");
}

// A table that also implements both holder interfaces. The accessors receive it as an
// IVariableTable and have to reach the holder interface from there, which a plain SampleTable does
// not offer.
class BodyTable : public SampleTable,
                  public ActionPlayer::IGPBodyHolder,
                  public ActionPlayer::IAnimatorRuntimeHolder {
public:
    GPBody body;
    ActionPlayer::AnimatorRuntime runtime;
    // Hands out the address of a member, so the pointer is valid for as long as the table lives.
    GPBody* gpbody() override { return &body; }
    ActionPlayer::AnimatorRuntime* animatorRuntime() override { return &runtime; }
};

TEST(Variable, HolderAccessorsFailOnTablesThatHoldNothing) {
    BodyTable holder;
    SampleTable plain;
    ActionPlayer::IGPBodyScriptVariable body;
    ActionPlayer::IAnimatorRuntimeScriptVariable runtime;
    EXPECT_EQ(body.GetValue(&holder), &holder.body);
    EXPECT_EQ(runtime.GetValue(&holder), &holder.runtime);
    // A table that lacks the interface fails in the same way as a null table does.
    EXPECT_THROW(body.GetValue(&plain), engine::NullReferenceException);
    EXPECT_THROW(runtime.GetValue(nullptr), engine::NullReferenceException);
    EXPECT_EQ(body.variableName(), "gpbody");
    EXPECT_EQ(runtime.variableName(), "animatorRuntime");
}

TEST(VariableRef, UnboundReadsNullAndIgnoresWrites) {
    Struct<std::int32_t>::Ref ref;
    SampleTable t;
    // Boxed access to an unbound reference is lenient and gives an empty box, while the typed
    // GetValue throws in that state.
    EXPECT_FALSE(ref.GetObject(&t).has_value());
    ref.SetObject(&t, variables::object(std::int32_t{3}));
    EXPECT_EQ(t.i, 0);
    EXPECT_TRUE(VariableRefExtension::IsNullOrEmpty(&ref));
    // A null reference pointer counts as empty too, so callers need no separate null check before
    // asking.
    EXPECT_TRUE(VariableRefExtension::IsNullOrEmpty(nullptr));
    ref.set_baseVariable(std::make_shared<SampleInt>());
    EXPECT_TRUE(VariableRefExtension::NotNullOrEmpty(&ref));
}

}  // namespace
