/*
 * Checks the resource paths built for actors, both with the default folder words and with words
 * from a settings asset. Each test starts with an empty temporary root and no cached settings, and
 * writes the asset only if it needs one. The asset has to be written before the first path that
 * reads it.
 */
#include "services/actor_info_index.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

#include "common/temp_dir.h"
#include "engine/exception.h"
#include "engine/resources.h"

namespace {

class ActorInfoIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Resources::SetRoot(assets.path());
        // Settings are shared by the whole process, so what an earlier test loaded must be dropped
        // before and after each test.
        ActorInfoIndex::ResetSettings();
    }
    void TearDown() override {
        ActorInfoIndex::ResetSettings();
        engine::Resources::UnloadAll();
        engine::Resources::SetRoot({});
    }
    void WriteSettings(const std::string& json) {
        std::ofstream(assets.File("ActorInfoIndex.asset.json")) << json;
    }
    testsupport::TempDir assets;
};

struct PathCase {
    std::function<std::string()> build;
    const char* path;
};

// The asset names just its type, so each folder word keeps its default.
TEST_F(ActorInfoIndexTest, PathPatternsWithDefaultFolderWords) {
    WriteSettings(R"({"$type": "ActorInfoIndexSO"})");
    // Most numbers are zero-based and appear plus one with at least two digits: 0 gives 01, 9
    // gives 10 and 99 gives 100. Skill images keep the number as it is, so 3 stays 3. The logic
    // prefab ignores its number, and a skin's part name replaces the actor's name in the file but
    // not in the folder.
    const std::vector<PathCase> cases = {
        {[] { return ActorInfoIndex::Get2DResPath("TiltIcon", "Hero"); }, "UIRes/Actor/Hero/Hero_TiltIcon"},
        {[] { return ActorInfoIndex::Get2DResPath("Icon", "Hero", 0); }, "UIRes/Actor/Hero/01/Hero_Icon_01"},
        {[] { return ActorInfoIndex::Get2DResPath("Icon", "Hero", 9); }, "UIRes/Actor/Hero/10/Hero_Icon_10"},
        {[] { return ActorInfoIndex::Get2DResPath("Icon", "Hero", 99); },
         "UIRes/Actor/Hero/100/Hero_Icon_100"},
        {[] { return ActorInfoIndex::Get2DSkillResPath("UltraSkill", "Hero", 3); },
         "UIRes/Actor/Hero/Hero_UltraSkill_3"},
        {[] { return ActorInfoIndex::Get2DSkillResPath("SkillIcon", "Hero", 0); },
         "UIRes/Actor/Hero/Hero_SkillIcon_0"},
        {[] { return ActorInfoIndex::GetLogicPrefabPath("Hero", 7); }, "Prefabs/Actor/Hero/Logic/Hero_Logic"},
        {[] { return ActorInfoIndex::GetShowPrefabPath("Hero", 1, 0); },
         "UIRes/Actor/Hero/02/Hero_Show_02_01"},
        {[] { return ActorInfoIndex::GetFeaturePrefabPath("Hero", 0, 11); },
         "UIRes/Actor/Hero/01/Hero_Feature_01_12"},
        {[] { return ActorInfoIndex::GetSkinPrefabPath("Hero", "", 2); },
         "Prefabs/Actor/Hero/Skin/Hero_Skin_03"},
        {[] { return ActorInfoIndex::GetSkinPrefabPath("Hero", "Weapon", 2); },
         "Prefabs/Actor/Hero/Skin/Weapon_Skin_03"},
        {[] { return ActorInfoIndex::GetPosePrefabPath("Hero", 0, 4); },
         "Prefabs/Actor/Hero/Pose/Hero_Pose_01_05"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.build(), c.path);
}

TEST_F(ActorInfoIndexTest, FolderWordsComeFromTheSettings) {
    // A folder word is used twice, as the folder and in the file name.
    WriteSettings(R"({"$type": "ActorInfoIndexSO", "logicPrefabPath": "Sim", "posePrefabPath": "Stance"})");
    EXPECT_EQ(ActorInfoIndex::GetLogicPrefabPath("Hero", 0), "Prefabs/Actor/Hero/Sim/Hero_Sim");
    EXPECT_EQ(ActorInfoIndex::GetPosePrefabPath("Hero", 0, 0), "Prefabs/Actor/Hero/Stance/Hero_Stance_01_01");
    // The skin word is missing from this asset and falls back to its default.
    EXPECT_EQ(ActorInfoIndex::GetSkinPrefabPath("Hero", "", 0), "Prefabs/Actor/Hero/Skin/Hero_Skin_01");
}

// No asset is written here, so the logic path fails while the 2D path, which takes its word from
// the caller, still works.
TEST_F(ActorInfoIndexTest, TemplatePathsNeedTheSettings) {
    EXPECT_THROW(ActorInfoIndex::GetLogicPrefabPath("Hero", 0), engine::NullReferenceException);
    EXPECT_EQ(ActorInfoIndex::Get2DResPath("Icon", "Hero", 0), "UIRes/Actor/Hero/01/Hero_Icon_01");
}

}  // namespace
