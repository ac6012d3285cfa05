/*
 * Loads the equipment lists from the test's own fixture asset and checks which list a hero id
 * gets: 1 to 5 have their own, while 0, 6 and -1 get the common one.
 */
#include "bots/ai_equip_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/log_capture.h"
#include "engine/resources.h"

namespace {

class AIEquipListTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Resources::SetRoot(std::filesystem::path(FRAY_SOURCE_DIR) / "tests/bots/fixtures");
    }
    // The root is static state, so without this reset later tests in the process would load from
    // the fixture directory.
    void TearDown() override { engine::Resources::SetRoot({}); }
    // Constructed before SetUp runs, so it is in place when the asset loads.
    testsupport::LogCapture log;
};

TEST_F(AIEquipListTest, ListsReadFromTheAssetAreChosenByHeroIdWithTheCommonListForOthers) {
    const auto* lists = engine::Resources::Load<bots::AIEquipList>(bots::AIEquipList::RESOURCE_PATH);
    ASSERT_NE(lists, nullptr);
    EXPECT_TRUE(log.Warnings().empty());
    struct Case {
        std::int32_t heroId;
        std::vector<std::int32_t> list;
    };
    const Case cases[] = {
        {1, {1, 4, 2, 21, 5, 3}}, {2, {4, 22, 5, 7, 6, 8}}, {3, {1, 2, 23, 3, 4}}, {4, {4, 24, 7, 5, 8}},
        {5, {4, 25, 1, 5, 2}},    {0, {1, 4, 7}},           {6, {1, 4, 7}},        {-1, {1, 4, 7}},
    };
    for (const Case& c : cases) EXPECT_EQ(lists->EquipListForActor(c.heroId), c.list) << "hero " << c.heroId;
}

}  // namespace
