// Value sources read from and written to authored JSON data.
#include <gtest/gtest.h>

#include "engine/exception.h"
#include "engine/serializer.h"
#include "variables/game_vt.h"
#include "variables/number_operators.h"
#include "variables/value_assets.h"
#include "variables/value_source_types.h"
#include "variables/variable_catalog.h"
#include "variables/variable_index.h"

namespace {

// Registers the source types before a test reads any data. GameVT::Clear runs afterwards because
// GameVT::instance() is shared state outside the fixture, and a test here writes to it.
class ValueSourceData : public ::testing::Test {
protected:
    void SetUp() override { RegisterVariableTypes(); }
    void TearDown() override { GameVT::Clear(); }

    // T decides which root classes are accepted: the same JSON can be valid as a float source and
    // refused as a bool one. The file name given here is the one BadDataNamesThePath expects back
    // from the error.
    template <class T>
    std::shared_ptr<ValueSource<T>> Read(const nlohmann::json& data) {
        return engine::ReadPolymorphic<ValueSource<T>>(data, "test.json");
    }
    // Turns a "Table.member" path into the accessor class name that authored data stores. An
    // unknown path gives an empty string.
    static std::string Id(const char* path) { return VariableTypeInfo::GetVariableType(path); }
};

TEST_F(ValueSourceData, ExpressionTreeEvaluatesAgainstTheTable) {
    // Builds 1.5 + (pointTakeOver * pointTakeOver), with an int product as an operand of a float
    // sum. The first reference names its variable by stored class name, the second by readable
    // path, and both have to bind to the same accessor.
    const nlohmann::json data = {
        {"$type", "OperatorFloatAdd"},
        {"oprandA", {{"$type", "Float.Const"}, {"value", 1.5}}},
        {"oprandB",
         {{"$type", "OperatorIntMul"},
          {"oprandA",
           {{"$type", "Int.Ref"}, {"identifier", "field"}, {"variable", Id("GameVT.pointTakeOver")}}},
          {"oprandB", {{"$type", "Int.Ref"}, {"variable", "GameVT.pointTakeOver"}}}}},
    };
    auto source = Read<float>(data);
    ASSERT_NE(source, nullptr);
    // The variable lives in the GameVT instance, so evaluation needs no table and null can be
    // passed. With 3 stored, the result is 1.5 + 9 = 10.5.
    GameVT::instance()->pointTakeOver = 3;
    EXPECT_EQ(source->GetValue(nullptr), 1.5f + 3 * 3);
    // A reference prints its identifier. The second one has none, which leaves nothing between "*
    // " and the closing bracket.
    EXPECT_EQ(source->ToString(), "(1.5 + (field * ))");

    // Writing gives the stored class names back, and reading that again gives the same tree.
    nlohmann::json written = engine::WriteFields(dynamic_cast<engine::Authored&>(*source));
    // WriteFields gives the fields of the root object without its own "$type", while nested
    // sources carry theirs. The root's name is put back here, or the data could not be read again.
    written["$type"] = "OperatorFloatAdd";
    // This operand was authored with the readable path; writing replaces it with the class name.
    EXPECT_EQ(written["oprandB"]["oprandB"]["variable"], Id("GameVT.pointTakeOver"));
    EXPECT_EQ(Read<float>(written)->GetValue(nullptr), 10.5f);
}

TEST_F(ValueSourceData, ListsBranchesAndOptionalArrays) {
    // The condition is true, so the or-list is the chosen branch. The other branch is a valid
    // constant that would return true without throwing, so taking it by mistake makes the test
    // fail.
    const nlohmann::json data = {
        {"$type", "Bool.BranchOperator"},
        {"condition",
         {{"$type", "OperatorBoolAndList"},
          {"oprands",
           {{{"$type", "Bool.Const"}, {"value", true}}, {{"$type", "Bool.Const"}, {"value", true}}}}}},
        {"trueValue", {{"$type", "OperatorBoolOrList"}}},
        {"falseValue", {{"$type", "Bool.Const"}, {"value", true}}},
    };
    auto source = Read<bool>(data);
    // The or-list has no array: evaluating it fails as a missing operand does.
    EXPECT_THROW(source->GetValue(nullptr), engine::NullReferenceException);
}

TEST_F(ValueSourceData, AssetOperatorsReadSharedAssets) {
    auto shared = std::make_unique<FloatValueAsset>();
    shared->set_name("speed");
    shared->value = std::make_shared<Struct<float>::Const>(2.5f);
    engine::ReadOptions options;
    // Stands in for the asset loader behind "$asset". It hands out a raw pointer while the
    // unique_ptr above keeps ownership, so the asset has to outlive the evaluation below. Failure
    // is reported by filling error and returning null.
    options.loadAsset = [&](const std::string& path, std::string& error) -> engine::Object* {
        if (path == "Values/speed") return shared.get();
        error = "no asset " + path;
        return nullptr;
    };
    auto source = engine::ReadPolymorphic<ValueSource<float>>(
        {{"$type", "OperatorFloatAsset"}, {"asset", {{"$asset", "Values/speed"}}}}, "asset.json", options);
    EXPECT_EQ(source->GetValue(nullptr), 2.5f);
    // The text uses the name set on the asset, not the path it was loaded by.
    EXPECT_EQ(source->ToString(), "Asset(speed)");
}

TEST_F(ValueSourceData, ObjectConstantsAreReferences) {
    auto target = std::make_unique<FloatValueAsset>();
    engine::ReadOptions options;
    options.resolveRef = [&](const nlohmann::json& ref, std::string& error) -> engine::Object* {
        // The reference may arrive as the whole {"$ref": 3} object or as the bare number, so both
        // forms are reduced to the number before comparing.
        if ((ref.is_object() ? ref["$ref"] : ref) == 3) return target.get();
        error = "nothing";
        return nullptr;
    };
    auto source = engine::ReadPolymorphic<ValueSource<engine::Object*>>(
        {{"$type", "EngineObject.Const"}, {"value", {{"$ref", 3}}}}, "ref.json", options);
    EXPECT_EQ(source->GetValue(nullptr), target.get());
    // Number 4 makes the resolver return null, which has to surface as a data error and not as a
    // constant holding null.
    EXPECT_THROW(engine::ReadPolymorphic<ValueSource<engine::Object*>>(
                     {{"$type", "EngineObject.Const"}, {"value", {{"$ref", 4}}}}, "ref.json", options),
                 engine::DataError);
}

TEST_F(ValueSourceData, ElementsOfAuthoredLists) {
    auto source = Read<std::int32_t>({{"$type", "Int.ListValue"},
                                      {"array", {{"$type", "IntList.Const"}, {"value", {4, 5, 6}}}},
                                      {"index", {{"$type", "Int.Const"}, {"value", 2}}}});
    // Indexes start at zero, so index 2 of {4, 5, 6} is the last element.
    EXPECT_EQ(source->GetValue(nullptr), 6);
    // Neither the contents of the list nor an index is given. The read falls back to the default 0
    // instead of throwing.
    auto missing = Read<std::int32_t>({{"$type", "Int.ArrayValue"}, {"array", {{"$type", "IntList.Const"}}}});
    EXPECT_EQ(missing->GetValue(nullptr), 0);
    nlohmann::json written = engine::WriteFields(dynamic_cast<engine::Authored&>(*source));
    EXPECT_EQ(written["array"]["value"], nlohmann::json({4, 5, 6}));
}

TEST_F(ValueSourceData, BadDataNamesThePath) {
    // The path points at the innermost place that is wrong. An unknown root class gives an empty
    // path, and a bool source in a number operand gives that operand. The last two cases blame the
    // variable field: one names an accessor that does not exist, the other the pointTakeOver
    // accessor that Int.Ref accepts above but Float.Ref does not.
    struct Case {
        nlohmann::json data;
        const char* path;
    } cases[] = {
        {{{"$type", "Float.Nothing"}}, ""},
        {{{"$type", "OperatorFloatAdd"}, {"oprandA", {{"$type", "Bool.Const"}}}}, "/oprandA"},
        {{{"$type", "Float.Ref"}, {"variable", "__ExportVarnothing0000"}}, "/variable"},
        {{{"$type", "Float.Ref"}, {"variable", Id("GameVT.pointTakeOver")}}, "/variable"},
    };
    for (const auto& c : cases) {
        try {
            Read<float>(c.data);
            // ADD_FAILURE records the failure and goes on, so the remaining cases still run.
            ADD_FAILURE() << c.data.dump();
        } catch (const engine::DataError& e) {
            EXPECT_EQ(e.path(), c.path) << e.what();
            EXPECT_EQ(e.file(), "test.json");
        }
    }
}

}  // namespace
