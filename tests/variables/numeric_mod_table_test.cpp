/*
 * Checks the table that records modifications of a variable and rewrites that variable on every
 * change. The fixture supplies a sample table, one reference each for a float, an int and a bool,
 * and a list of the error messages logged during the test. A reference names a variable but no
 * table, so the same one serves the fresh tables that the loops create. Fresh tables are needed
 * because the first registration stores the variable's current value as its base, and later
 * results are computed from that base.
 */
#include "variables/numeric_mod_table.h"
#include "engine/exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "engine/log.h"
#include "support/sample_table.h"

namespace {

class NumericModTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetStderrSink(false);
        listener_ =
            engine::Debug::AddListener([this](engine::LogType type, std::string_view text, std::string_view) {
                if (type == engine::LogType::Error) errors.emplace_back(text);
            });
        fref.set_baseVariable(std::make_shared<SampleFloat>());
        fref.identifier = "f";
        iref.set_baseVariable(std::make_shared<SampleInt>());
        iref.identifier = "i";
        bref.set_baseVariable(std::make_shared<SampleBool>());
        bref.identifier = "b";
    }
    // The listener captures this, so it must be removed before the fixture is destroyed; a later
    // log entry would otherwise write into a dead object.
    void TearDown() override { engine::Debug::RemoveListener(listener_); }

    SampleTable table;
    NumericModTable& mods() { return *NumericModTable::Get(&table); }
    Struct<float>::Ref fref;
    Struct<std::int32_t>::Ref iref;
    Struct<bool>::Ref bref;
    std::vector<std::string> errors;

private:
    std::uint64_t listener_ = 0;
};

// Whatever the order of the calls, the sum comes before the scale: 10 + 10 * 0.5 + 5 = 20, then
// times 2 gives 40. Taking all three back restores the base of 10.
TEST_F(NumericModTableTest, FloatStackIsTheSameInEveryRegistrationOrder) {
    using Op = std::function<void(NumericModTable&, const Struct<float>::Ref&)>;
    std::array<Op, 3> registers = {
        [](NumericModTable& m, const Struct<float>::Ref& r) { m.RegisterModAdd(r, 5.0f); },
        [](NumericModTable& m, const Struct<float>::Ref& r) { m.RegisterModAddScale(r, 0.5f); },
        [](NumericModTable& m, const Struct<float>::Ref& r) { m.RegisterModScale(r, 2.0f); },
    };
    // Must start sorted, since next_permutation stops after the last ordering; from 0, 1, 2 it
    // visits all six.
    std::array<int, 3> order = {0, 1, 2};
    do {
        SampleTable t;
        t.f = 10.0f;
        NumericModTable& m = *NumericModTable::Get(&t);
        for (int k : order) registers[k](m, fref);
        EXPECT_EQ(t.f, 40.0f);
        m.UnregisterModScale(fref, 2.0f);
        m.UnregisterModAdd(fref, 5.0f);
        m.UnregisterModAddScale(fref, 0.5f);
        EXPECT_EQ(t.f, 10.0f);
    } while (std::next_permutation(order.begin(), order.end()));
}

// Ties go to the even neighbour: 3 + 0.5 gives 4, 2 + 0.5 gives 2, and 10 + 2.5 gives 12. Products
// beyond the int range stop at its limits.
TEST_F(NumericModTableTest, IntResultsRoundHalfToEven) {
    struct Case {
        std::int32_t start;
        // The register methods are overloaded for float and int references; this pointer type
        // picks the int one.
        void (NumericModTable::*op)(const Struct<std::int32_t>::Ref&, float);
        float amount;
        std::int32_t want;
    } cases[] = {
        {3, &NumericModTable::RegisterModAdd, 0.5f, 4},
        {2, &NumericModTable::RegisterModAdd, 0.5f, 2},
        {10, &NumericModTable::RegisterModAddScale, 0.25f, 12},
        {-3, &NumericModTable::RegisterModAdd, 0.5f, -2},
        {7, &NumericModTable::RegisterModScale, 0.5f, 4},
        {2147483647, &NumericModTable::RegisterModScale, 4.0f, 2147483647},
        {-2147483647, &NumericModTable::RegisterModScale, 4.0f, -2147483647 - 1},
    };
    for (const auto& c : cases) {
        SampleTable t;
        t.i = c.start;
        (NumericModTable::Get(&t)->*c.op)(iref, c.amount);
        EXPECT_EQ(t.i, c.want) << c.start << " with " << c.amount;
    }
}

// A fractional bound moves to the nearest int inside the range: at most 7.9 becomes 7, and at
// least -1.5 becomes -1.
TEST_F(NumericModTableTest, IntBoundsRoundInward) {
    table.i = 100;
    mods().SetMax(iref, 7.9f);
    EXPECT_EQ(table.i, 7);
    table.i = -100;  // written by other code; the base value stays 100
    mods().SetMin(iref, -1.5f);
    EXPECT_EQ(table.i, 7);
    mods().SetMax(iref, 1000.0f);
    // 100 * -1 = -100 lies below the minimum, so the result is -1.
    mods().RegisterModScale(iref, -1.0f);
    EXPECT_EQ(table.i, -1);
}

// Entries are found by their amount, so a caller must hand back the value it registered. Equal
// entries count separately: 1 + 2 + 2 less one entry leaves 3.
TEST_F(NumericModTableTest, UnregisterRemovesOneEqualEntry) {
    table.f = 1.0f;
    mods().RegisterModAdd(fref, 2.0f);
    mods().RegisterModAdd(fref, 2.0f);
    mods().UnregisterModAdd(fref, 2.0f);
    EXPECT_EQ(table.f, 3.0f);
    mods().UnregisterModAdd(fref, 7.0f);  // not registered: nothing removed, still rewritten
    EXPECT_EQ(table.f, 3.0f);
}

// The foreign 50 is lost at the next change: (10 + 5) * 1 = 15.
TEST_F(NumericModTableTest, RecomputeOverwritesForeignWritesButKeepsTheBase) {
    table.f = 10.0f;
    mods().RegisterModAdd(fref, 5.0f);
    table.f = 50.0f;
    mods().RegisterModScale(fref, 1.0f);
    EXPECT_EQ(table.f, 15.0f);
}

// Each call starts again from the base. With bounds 5 and 3 and a start of 4, SetMin writes 5 and
// SetMax tests 4 again and gives 5; going on from the written 5 would give 3.
TEST_F(NumericModTableTest, CrossedFloatBoundsTestTheLowerFirst) {
    struct Case {
        float min, max, start, want;
    } cases[] = {{5, 3, 4, 5}, {5, 3, 1, 5}, {5, 3, 9, 3}, {1, 3, 9, 3}, {1, 3, 0, 1}, {1, 3, 2, 2}};
    for (const auto& c : cases) {
        SampleTable t;
        t.f = c.start;
        NumericModTable& m = *NumericModTable::Get(&t);
        m.SetMin(fref, c.min);
        m.SetMax(fref, c.max);
        EXPECT_EQ(t.f, c.want) << c.min << " " << c.max << " " << c.start;
    }
}

// The side with more keeps wins: two for true against one for false gives true, and none against
// one gives false. A tie leaves the base value.
TEST_F(NumericModTableTest, BoolKeepCountersVote) {
    table.b = false;
    mods().RegisterKeep(bref, true);
    mods().RegisterKeep(bref, true);
    mods().RegisterKeep(bref, false);
    EXPECT_TRUE(table.b);
    mods().UnregisterKeep(bref, true);
    mods().UnregisterKeep(bref, true);
    EXPECT_FALSE(table.b);
    mods().UnregisterKeep(bref, false);
    EXPECT_FALSE(table.b);               // back to the base value
    mods().UnregisterKeep(bref, false);  // no floor: the counter goes negative and votes true
    EXPECT_TRUE(table.b);
}

TEST_F(NumericModTableTest, WrongKindLogsAndKeepsTheRecord) {
    table.i = 3;
    // A float reference cannot bind an int accessor; a keep is the wrong kind for a number.
    mods().RegisterKeep(iref, true);
    // Stops the test here on failure, because the next line reads errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Modification Or Value i Is Invalid");
    EXPECT_EQ(table.i, 3);
    table.i = 8;
    mods().RegisterModAdd(iref, 1.0f);
    EXPECT_EQ(table.i, 4);  // base value taken when the record was made by the failed keep
}

// Get throws for a null table but returns null for a table of another kind; Require throws for
// both. On a SampleTable the two give the same object.
TEST_F(NumericModTableTest, ProgrammingErrorsRaiseNullReference) {
    Struct<float>::Ref unbound;
    EXPECT_THROW(mods().RegisterModAdd(unbound, 1.0f), engine::NullReferenceException);
    EXPECT_THROW(NumericModTable::Get(nullptr), engine::NullReferenceException);
    OtherTable other;
    EXPECT_EQ(NumericModTable::Get(&other), nullptr);
    EXPECT_THROW(NumericModTable::Require(&other), engine::NullReferenceException);
    EXPECT_THROW(NumericModTable::Require(nullptr), engine::NullReferenceException);
    EXPECT_EQ(&NumericModTable::Require(&table), NumericModTable::Get(&table));
}

}  // namespace
