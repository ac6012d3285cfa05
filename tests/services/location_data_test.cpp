/*
 * Loads two comma-separated tables, one of provinces with their area ids and one of area names,
 * and checks the lookups built from them. Line and cell positions tie the tables together: a name
 * belongs to the area id at the same place. Bad area cells are logged and skipped, while a
 * malformed line throws and leaves the earlier lines loaded. The last test lets the component load
 * its assets by itself when it starts.
 */
#include "services/location_data.h"

#include <gtest/gtest.h>

#include "common/log_capture.h"
#include "engine/exception.h"
#include "engine/node.h"
#include "engine/player_loop.h"

namespace {

class LocationDataTest : public ::testing::Test {
protected:
    testsupport::LogCapture log;
    LocationData data;
};

TEST_F(LocationDataTest, ProvincesAreasAndNamesAlignByLine) {
    data.LoadFile("11,North,1101,1102,\n12,\"East\",1201,1202\n13,Island", "-,A,B\n-,C,D\n-");
    EXPECT_EQ(data.ProvinceIndex, (std::vector<int>{11, 12, 13}));
    EXPECT_EQ(data.Number_Province, 3);
    EXPECT_EQ(data.GetProvinceNameByID(12), "East");  // quotes dropped
    // Despite its name, this call returns area ids, not names.
    EXPECT_EQ(data.GetAreasNameByProvinceID(11),
              (std::vector<int>{1101, 1102}));  // trailing comma is no area
    EXPECT_EQ(data.GetAreaNameByID(1101), "A");
    EXPECT_EQ(data.GetAreaNameByID(1202), "D");
    EXPECT_EQ(data.GetProvinceByArea(1202), 12);
    EXPECT_EQ(data.AreaIndex.count(13), 0u);
    EXPECT_TRUE(data.GetAreasNameByProvinceID(13).empty());
    // Unknown ids give 0 or empty text and log nothing, as the check of the log below confirms.
    EXPECT_EQ(data.GetProvinceByArea(9999), 0);
    EXPECT_EQ(data.GetProvinceNameByID(99), "");
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(LocationDataTest, BadAreaCellsAreLoggedAndSkipped) {
    data.LoadFile("12,East,1201,x,1203\n13,West,1201", "-,A,B,C\n-,D");
    EXPECT_EQ(data.GetAreasNameByProvinceID(12), (std::vector<int>{1201, 1203}));
    // The unreadable x still uses up the name B. Names are matched by cell position, not by the
    // number of areas accepted, so 1203 keeps C.
    EXPECT_EQ(data.GetAreaNameByID(1203), "C");
    EXPECT_EQ(data.GetAreaNameByID(1201), "A");  // the duplicate in province 13 keeps the first owner
    EXPECT_EQ(data.GetProvinceByArea(1201), 12);
    const auto infos = log.Infos();
    ASSERT_EQ(infos.size(), 4u);
    EXPECT_EQ(infos[0], "5");
    EXPECT_EQ(infos[1], "I:0 J:3 ID[i][j]-x");
    EXPECT_EQ(infos[3], "I:1 J:2 ID[i][j]-1201");
}

TEST_F(LocationDataTest, CarriageReturnsAndPaddedIdsAreAccepted) {
    data.LoadFile("11, North , 1101 \r\n12,East,1201\r\n", "-,A\r\n-,B\r\n");
    // Spaces are dropped around ids but kept in names. The line break at the end of the text adds
    // no third province.
    EXPECT_EQ(data.GetProvinceNameByID(11), " North ");
    EXPECT_EQ(data.GetAreaNameByID(1101), "A");
    EXPECT_EQ(data.GetAreaNameByID(1201), "B");  // no stray carriage return in the name
    EXPECT_EQ(data.Number_Province, 2);
}

TEST_F(LocationDataTest, MalformedLinesStopLoadingKeepingWhatWasRead) {
    // In each case the first line is valid and the fault comes after it: an id that is no number,
    // a missing name, a repeated province id, then two mismatches with the name table.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"11,North,1101\nxx,Bad", "-,A\n-"},
        {"11,North,1101\n12", "-,A\n-"},
        {"11,North,1101\n11,Again", "-,A\n-"},
        {"11,North,1101\n12,East", "-,A,B\n-"},  // more names than areas
        {"11,North,1101\n12,East", "-,A"},       // name table too short
    };
    for (const auto& [provinces, names] : cases) {
        LocationData fresh;
        EXPECT_THROW(fresh.LoadFile(provinces, names), engine::FormatException) << provinces;
        EXPECT_EQ(fresh.GetProvinceNameByID(11), "North") << provinces;
    }
}

TEST(LocationDataComponentTest, LoadsItsAssetsWhenCreatedAndBecomesTheInstance) {
    engine::PlayerLoop::Reset();
    testsupport::LogCapture log;
    engine::TextAsset provinces("11,North,1101\n12,East,1201");
    engine::TextAsset areas("-,A\n-,B");
    engine::Node* node = engine::Node::Create("Location");
    // The node is switched off first so that start-up, and with it the loading, waits until both
    // assets are assigned.
    node->SetActive(false);
    auto* data = node->AddComponent<LocationData>();
    data->LocationDataFile = &provinces;
    data->AreaDictionaryFile = &areas;
    node->SetActive(true);
    EXPECT_EQ(LocationData::instance(), data);
    EXPECT_EQ(data->GetAreaNameByID(1201), "B");
    EXPECT_TRUE(log.Errors().empty());

    engine::Node* broken = engine::Node::Create("Broken");
    // This node is active, so the component starts as soon as it is added, before any asset could
    // be set.
    broken->AddComponent<LocationData>();  // no assets: reported, not fatal
    EXPECT_EQ(log.Texts(engine::LogType::Exception).size(), 1u);
    engine::PlayerLoop::Reset();
}

}  // namespace
