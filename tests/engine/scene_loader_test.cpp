#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/serializer.h"
#include "engine/support/test_types.h"
#include "engine/validate.h"

namespace {

using engine::Node;
using engine::Object;
using engine::SceneManager;
using enginetest::Probe;
using Strings = std::vector<std::string>;

class SceneLoaderTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Resources::SetRoot(enginetest::DataDir());
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::Resources::SetRoot({});
    }
    static Strings Labels(const std::vector<Probe*>& probes) {
        Strings out;
        for (Probe* p : probes) out.push_back(p->label);
        return out;
    }
};

TEST_F(SceneLoaderTest, LoadsNodesComponentsReferencesAndTemplateInstancesInFileOrder) {
    SceneManager::LoadScene("Basic");
    ASSERT_EQ(SceneManager::sceneCount(), 1);
    engine::Scene& scene = SceneManager::GetActiveScene();
    EXPECT_EQ(scene.name(), "Basic");
    ASSERT_EQ(scene.rootCount(), 3);
    Node* root = scene.GetRootGameObjects()[0];
    EXPECT_EQ(root->layer(), 5);
    EXPECT_TRUE(root->transform().localPosition().Equals({1, 2, 3}));
    EXPECT_TRUE(root->transform().localScale().Equals({2, 2, 2}));
    EXPECT_NEAR(root->transform().localEulerAngles().y, 90.0f, 1e-3f);

    EXPECT_EQ(Labels(Object::FindObjectsOfType<Probe>(true)),
              (Strings{"first", "second", "overridden", "third"}));
    EXPECT_EQ(Labels(Object::FindObjectsOfType<Probe>()), (Strings{"first", "overridden", "third"}));

    Probe* first = root->GetComponent<Probe>();
    EXPECT_EQ(first->mode, enginetest::Mode::Fast);
    EXPECT_EQ(first->source->Get(), 3.5f);
    EXPECT_EQ(first->target.get(), root->Find("child"));
    ASSERT_TRUE(first->peer);
    EXPECT_EQ(first->peer->label, "second");
    EXPECT_FALSE(first->peer->enabled());

    Node* spark = scene.GetRootGameObjects()[1];
    Probe* sparkProbe = spark->GetComponent<Probe>();
    EXPECT_FALSE(sparkProbe->enabled()) << "override of enabled";
    EXPECT_EQ(sparkProbe->target.get(), spark->Find("glow"))
        << "template-internal reference points into the copy";
    EXPECT_EQ(scene.GetRootGameObjects()[2]->GetComponent<Probe>()->peer.get(), sparkProbe);
}

TEST_F(SceneLoaderTest, CreationHooksRunAfterTheWholeSceneIsInPlace) {
    SceneManager::LoadScene("Basic");
    // Inactive child and the disabled override: Awake only where the node is active.
    EXPECT_EQ(TakeTrace(), (Strings{"root.Awake", "root.OnEnable", "Spark.Awake", "glow.Awake",
                                    "glow.OnEnable", "last.Awake", "last.OnEnable"}));
}

TEST_F(SceneLoaderTest, SingleLoadReplacesScenesAndAdditiveAppends) {
    SceneManager::LoadScene("Extra");
    Node* kept = Node::Create("kept");
    kept->AddComponent<enginetest::Tracer>();
    Object::DontDestroyOnLoad(kept);
    SceneManager::LoadScene("Extra", engine::LoadSceneMode::Additive);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    TakeTrace();
    SceneManager::LoadScene("Extra");
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(TakeTrace(), (Strings{"extra.OnDisable", "extra.OnDestroy", "extra.OnDisable",
                                    "extra.OnDestroy", "extra.Awake", "extra.OnEnable"}));
    EXPECT_EQ(Object::FindObjectsOfType<enginetest::Tracer>().size(), 2u) << "kept object plus the new scene";
}

TEST_F(SceneLoaderTest, LoadDuringAFrameWaitsForTheEndOfTheFrame) {
    struct Loader : engine::Component {
        void Update() override {
            SceneManager::LoadScene("Extra", engine::LoadSceneMode::Additive);
            loadedDuringUpdate = SceneManager::sceneCount();
        }
        int loadedDuringUpdate = -1;
    };
    auto* loader = Node::Create("loader")->AddComponent<Loader>();
    Frames(1);
    EXPECT_EQ(loader->loadedDuringUpdate, 1);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
}

TEST_F(SceneLoaderTest, BrokenSceneChangesNothing) {
    SceneManager::LoadScene("Extra");
    TakeTrace();
    const std::size_t live = engine::ObjectRegistry::LiveCount();
    try {
        SceneManager::LoadScene("Broken");
        FAIL() << "no error";
    } catch (const engine::DataError& e) {
        EXPECT_EQ(e.path(), "/nodes/1/components/0/peer");
        EXPECT_NE(e.message().find("$ref 99 names no object"), std::string::npos);
    }
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Extra");
    EXPECT_EQ(engine::ObjectRegistry::LiveCount(), live);
    EXPECT_TRUE(TakeTrace().empty()) << "no hook of the broken scene ran";
}

TEST_F(SceneLoaderTest, MissingSceneAndUnsafeNames) {
    EXPECT_THROW(SceneManager::LoadScene("Nowhere"), engine::IOException);
    EXPECT_THROW(SceneManager::LoadScene("../Scenes/Basic"), engine::ArgumentException);
}

TEST_F(SceneLoaderTest, InstantiatingAnInactiveTemplateGivesAnInactiveClone) {
    Node* templ = engine::Resources::Load<Node>("Prefabs/Hidden");
    ASSERT_NE(templ, nullptr);
    EXPECT_TRUE(templ->isTemplate());
    EXPECT_TRUE(TakeTrace().empty()) << "templates never run hooks";
    Node* clone = Object::Instantiate(*templ);
    EXPECT_FALSE(clone->activeSelf());
    EXPECT_FALSE(clone->isTemplate());
    EXPECT_TRUE(TakeTrace().empty());
    clone->SetActive(true);
    Frames(1);
    EXPECT_EQ(TakeTrace(), (Strings{"hidden.Awake", "hidden.OnEnable", "hidden.Start", "hidden.FixedUpdate",
                                    "hidden.Update", "hidden.LateUpdate"}));
}

TEST_F(SceneLoaderTest, LoadedResourcesCannotBeDestroyed) {
    Node* templ = engine::Resources::Load<Node>("Prefabs/Spark");
    engine::Ref<Node> glow(templ->Find("glow"));
    Object::DestroyImmediate(glow.get());
    Object::Destroy(templ);
    Object::Destroy(engine::Resources::Load<enginetest::Settings>("Data/Settings"));
    Frames(1);
    EXPECT_TRUE(glow);
    EXPECT_EQ(engine::Resources::Load<Node>("Prefabs/Spark"), templ);
    EXPECT_EQ(log_.size(), 3u);
}

TEST_F(SceneLoaderTest, InstantiateCopiesFieldsAndRemapsInnerReferences) {
    Node* original = Node::Create("orig");
    Node* child = Node::Create("child", original);
    Node* outside = Node::Create("outside");
    auto* probe = original->AddComponent<Probe>();
    probe->count = 9;
    probe->target = child;
    probe->peer = outside->AddComponent<Probe>();
    TakeTrace();
    Node* copy = Object::Instantiate(*original, outside);
    auto* copied = copy->GetComponent<Probe>();
    EXPECT_EQ(copied->count, 9);
    EXPECT_EQ(copied->target.get(), copy->Find("child"));
    EXPECT_EQ(copied->peer.get(), probe->peer.get()) << "references out of the tree stay";
    EXPECT_EQ(copy->transform().parent(), &outside->transform());
    EXPECT_EQ(TakeTrace(), (Strings{"orig.Awake", "orig.OnEnable"}));
    Probe* second = Object::Instantiate(*probe, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, probe);
    EXPECT_EQ(second->count, 9);
    Node* placed = Object::Instantiate(*original, engine::Vector3(0, 5, 0),
                                       engine::Quaternion::Euler(0, 90, 0), outside);
    EXPECT_TRUE(placed->transform().position() == engine::Vector3(0, 5, 0));
    original->AddComponent<enginetest::Unregistered>();
    EXPECT_THROW(Object::Instantiate(*original), engine::InvalidOperationException);
}

TEST_F(SceneLoaderTest, DataAssetsAndTextAssets) {
    auto* settings = engine::Resources::Load<enginetest::Settings>("Data/Settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->title, "Demo");
    EXPECT_EQ(settings->levels, (std::vector<float>{0.5f, 1.0f, 2.0f}));
    EXPECT_EQ(settings->prefab.get(), engine::Resources::Load<Node>("Prefabs/Spark"));
    EXPECT_EQ(engine::Resources::Load<enginetest::Settings>("Data/Settings"), settings) << "cached";
    EXPECT_EQ(engine::Resources::Load<engine::TextAsset>("Text/hello")->text(), "hello\n");
    EXPECT_EQ(engine::Resources::Load<engine::TextAsset>("Text/missing"), nullptr);
    EXPECT_EQ(engine::Resources::Load<Node>("Text/hello"), nullptr) << "not a template";
    const auto texts = engine::Resources::LoadAll<engine::TextAsset>("Text");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(engine::Resources::PathOf(texts[0]), "Text/hello");
    EXPECT_EQ(engine::Resources::PathOf(texts[1]), "Text/table");
    EXPECT_THROW(engine::Resources::Load<enginetest::Settings>("Bad/Escape"), engine::DataError);
}

TEST_F(SceneLoaderTest, ValidateReportsFindingsWithoutRunningAnything) {
    const auto good = engine::ValidateDataFile(enginetest::DataDir() + "/Scenes/Basic.scene.json");
    EXPECT_TRUE(good.ok());
    EXPECT_TRUE(good.warnings.empty());
    const auto bad = engine::ValidateDataFile(enginetest::DataDir() + "/Scenes/Broken.scene.json");
    ASSERT_EQ(bad.errors.size(), 1u);
    EXPECT_NE(bad.errors[0].find("Broken.scene.json: /nodes/1/components/0/peer"), std::string::npos);
    EXPECT_TRUE(TakeTrace().empty());
    EXPECT_EQ(SceneManager::sceneCount(), 0);
}

struct PathCase {
    const char* path;
    bool safe;
    const char* reason;
};

TEST(ResourcePathTest, RefusesEscapesAndOddCharacters) {
    const PathCase cases[] = {
        {"UIRes/Actor/Avril/01/Avril_Icon_01", true, ""},
        {"logger_setting", true, ""},
        {"", false, "empty"},
        {"../secret", false, "'..'"},
        {"a/../../b", false, "'..'"},
        {"/etc/passwd", false, "absolute"},
        {"C:/x", false, "absolute"},
        {"a\\b", false, "backslash"},
        {"a//b", false, "empty segment"},
    };
    for (const PathCase& c : cases) {
        std::string reason;
        EXPECT_EQ(engine::IsSafeResourcePath(c.path, &reason), c.safe) << c.path;
        if (!c.safe) {
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.path << ": " << reason;
            EXPECT_THROW(engine::CheckResourcePath(c.path), engine::ArgumentException);
        }
    }
    const std::string withNul("a\0b", 3);
    EXPECT_FALSE(engine::IsSafeResourcePath(withNul));
    try {
        engine::CheckResourcePath(withNul);
        FAIL();
    } catch (const engine::ArgumentException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "refused resource path 'a\\x00b': the path contains a NUL character");
    }
}

}  // namespace
