// The development benchmark component: the measurements it logs when it starts.
#include "dev/var_table_benchmark.h"

#include <gtest/gtest.h>

#include <regex>

#include "common/log_capture.h"
#include "dev/dev_registration.h"
#include "dev/dev_tables.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "variables/variable_catalog.h"
#include "variables/variable_index.h"

namespace {

using testsupport::LogCapture;

// Keeps the read count on the table itself, so a test can compare the number of accessor calls
// with the number of reads the benchmark was asked for.
class CountingTable : public engine::Component, public IVariableTable {
public:
    std::string name() const override { return node().name(); }
    NumericModTable* modTable() override { return nullptr; }
    mutable std::int32_t reads = 0;
    std::int32_t value = 5;
};

// Stands in for a generated accessor and counts its calls. A benchmark that kept the first value
// instead of asking again would show too low a count.
class CountingVariable final : public Variable<std::int32_t> {
public:
    std::int32_t GetValue(IVariableTable* t) const override {
        auto* table = variables::As<CountingTable>(t);
        ++table->reads;
        return table->value;
    }
    std::string variableName() const override { return "value"; }
    std::type_index variableTableType() const override { return typeid(CountingTable); }
};

struct Fixture {
    engine::Node* node = engine::Node::Create("bench");
    CountingTable* table = node->AddComponent<CountingTable>();
    VarTableBenchmark* bench = nullptr;
    TestSingletonVT singleton;

    // The fields are filled in before the component is attached, so that it is complete when the
    // first frame starts it. From AttachComponent on the node owns it, and bench is only a plain
    // pointer. The types must be registered first because the singleton's accessor is looked up in
    // the catalog.
    void AddBenchmark(std::int32_t times, bool withTable) {
        RegisterDevTypes();
        auto* b = new VarTableBenchmark();
        b->testTimes = times;
        if (withTable) b->table = table;
        b->tableVariable.set_baseVariable(std::make_shared<CountingVariable>());
        b->singletonVariable.set_baseVariable(VariableCatalog::Instance().Create(
            VariableTypeInfo::GetVariableType("TestSingletonVT.testValue")));
        node->AttachComponent(std::unique_ptr<engine::Component>(b));
        bench = b;
    }
    // A destructor's body runs before the members are destroyed, so the benchmark is gone before
    // the singleton it reads.
    ~Fixture() { engine::Object::DestroyImmediate(node); }
};

TEST(VarTableBenchmark, DefaultsToOneHundredThousandReads) {
    EXPECT_EQ(VarTableBenchmark().testTimes, 100000);
}

TEST(VarTableBenchmark, LogsTheSevenMeasurementsInOrder) {
    LogCapture log;
    Fixture f;
    f.AddBenchmark(1000, true);
    engine::PlayerLoop::RunFrame(0.0f);
    // Only the labels and their order are fixed. The measured numbers differ from run to run, so
    // the pattern accepts any digits after each label.
    const char* prefixes[] = {"Compare Base ",    "Get Script Variable ", "Get Singleton Script Variable ",
                              "String Dict Get ", "Int Dict Get ",        "Test Array Get ",
                              "Test List Get "};
    const auto lines = log.Lines();
    // A fatal check, because the loop below uses the same index for both arrays.
    ASSERT_EQ(lines.size(), std::size(prefixes));
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(std::string(prefixes[i]) + "[0-9]+"))) << lines[i];
    // The count equals testTimes exactly, so only one of the measurements reads this table, once
    // per iteration.
    EXPECT_EQ(f.table->reads, 1000);  // every table read goes through the accessor
}

TEST(VarTableBenchmark, WithoutATableTheTableReadFails) {
    LogCapture log;
    Fixture f;
    // A table sits on the same node but is not assigned. The count of zero at the end shows that
    // the benchmark does not look for it by itself.
    f.AddBenchmark(10, false);
    engine::PlayerLoop::RunFrame(0.0f);
    EXPECT_EQ(log.Lines().size(), 1u);  // the baseline only
    EXPECT_TRUE(log.Has(engine::LogType::Exception));
    EXPECT_EQ(f.table->reads, 0);
}

}  // namespace
