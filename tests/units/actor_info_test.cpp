#include "units/actor_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/temp_dir.h"
#include "engine/resources.h"

namespace {

class ActorInfoCatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Record("Zed", 9, "Zed");
        Record("Avril", 2, "Avril");
        Record("Shadow", 2, "Shadow", R"(, "hide": true)");
        Record("Beta", 7, "Beta", R"(, "hideInRelease": true)");
        Record("Avril2", 2, "AvrilCopy");
        engine::Resources::SetRoot(assets.path());
        ActorInfoCatalog::Reset();
    }
    void TearDown() override {
        ActorInfoCatalog::Reset();
        engine::Resources::UnloadAll();
        engine::Resources::SetRoot({});
    }
    void Record(const std::string& file, int id, const std::string& name, const std::string& extra = "") {
        const auto path = assets.path() / "ActorInfo" / (file + ".asset.json");
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << R"({"$type": "ActorInfoSO", "actorId": )" << id << R"(, "actorName": ")"
                            << name << '"' << extra << "}";
    }
    testsupport::TempDir assets;
};

TEST_F(ActorInfoCatalogTest, FindsTheFirstVisibleRecordOfAnId) {
    const ActorInfoSO* avril = ActorInfoCatalog::GetActorInfo(2);
    ASSERT_NE(avril, nullptr);
    EXPECT_EQ(avril->actorName, "Avril") << "equal ids keep their path order; hidden records are left out";
    ASSERT_NE(ActorInfoCatalog::GetActorInfo(9), nullptr);
    EXPECT_EQ(ActorInfoCatalog::GetActorInfo(7), nullptr) << "hidden in release";
    EXPECT_EQ(ActorInfoCatalog::GetActorInfo(0), nullptr);
}

TEST_F(ActorInfoCatalogTest, RecordsReleasedByTheStoreAreLoadedAgain) {
    ASSERT_NE(ActorInfoCatalog::GetActorInfo(9), nullptr);
    engine::Resources::UnloadAll();
    const ActorInfoSO* zed = ActorInfoCatalog::GetActorInfo(9);
    ASSERT_NE(zed, nullptr);
    EXPECT_EQ(zed->actorName, "Zed");
}

TEST(ActorInfoCatalogPaths, LogicTemplatePathIgnoresTheSkin) {
    EXPECT_EQ(ActorInfoCatalog::GetLogicPrefabPath("Avril", 0), "Prefabs/Actor/Avril/Logic/Avril_Logic");
    EXPECT_EQ(ActorInfoCatalog::GetLogicPrefabPath("Avril", 3), "Prefabs/Actor/Avril/Logic/Avril_Logic");
}

}  // namespace
