/*
 * Checks that the stun time of a Logan_Quake agrees across three routes: the JSON field reader,
 * the accessor catalog that finds a variable by table and name, and the simulated-state visitor
 * that yields one text value per field. The fixture builds a quake from a JSON text, and the tests
 * then compare the plain member with what a route reports, or change one side and look at the
 * other.
 */
#include "units/logan_units.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/serializer.h"
#include "match/unit_state_visitor.h"
#include "variables/variable.h"
#include "variables/variable_catalog.h"
#include "variables/variable_index.h"

namespace {

// Matches both table type and name among the exported rows, then has the catalog build the
// accessor from that row's class name. No match gives null, so callers assert before using the
// result.
std::shared_ptr<Variable<>> Accessor(const std::string& table, const std::string& name) {
    for (const auto& row : variables::ExportedVariables()) {
        if (table == row.tableType && name == row.name)
            return VariableCatalog::Instance().Create(row.className);
    }
    return nullptr;
}

// Collects a full dump and picks one value from it. An absent field comes back as the text
// "(missing)", so callers have to compare against that marker.
std::string DumpedField(Logan_Quake& quake, const std::string& name) {
    StateDump out;
    StateVisitor visitor(&out);
    visitor.BeginUnit(1, "Quake");
    quake.VisitSimulatedState(visitor);
    for (const StateField& f : out)
        if (f.field == name) return f.value;
    return "(missing)";
}

class LoganQuakeTest : public ::testing::Test {
protected:
    Logan_Quake* MakeQuake(const std::string& fieldsJson) {
        engine::Node* node = engine::Node::Create("Quake");
        // The node is switched off before the component is added, so the fields are read in while
        // the quake sits on an inactive node.
        node->SetActive(false);
        auto* quake = node->AddComponent<Logan_Quake>();
        engine::ReadFields(*quake, nlohmann::json::parse(fieldsJson), "Quake.json", "");
        return quake;
    }
};

TEST_F(LoganQuakeTest, StunTimeReadsFromDataAndDefaultsToZero) {
    EXPECT_EQ(MakeQuake("{}")->Const_StunTime, 0.0f);
    Logan_Quake* quake = MakeQuake(R"({"Const_StunTime": 1.2, "Life": 3})");
    EXPECT_EQ(quake->Const_StunTime, 1.2f);
    EXPECT_EQ(quake->Life, 3.0f) << "the bullet's own fields still read";
    EXPECT_TRUE(quake->Active);
}

TEST_F(LoganQuakeTest, TheGraphReadsAndWritesTheStunTimeByName) {
    Logan_Quake* quake = MakeQuake(R"({"Const_StunTime": 1.2})");
    const auto stun = std::dynamic_pointer_cast<Variable<float>>(Accessor("Logan_Quake", "Const_StunTime"));
    ASSERT_NE(stun, nullptr) << "the accessor is built into the battle library";
    EXPECT_EQ(stun->GetValue(quake), 1.2f);
    stun->SetValue(quake, 2.5f);
    EXPECT_EQ(quake->Const_StunTime, 2.5f);
    const auto life = std::dynamic_pointer_cast<Variable<float>>(Accessor("Bullet", "Life"));
    ASSERT_NE(life, nullptr);
    // Life is absent from this JSON, so 1.0 is what a quake holds without data.
    EXPECT_EQ(life->GetValue(quake), 1.0f) << "the base table's accessors reach a quake";
}

TEST_F(LoganQuakeTest, StunTimeJoinsTheStateHash) {
    Logan_Quake* quake = MakeQuake(R"({"Const_StunTime": 1.2})");
    const std::string before = DumpedField(*quake, "Const_StunTime");
    ASSERT_NE(before, "(missing)");
    quake->Const_StunTime = 0.5f;
    EXPECT_NE(DumpedField(*quake, "Const_StunTime"), before);
    EXPECT_NE(DumpedField(*quake, "Active"), "(missing)") << "after the bullet's own state";
}

}  // namespace
