/*
 * Checks which resources an unload sweep frees, and when. A resource survives if a handle from
 * Acquire retains it or if a live component names it in a visited field, directly or through a
 * loaded template. A plain Ref just observes the resource and turns null once it is freed. Outside
 * a frame the sweep is finished on return; inside one it waits for the end of the frame.
 */
#include "engine/resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>

#include "engine/asset.h"
#include "engine/field_visitor.h"
#include "engine/mesh.h"
#include "engine/player_loop.h"
#include "engine/type_registry.h"
#include "support/engine_fixture.h"

namespace {

using engine::Object;
using engine::Ref;
using engine::Resources;

// A component that names a resource in an authored field.
class AssetUser : public engine::Component {
public:
    Ref<Object> asset;
    std::function<void()> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate();
    }
    // The reference becomes known to the engine here: the prefab text fills the field under this
    // name, and the sweep counts it as a use.
    void VisitFields(engine::FieldVisitor& v) override { v.Field("asset", asset); }
};

// The prefab written in SetUp names the component by this string, so the type must be registered
// before that prefab is loaded.
FRAY_REGISTER_TYPE(AssetUser, "ResourcesTest.User", "");

const char* const kMesh = R"({"$type": "Mesh", "vertices": [[0, 0, 0]]})";

class UnloadUnusedTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::random_device device;
        root_ = std::filesystem::temp_directory_path() / ("fray-resources-" + std::to_string(device()));
        Write("Meshes/Held.asset.json", kMesh);
        Write("Meshes/InTemplate.asset.json", kMesh);
        Write("Meshes/Loose.asset.json", kMesh);
        Write("Text/Note.txt", "hello");
        Write("Prefabs/Holder.prefab.json", R"({"format": 1, "nodes": [{"name": "Holder", "id": 1,
            "components": [{"$type": "ResourcesTest.User", "asset": {"$asset": "Meshes/InTemplate"}}]}]})");
        Resources::SetRoot(root_);
    }
    void TearDown() override {
        // Resources are released while the root still points at their folder. The folder is
        // deleted last, and an error there is ignored so that it cannot fail the test.
        Resources::UnloadAll();
        Resources::SetRoot({});
        EngineTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    void Write(const std::string& relative, const std::string& text) {
        const auto file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // Puts a component that names the target into the scene. An inactive user is for showing that
    // activity does not matter to the sweep.
    AssetUser* UserOf(Object* target, bool active = true) {
        engine::Node* node = engine::Node::Create("user");
        node->SetActive(active);
        auto* user = node->AddComponent<AssetUser>();
        user->asset = target;
        return user;
    }
    std::filesystem::path root_;
};

TEST_F(UnloadUnusedTest, KeepsHeldNamedAndTransitivelyNamedResourcesAndFreesTheRest) {
    auto held = Resources::Acquire<engine::Mesh>("Meshes/Held");
    ASSERT_TRUE(held);
    EXPECT_EQ(Resources::RetainCount(held.get()), 1);
    Ref<Object> holder = Resources::LoadObject("Prefabs/Holder");
    Ref<Object> inTemplate = Resources::LoadObject("Meshes/InTemplate");
    Ref<Object> loose = Resources::LoadObject("Meshes/Loose");
    Ref<Object> note = Resources::LoadObject("Text/Note");
    ASSERT_TRUE(holder && inTemplate && loose && note);
    // An inactive node still names what it holds.
    UserOf(holder.get(), false);

    // No frame is running, so the operation is complete on return.
    const engine::AsyncOperation op = Resources::UnloadUnusedAssets();
    EXPECT_TRUE(op.isDone());
    EXPECT_EQ(op.progress(), 1.0f);
    EXPECT_TRUE(held);
    EXPECT_TRUE(holder);
    EXPECT_TRUE(inTemplate);  // named by a component of the template that a scene names
    EXPECT_FALSE(loose);
    EXPECT_FALSE(note);
    EXPECT_EQ(Resources::PathOf(held.get()), "Meshes/Held");
    // A freed resource loads again on demand.
    EXPECT_NE(Resources::LoadObject("Text/Note"), nullptr);

    // Copies of a handle add to one count on the resource. Once both are reset nothing protects
    // it, and the next sweep frees it.
    auto copy = held;
    EXPECT_EQ(Resources::RetainCount(held.get()), 2);
    Ref<engine::Mesh> weak = held.get();
    held.reset();
    copy.reset();
    EXPECT_EQ(Resources::RetainCount(weak.get()), 0);
    Resources::UnloadUnusedAssets();
    EXPECT_FALSE(weak);
}

TEST_F(UnloadUnusedTest, InsideAFrameTheReleaseWaitsForTheFrameEndAndDestroyedUsersDoNotCount) {
    Ref<Object> loose = Resources::LoadObject("Meshes/Loose");
    Ref<Object> note = Resources::LoadObject("Text/Note");
    AssetUser* keeper = UserOf(note.get());
    AssetUser* going = UserOf(loose.get());
    engine::AsyncOperation op;
    // doneInFrame starts as true so that the test fails if the callback never runs.
    bool doneInFrame = true, completed = false, asked = false;
    keeper->onUpdate = [&] {
        // Lets the first Update make the request and turns later ones into no-ops.
        if (std::exchange(asked, true)) return;
        op = Resources::UnloadUnusedAssets();
        op.OnCompleted([&] { completed = true; });
        // Destroyed after the request, yet its use of loose no longer counts, because the sweep
        // looks for uses at the end of the frame.
        Object::Destroy(&going->node());
        doneInFrame = op.isDone();
    };
    Frames(1);
    EXPECT_FALSE(doneInFrame);
    EXPECT_TRUE(op.isDone());
    EXPECT_TRUE(completed);
    EXPECT_TRUE(note);
    EXPECT_FALSE(loose);
}

TEST_F(UnloadUnusedTest, UnloadingEverythingCompletesPendingReleases) {
    Ref<Object> note = Resources::LoadObject("Text/Note");
    AssetUser* user = UserOf(nullptr);
    bool doneAfterUnloadAll = false, asked = false;
    user->onUpdate = [&] {
        if (std::exchange(asked, true)) return;
        const engine::AsyncOperation op = Resources::UnloadUnusedAssets();
        // UnloadAll completes the pending operation itself instead of leaving it to the end of the
        // frame.
        Resources::UnloadAll();
        doneAfterUnloadAll = op.isDone();
    };
    Frames(1);
    EXPECT_TRUE(doneAfterUnloadAll);
    EXPECT_FALSE(note);
    // Objects the store does not hold are not counted.
    engine::TextAsset stray("x");
    Resources::Retain(&stray);
    EXPECT_EQ(Resources::RetainCount(&stray), 0);
}

}  // namespace
