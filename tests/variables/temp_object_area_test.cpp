/*
 * Checks that the tempObjs list of a TempObjectArea starts empty, comes back from JSON and returns
 * to it with element classes and null slots intact, and that an unregistered class is reported
 * with the position of its element.
 */
#include "variables/temp_object_area.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/serializer.h"
#include "variables/value_source_types.h"
#include "variables/value_sources.h"

namespace {

TEST(TempObjectArea, NewAssetIsEmpty) {
    EXPECT_TRUE(TempObjectArea{}.tempObjs.empty());
}

TEST(TempObjectArea, KeepsValuesOfAnyRegisteredClassThroughARoundTrip) {
    // The "$type" names are looked up among the registered classes, so registration has to come
    // before reading.
    RegisterVariableTypes();
    const auto data = nlohmann::json::parse(R"({"tempObjs": [
        {"$type": "Float.Const", "value": 1.5},
        null,
        {"$type": "Bool.Const", "value": true}]})");
    TempObjectArea area;
    engine::ReadFields(area, data, "area.asset.json", "");
    ASSERT_EQ(area.tempObjs.size(), 3u);
    EXPECT_NE(dynamic_cast<Struct<float>::Const*>(area.tempObjs[0].get()), nullptr);
    // A null entry keeps its slot: the Bool.Const stays at index 2, and the written JSON can equal
    // the input.
    EXPECT_EQ(area.tempObjs[1], nullptr);
    EXPECT_NE(dynamic_cast<Struct<bool>::Const*>(area.tempObjs[2].get()), nullptr);
    EXPECT_EQ(engine::WriteFields(area), data);
}

TEST(TempObjectArea, AnUnknownClassIsADataErrorNamingItsPlace) {
    const auto data = nlohmann::json::parse(R"({"tempObjs": [{"$type": "No.Such.Type"}]})");
    TempObjectArea area;
    try {
        engine::ReadFields(area, data, "area.asset.json", "");
        ADD_FAILURE() << "no error for an unregistered class";
    } catch (const engine::DataError& e) {
        // The place is the field name followed by the zero-based element index.
        EXPECT_NE(std::string(e.what()).find("/tempObjs/0"), std::string::npos) << e.what();
    }
}

}  // namespace
