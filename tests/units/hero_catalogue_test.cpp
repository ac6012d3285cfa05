/*
 * Looks heroes up by id, by list position and by name, and checks what each lookup answers for
 * hidden or unknown ones. The index is reached through static calls, so it is reset around the
 * tests to keep one test's records out of the next. Most tests use the fixture assets, while the
 * tie test writes its own records and has to put the asset root back.
 */
#include "units/hero_catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "common/temp_dir.h"
#include "engine/resources.h"
#include "units/actor_info.h"
#include "units/support/loadout_assets.h"

namespace {

class HeroCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override { ActorInfoIndex::Reset(); }
    void TearDown() override { ActorInfoIndex::Reset(); }
    loadouttest::FixtureAssets assets{"heroes"};
};

// Ids 5 and 6 are absent from the list and give null on lookup. A miss differs by call: null for a
// record, -1 for a position, 0 for an id.
TEST_F(HeroCatalogueTest, ListsVisibleHeroesByIdAndLeavesHiddenOnesOut) {
    std::vector<int> ids;
    for (const auto& info : ActorInfoIndex::ActorInfoList()) ids.push_back(info->actorId);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 7})) << "Lilith is hidden, Preview hidden in release";
    EXPECT_EQ(ActorInfoIndex::GetActorInfo(5), nullptr);
    EXPECT_EQ(ActorInfoIndex::getHeroIndexById(5), -1);
    EXPECT_EQ(ActorInfoIndex::getHeroIdByName("Lilith"), 0);
    EXPECT_EQ(ActorInfoIndex::GetActorInfo(6), nullptr);
}

TEST_F(HeroCatalogueTest, LookupsByIdPositionAndName) {
    struct Case {
        int index;
        int id;
    };
    // Position 4 holds id 7 because ids 5 and 6 take up no place. Positions below 0 or past the
    // last give id 0.
    for (const Case& c : std::vector<Case>{{0, 1}, {1, 2}, {4, 7}, {5, 0}, {-1, 0}, {1000, 0}})
        EXPECT_EQ(ActorInfoIndex::getHeroIdByIndex(c.index), c.id) << "index " << c.index;
    EXPECT_EQ(ActorInfoIndex::getHeroIndexById(4), 3);
    EXPECT_EQ(ActorInfoIndex::getHeroIndexById(0), -1);
    EXPECT_EQ(ActorInfoIndex::getHeroIdByName("Avril"), 2);
    EXPECT_EQ(ActorInfoIndex::getHeroIdByName("Logan"), 7) << "the later of two records with one name";
    EXPECT_EQ(ActorInfoIndex::getHeroIdByName("avril"), 0) << "names compare exactly";
    EXPECT_EQ(ActorInfoIndex::getHeroIdByName(""), 0);
    const ActorInfoSO* avril = ActorInfoIndex::GetActorInfo(2);
    ASSERT_NE(avril, nullptr);
    EXPECT_EQ(avril->actorName, "Avril");
}

TEST_F(HeroCatalogueTest, RecordsReleasedByTheStoreAreLoadedAgain) {
    ASSERT_NE(ActorInfoIndex::GetActorInfo(4), nullptr);
    // After this the earlier pointer must not be used, so the record is asked for again.
    engine::Resources::UnloadAll();
    const ActorInfoSO* violet = ActorInfoIndex::GetActorInfo(4);
    ASSERT_NE(violet, nullptr);
    EXPECT_EQ(violet->actorName, "Violet");
}

TEST(HeroCatalogueTies, EqualIdsKeepTheirPathOrder) {
    testsupport::TempDir root;
    std::filesystem::create_directories(root.path() / "ActorInfo");
    std::ofstream(root.path() / "ActorInfo/A.asset.json")
        << R"({"$type": "ActorInfoSO", "actorId": 2, "actorName": "First"})";
    std::ofstream(root.path() / "ActorInfo/B.asset.json")
        << R"({"$type": "ActorInfoSO", "actorId": 2, "actorName": "Second"})";
    engine::Resources::SetRoot(root.path());
    ActorInfoIndex::Reset();
    ASSERT_NE(ActorInfoIndex::GetActorInfo(2), nullptr);
    EXPECT_EQ(ActorInfoIndex::GetActorInfo(2)->actorName, "First");
    // The record that loses the tie by id can still be found by its own name.
    EXPECT_EQ(ActorInfoIndex::getHeroIdByName("Second"), 2);
    // The index and the store are emptied and the root is changed before the temporary directory
    // goes out of scope.
    ActorInfoIndex::Reset();
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot({});
}

}  // namespace
