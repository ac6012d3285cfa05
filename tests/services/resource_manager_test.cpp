/*
 * Checks which store paths the resource loaders build from names and numbers, and what happens
 * when nothing matches. The fixture sets up an empty temporary store, and each test writes just
 * the files whose paths it expects to be asked for, so a non-null result proves the path. The
 * tests also cover the release of assets that nothing holds and the refusal of names that climb
 * out of their folder. Resource root and actor settings are global state, so they are reset around
 * each test.
 */
#include "services/resource_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "engine/asset.h"
#include "engine/ref.h"
#include "engine/type_registry.h"

namespace {

struct FakeActor : engine::Component {};
// Registration lets the prefab JSON name this component by its type string, which WritePrefab puts
// into "$type".
FRAY_REGISTER_TYPE(FakeActor, "ResourceManagerTest.FakeActor", "");

// Text assets stand in for pictures: the loaders only build the path and ask the store for a kind.
using Picture = engine::TextAsset;

class ResourceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The root must be in place before a loader is called, as paths are resolved against it.
        engine::Resources::SetRoot(assets.path());
        ActorInfoIndex::ResetSettings();
        Write("ActorInfoIndex.asset.json", R"({"$type": "ActorInfoIndexSO"})");
    }
    void TearDown() override {
        // TearDown runs before the assets member is destroyed, so settings, loaded assets and root
        // are let go while the folder still exists.
        ActorInfoIndex::ResetSettings();
        engine::Resources::UnloadAll();
        engine::Resources::SetRoot({});
    }
    // Creates the parent folders first, because opening an ofstream does not create them.
    void Write(const std::string& relative, const std::string& content) {
        const auto file = assets.path() / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << content;
    }
    // Writes a prefab with a single root node, and one component on it if a type is given. The
    // path comes without its suffix, the same form the loaders build.
    void WritePrefab(const std::string& path, const std::string& componentType = "") {
        const std::string components =
            componentType.empty() ? ""
                                  : R"(, "components": [{"$type": ")" + componentType + R"(", "id": 2}])";
        Write(path + ".prefab.json",
              R"({"format": 1, "nodes": [{"name": "root", "id": 1)" + components + "}]}");
    }
    testsupport::TempDir assets;
    testsupport::LogCapture log;
};

TEST_F(ResourceManagerTest, PicturesLoadFromTheirPatterns) {
    Write("UIRes/Actor/Hero/01/Hero_Icon_01.txt", "icon");
    Write("UIRes/Actor/Hero/10/Hero_Card_10.txt", "card");
    Write("UIRes/Actor/Hero/Hero_TiltIcon.txt", "tilt");
    Write("UIRes/Actor/Hero/Hero_UltraSkill_3.txt", "ultra");
    Write("UIRes/HeadIcon/1005.txt", "head");
    Write("UIRes/EquipIcon/Blade.txt", "equip");
    Write("UIRes/GuidePage/guidepage_2.txt", "guide");
    // Skin numbers count from zero in calls and from one, in two digits, in paths: 0 reads folder
    // 01 and 9 reads folder 10. The ultra skill, portrait and guide page numbers go into the path
    // unchanged.
    EXPECT_NE(ResourceManager::LoadUIIcon<Picture>("Hero", 0), nullptr);
    EXPECT_NE(ResourceManager::LoadUICard<Picture>("Hero", 9), nullptr);
    EXPECT_NE(ResourceManager::LoadUITiltHeadIcon<Picture>("Hero"), nullptr);
    EXPECT_NE(ResourceManager::LoadUIUltraSkillIcon<Picture>("Hero", 3), nullptr);
    EXPECT_NE(ResourceManager::LoadPortraitTexture<Picture>(1005), nullptr);
    EXPECT_NE(ResourceManager::LoadEquipIcon<Picture>("Blade"), nullptr);
    EXPECT_NE(ResourceManager::LoadGuidePage<Picture>(2), nullptr);
    // No fallback to another skin or suffix; nothing logged for a missing picture.
    EXPECT_EQ(ResourceManager::LoadUIIcon<Picture>("Hero", 1), nullptr);
    EXPECT_EQ(ResourceManager::LoadUIIconGray<Picture>("Hero", 0), nullptr);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ResourceManagerTest, UnloadReleasesWhatNothingHolds) {
    Write("UIRes/Icon/A.txt", "a");
    Write("UIRes/Icon/B.txt", "b");
    engine::Ref<Picture> loose = ResourceManager::Load<Picture>("UIRes/Icon/A");
    // Acquire returns a handle that keeps the asset alive, while the Ref above merely observes its
    // asset and turns false once that is gone.
    auto held = engine::Resources::Acquire<Picture>("UIRes/Icon/B");
    ASSERT_TRUE(loose);
    const engine::AsyncOperation op = ResourceManager::UnloadResrouces();
    EXPECT_TRUE(op.isDone());  // outside the player loop the release runs at once
    EXPECT_FALSE(loose);
    EXPECT_TRUE(held);
    EXPECT_EQ(held->text(), "b");
}

TEST_F(ResourceManagerTest, TemplatesAndTheActorComponent) {
    WritePrefab("Prefabs/Actor/Hero/Logic/Hero_Logic", "ResourceManagerTest.FakeActor");
    WritePrefab("Prefabs/Actor/Hero/Skin/Hero_Skin_01");
    WritePrefab("Prefabs/Actor/Hero/Skin/Cape_Skin_02");
    WritePrefab("UIRes/Actor/Hero/02/Hero_Show_02_01");
    WritePrefab("UIRes/Actor/Hero/01/Hero_CircleIcon_01");
    // The 5 has no part in the path, since Hero_Logic is the one logic prefab here. The prefab
    // must also carry the requested component.
    EXPECT_NE(ResourceManager::LoadActor<FakeActor>("Hero", 5), nullptr);
    EXPECT_NE(ResourceManager::LoadActorSkin("Hero", "", 0), nullptr);
    // A skin name replaces the file's prefix but not the folder: "Cape" with 1 reads
    // Hero/Skin/Cape_Skin_02. With 0 it would need Cape_Skin_01, and there is no fallback to
    // Hero_Skin_01.
    EXPECT_NE(ResourceManager::LoadActorSkin("Hero", "Cape", 1), nullptr);
    EXPECT_EQ(ResourceManager::LoadActorSkin("Hero", "Cape", 0), nullptr);
    // Both numbers are raised by one: 1 and 0 give 02/Hero_Show_02_01.
    EXPECT_NE(ResourceManager::LoadActorShow("Hero", 1, 0), nullptr);
    EXPECT_NE(ResourceManager::LoadUICircleIcon("Hero", 0), nullptr);
    EXPECT_EQ(ResourceManager::LoadActor<FakeActor>("Nobody", 0), nullptr);
}

TEST_F(ResourceManagerTest, NamesThatLeaveTheStoreAreRefused) {
    Write("UIRes/Actor/x/01/x_Icon_01.txt", "outside");
    EXPECT_EQ(ResourceManager::LoadUIIcon<Picture>("../Actor/x", 0), nullptr);
    EXPECT_EQ(ResourceManager::LoadEquipIcon<Picture>("..\\..\\secret"), nullptr);
    // One error for each refused name, unlike a picture that is merely missing, which logs
    // nothing. Backslashes count as separators too.
    EXPECT_EQ(log.Errors().size(), 2u);
}

}  // namespace
