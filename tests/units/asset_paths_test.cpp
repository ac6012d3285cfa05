/*
 * Checks how asset paths are put together from a hero name, a folder word and zero-based indices.
 * The first test compares a table of calls using the default words; the fixture tests point the
 * resource root at an empty temporary folder, where a settings record is either written or left
 * out. The settings are static and outlive a test, so they are reset before and after use.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "engine/exception.h"
#include "engine/resources.h"
#include "units/hero_catalogue.h"
#include "units/support/loadout_assets.h"

namespace {

// Holds a call rather than its result, so a path is built inside the checking loop and after the
// settings were reset.
struct PathCase {
    const char* what;
    std::function<std::string()> build;
    const char* path;
};

TEST(HeroAssetPaths, FormatsWithTheDefaultFolderWords) {
    loadouttest::FixtureAssets assets("heroes");
    ActorInfoIndex::ResetSettings();
    using I = ActorInfoIndex;
    // Skin, show, feature and pose indices are raised by one and padded to two digits: 0 gives 01,
    // 11 gives 12 and 99 gives 100. Skill numbers go in unchanged, so 0 stays 0. The largest index
    // becomes 2147483648, which no longer fits in 32 signed bits, so the addition must be done in
    // a wider type.
    const std::vector<PathCase> cases = {
        {"skin without component", [] { return I::GetSkinPrefabPath("Avril", "", 0); },
         "Prefabs/Actor/Avril/Skin/Avril_Skin_01"},
        {"skin of a component", [] { return I::GetSkinPrefabPath("Avril", "Head", 0); },
         "Prefabs/Actor/Avril/Skin/Head_Skin_01"},
        {"show", [] { return I::GetShowPrefabPath("Violet", 1, 0); },
         "UIRes/Actor/Violet/02/Violet_Show_02_01"},
        {"feature", [] { return I::GetFeaturePrefabPath("Violet", 0, 11); },
         "UIRes/Actor/Violet/01/Violet_Feature_01_12"},
        {"skill picture", [] { return I::Get2DSkillResPath("Skill", "Logan", 3); },
         "UIRes/Actor/Logan/Logan_Skill_3"},
        {"skill picture 0", [] { return I::Get2DSkillResPath("Skill", "Logan", 0); },
         "UIRes/Actor/Logan/Logan_Skill_0"},
        {"skin 99", [] { return I::Get2DResPath("Icon", "Avril", 99); },
         "UIRes/Actor/Avril/100/Avril_Icon_100"},
        {"skin 9", [] { return I::Get2DResPath("Icon", "Avril", 9); }, "UIRes/Actor/Avril/10/Avril_Icon_10"},
        {"picture without skin", [] { return I::Get2DResPath("TiltIcon", "Avril"); },
         "UIRes/Actor/Avril/Avril_TiltIcon"},
        {"logic ignores the skin", [] { return I::GetLogicPrefabPath("Avril", 3); },
         "Prefabs/Actor/Avril/Logic/Avril_Logic"},
        {"pose", [] { return I::GetPosePrefabPath("Doctor", 0, 4); },
         "Prefabs/Actor/Doctor/Pose/Doctor_Pose_01_05"},
        {"largest skin index", [] { return I::GetSkinPrefabPath("Avril", "", 2147483647); },
         "Prefabs/Actor/Avril/Skin/Avril_Skin_2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.build(), c.path) << c.what;
    EXPECT_EQ(I::logicPrefabPath(), "Logic");
    EXPECT_EQ(I::showPrefabPath(), "Show");
    ActorInfoIndex::ResetSettings();
}

class HeroAssetPathSettings : public ::testing::Test {
protected:
    // The root is switched before the reset, so that the next path call looks for its settings in
    // the temporary folder.
    void SetUp() override {
        engine::Resources::SetRoot(root.path());
        ActorInfoIndex::ResetSettings();
    }
    // Runs before the member root is destroyed, so the folder still exists while the settings and
    // assets are dropped.
    void TearDown() override {
        ActorInfoIndex::ResetSettings();
        engine::Resources::UnloadAll();
        engine::Resources::SetRoot({});
    }
    testsupport::TempDir root;
};

TEST_F(HeroAssetPathSettings, FolderWordsComeFromTheSettingsRecord) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // first path call reads the record.
    std::ofstream(root.File("ActorInfoIndex.asset.json"))
        << R"({"$type": "ActorInfoIndexSO", "logicPrefabPath": "Sim", "posePrefabPath": "Stance"})";
    EXPECT_EQ(ActorInfoIndex::GetLogicPrefabPath("Hero", 0), "Prefabs/Actor/Hero/Sim/Hero_Sim");
    EXPECT_EQ(ActorInfoIndex::GetPosePrefabPath("Hero", 0, 0), "Prefabs/Actor/Hero/Stance/Hero_Stance_01_01");
    // The record names no word for skins, so the default stays for that one alone.
    EXPECT_EQ(ActorInfoIndex::GetSkinPrefabPath("Hero", "", 0), "Prefabs/Actor/Hero/Skin/Hero_Skin_01");
}

TEST_F(HeroAssetPathSettings, WithoutTheSettingsRecordTheDefaultWordsServeAndAnErrorIsLoggedOnce) {
    testsupport::LogCapture log;
    // Direct access throws when the record is absent, whereas the path functions below fall back
    // to the default words. The three lookups together may log a single error.
    EXPECT_THROW(ActorInfoIndexSO::instance(), engine::NullReferenceException);
    EXPECT_EQ(ActorInfoIndex::GetLogicPrefabPath("Hero", 0), "Prefabs/Actor/Hero/Logic/Hero_Logic");
    EXPECT_EQ(ActorInfoIndex::GetShowPrefabPath("Hero", 0, 0), "UIRes/Actor/Hero/01/Hero_Show_01_01");
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "'ActorInfoIndex' are missing"));
}

}  // namespace
