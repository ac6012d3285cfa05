/*
 * Checks the index of equipment assets, by id and by hero, and how it treats bad entries. Each
 * test installs a fixture asset set, queries the static index and looks at the captured log for
 * load errors.
 */
#include "units/equipment_catalogue.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/log_capture.h"
#include "units/equipment.h"
#include "units/support/loadout_assets.h"

namespace {

std::vector<int> Ids(const std::vector<BaseActorEquipSO*>& list) {
    std::vector<int> ids;
    for (const BaseActorEquipSO* equip : list) ids.push_back(equip->equipId);
    return ids;
}

// The index is static and outlives a test, so it is reset on both sides to keep one asset set from
// leaking into the next test.
class EquipmentCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override { ActorEquipIndex::Reset(); }
    void TearDown() override { ActorEquipIndex::Reset(); }
    testsupport::LogCapture log;
};

TEST_F(EquipmentCatalogueTest, IndexesByIdAndByHero) {
    // Load is not called here; the first query is enough to fill the index.
    loadouttest::FixtureAssets assets("equip");
    EXPECT_EQ(Ids(ActorEquipIndex::equipList()),
              (std::vector<int>{11, 12, 13, 21, 22, 31, 41, 51, 61, 71, 72, 81, 91, 101}));
    EXPECT_EQ(Ids(ActorEquipIndex::GetActorIndexEquipList(2)), (std::vector<int>{81}));
    // Of the 14 entries, 81 belongs to hero 2 alone, which leaves 13 under index 0.
    EXPECT_EQ(ActorEquipIndex::GetActorIndexEquipList(0).size(), 13u) << "equipment of every hero";
    EXPECT_TRUE(ActorEquipIndex::GetActorIndexEquipList(9).empty());
    ASSERT_NE(ActorEquipIndex::GetEquip(22), nullptr);
    EXPECT_EQ(ActorEquipIndex::GetEquip(22)->equipName, "Blade2");
    EXPECT_EQ(ActorEquipIndex::GetEquip(22)->category, ActorEquipCategory::Offense);
    EXPECT_EQ(ActorEquipIndex::GetEquip(0), nullptr);
    EXPECT_EQ(ActorEquipIndex::GetEquip(999), nullptr);
    EXPECT_FALSE(log.Has(engine::LogType::Error));
}

TEST_F(EquipmentCatalogueTest, InvalidAndDuplicatedIdsAreLoggedAndSkipped) {
    loadouttest::FixtureAssets assets("equip_bad");
    ActorEquipIndex::Load();
    // Ids 0 and -4 are dropped, and so is the second asset with id 5, which leaves 5 and 6.
    EXPECT_EQ(Ids(ActorEquipIndex::equipList()), (std::vector<int>{5, 6}));
    ASSERT_NE(ActorEquipIndex::GetEquip(5), nullptr);
    EXPECT_EQ(ActorEquipIndex::GetEquip(5)->equipName, "First") << "the first of a duplicated id stays";
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Load Equip: Equip Zero has invalid id 0"));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Load Equip: Equip Negative has invalid id -4"));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Load Equip: Duplicated Equip ID 5: First - Second "));
}

}  // namespace
