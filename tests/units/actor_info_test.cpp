/*
 * Loads two hero records from the fixture assets and compares their fields, both those a record
 * sets and those left at their defaults. The fixture object comes first, since the loads rely on
 * the assets it provides.
 */
#include "units/actor_info.h"

#include <gtest/gtest.h>

#include "units/support/loadout_assets.h"

namespace {

TEST(ActorInfoRecord, ReadsSkinsRatingsAndDefaults) {
    loadouttest::FixtureAssets assets("heroes");
    const auto* avril = engine::Resources::Load<ActorInfoSO>("ActorInfo/Avril");
    ASSERT_NE(avril, nullptr);
    // Stored separately from the list below: 3 here against 2 skinInfos entries.
    EXPECT_EQ(avril->skinCount, 3);
    EXPECT_EQ(avril->poseCount, 1) << "counts default to 1";
    ASSERT_EQ(avril->skinInfos.size(), 2u);
    EXPECT_EQ(avril->skinInfos[1].name, "Night");
    EXPECT_EQ(avril->skinInfos[1].price, 1200);
    EXPECT_FLOAT_EQ(avril->style.speed, 0.8f);
    EXPECT_EQ(avril->style.sort, "Shooter");
    const auto* doctor = engine::Resources::Load<ActorInfoSO>("ActorInfo/Doctor");
    ASSERT_NE(doctor, nullptr);
    EXPECT_EQ(doctor->featureCount, 1);
    EXPECT_TRUE(doctor->skinInfos.empty());
}

}  // namespace
