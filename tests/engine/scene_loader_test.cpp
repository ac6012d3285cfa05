/*
 * Drives scenes, prefabs and data assets from JSON text to live objects, and checks what is left
 * behind when the text is wrong. SceneLoaderTest works mostly on a shared data folder, while the
 * hostile tests write their own files to a temporary one. A scene that fails to load runs no hooks
 * and leaves the loaded scenes and the object count as they were. Data errors carry a file and a
 * JSON path, and ValidateDataFile reports such errors without adding a scene.
 */
#include <fstream>

#include "engine/exception.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/serializer.h"
#include "engine/support/temp_assets.h"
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
        // The objects go first and the root after them, so teardown still has the folder they came
        // from.
        EngineTest::TearDown();
        engine::Resources::SetRoot({});
    }
    // Keeps the order of the probes, so one comparison checks both which were found and in what
    // sequence.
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
    // The filter is the activity of the node, not the enabled flag of the component: "second" sits
    // on an inactive node and drops out, while "overridden" is disabled and still found.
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
    // A reference from another node of the scene reaches the component of the instance, not that
    // of the template it was made from.
    EXPECT_EQ(scene.GetRootGameObjects()[2]->GetComponent<Probe>()->peer.get(), sparkProbe);
}

TEST_F(SceneLoaderTest, CreationHooksRunAfterTheWholeSceneIsInPlace) {
    // No frame runs here, so the trace ends before Start. Hooks go node by node, with OnEnable
    // right after Awake, and Spark has no OnEnable because its override disables the component.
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
    // Both copies of Extra are taken down before the new one wakes. The kept tracer does not
    // appear because the load did not touch it.
    EXPECT_EQ(TakeTrace(), (Strings{"extra.OnDisable", "extra.OnDestroy", "extra.OnDisable",
                                    "extra.OnDestroy", "extra.Awake", "extra.OnEnable"}));
    EXPECT_EQ(Object::FindObjectsOfType<enginetest::Tracer>().size(), 2u) << "kept object plus the new scene";
}

TEST_F(SceneLoaderTest, LoadDuringAFrameWaitsForTheEndOfTheFrame) {
    // Asks for a load from inside Update and notes the scene count right after. A count of -1
    // would mean that Update never ran.
    struct Loader : engine::Component {
        void Update() override {
            SceneManager::LoadScene("Extra", engine::LoadSceneMode::Additive);
            loadedDuringUpdate = SceneManager::sceneCount();
        }
        int loadedDuringUpdate = -1;
    };
    auto* loader = Node::Create("loader")->AddComponent<Loader>();
    Frames(1);
    // This one scene is the one that holds the loader's node; the count is still 0 when a test has
    // created no node and loaded nothing.
    EXPECT_EQ(loader->loadedDuringUpdate, 1);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
}

TEST_F(SceneLoaderTest, BrokenSceneChangesNothing) {
    SceneManager::LoadScene("Extra");
    TakeTrace();
    // Half-built nodes left behind by the failed load would show as a higher count.
    const std::size_t live = engine::ObjectRegistry::LiveCount();
    try {
        // This is a single load, which would replace Extra if it went through, so the error has to
        // come before the old scene is taken down.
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
    // Refused for its form, not because the file is missing: seen from the Scenes folder, this
    // path leads back to an existing scene.
    EXPECT_THROW(SceneManager::LoadScene("../Scenes/Basic"), engine::ArgumentException);
}

TEST_F(SceneLoaderTest, InstantiatingAnInactiveTemplateGivesAnInactiveClone) {
    Node* templ = engine::Resources::Load<Node>("Prefabs/Hidden");
    ASSERT_NE(templ, nullptr);
    EXPECT_TRUE(templ->isTemplate());
    EXPECT_TRUE(TakeTrace().empty()) << "templates never run hooks";
    // The clone takes over the inactive flag but not the template status, so its hooks wait until
    // it is activated.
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
    // A Ref turns null when its node is destroyed, so it shows whether the inner node of the
    // template survived.
    engine::Ref<Node> glow(templ->Find("glow"));
    Object::DestroyImmediate(glow.get());
    Object::Destroy(templ);
    Object::Destroy(engine::Resources::Load<enginetest::Settings>("Data/Settings"));
    // Destroy is deferred, unlike DestroyImmediate, so a frame has to pass before survival proves
    // anything.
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
    // The child is inside the copied tree and the peer set below is outside it. The first is
    // redirected to the copy's own child, the second is kept as it is.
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
    // Given a component instead of a node, Instantiate returns the new component.
    Probe* second = Object::Instantiate(*probe, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, probe);
    EXPECT_EQ(second->count, 9);
    Node* placed = Object::Instantiate(*original, engine::Vector3(0, 5, 0),
                                       engine::Quaternion::Euler(0, 90, 0), outside);
    EXPECT_TRUE(placed->transform().position() == engine::Vector3(0, 5, 0));
    // A component that cannot be copied makes the whole call throw; it does not silently vanish
    // from the clone.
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
    // A missing path and a resource of another type both give null, but a file with bad data
    // throws, so callers can tell absence from damage.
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
    EXPECT_TRUE(good.findings.empty());
    const auto bad = engine::ValidateDataFile(enginetest::DataDir() + "/Scenes/Broken.scene.json");
    ASSERT_EQ(bad.findings.size(), 1u);
    EXPECT_NE(bad.findings[0].Line().find("Broken.scene.json:/nodes/1/components/0/peer: error:"),
              std::string::npos);
    EXPECT_TRUE(TakeTrace().empty());
    EXPECT_EQ(SceneManager::sceneCount(), 0);
}

// A component whose OnValidate destroys the component after it on its node: the builder must not
// run the hook of a component that is gone (this read freed memory before).
class Pruner : public engine::Component {
public:
    void OnValidate() override {
        // A reference to the live list, which shrinks when the next component is destroyed.
        // Returning right after that keeps the loop off the changed list. The bound i + 1 < size()
        // leaves out the last component, which has nothing after it.
        auto& list = node().components();
        for (std::size_t i = 0; i + 1 < list.size(); ++i)
            if (list[i].get() == this) {
                Object::DestroyImmediate(list[i + 1].get());
                return;
            }
    }
};

// Registers the type during static initialization, so its name can be resolved when the test loads
// a scene that uses it.
const bool kPruner = [] {
    engine::TypeRegistry::Register<Pruner>("Test.Pruner", "");
    return true;
}();

TEST_F(SceneLoaderTest, AHookThatDestroysAComponentOfTheFileIsSafe) {
    ASSERT_TRUE(kPruner);
    // Takes over as the resource root from the folder set in SetUp, so the scene written here is
    // found by name.
    enginetest::TempAssets assets;
    assets.Write("Scenes/Pruned.scene.json", R"({"nodes": [{"name": "n", "components": [
        {"$type": "Test.Pruner"}, {"$type": "Test.Probe", "count": -1}, {"$type": "Test.Tracer"}]}]})");
    SceneManager::LoadScene("Pruned");
    Node* n = SceneManager::GetActiveScene().GetRootGameObjects().at(0);
    // Three components in the file less the probe: the pruner and the tracer stay.
    ASSERT_EQ(n->components().size(), 2u);
    EXPECT_EQ(n->GetComponent<Probe>(), nullptr) << "its OnValidate (which throws for count -1) never ran";
    const auto report = engine::ValidateDataFile(assets.root() / "Scenes/Pruned.scene.json");
    EXPECT_TRUE(report.findings.empty()) << testing::PrintToString(report.Lines());
}

// One path with the verdict expected for it. The reason is a part of the message, not the whole,
// and is read for refused paths alone.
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
    // The length is given because a plain literal would end at the NUL and leave just "a", which
    // holds nothing to refuse.
    const std::string withNul("a\0b", 3);
    EXPECT_FALSE(engine::IsSafeResourcePath(withNul));
    try {
        // The message shows the byte as the text \x00, so reading it as a C string does not cut it
        // short.
        engine::CheckResourcePath(withNul);
        FAIL();
    } catch (const engine::ArgumentException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "refused resource path 'a\\x00b': the path contains a NUL character");
    }
}

}  // namespace

namespace {

// Files made for one test in a folder of their own: hostile data, symbolic links.
class HostileDataTest : public enginetest::EngineTest {
protected:
    // Writes the text as a scene, loads it and hands back the error. A load that succeeds is
    // recorded with ADD_FAILURE, since FAIL cannot be used in a function that returns a value, and
    // an empty error is returned so the caller can go on. Exceptions of other types pass through
    // and fail the test.
    engine::DataError SceneFailure(const std::string& text) {
        assets_.Write("Scenes/Hostile.scene.json", text);
        try {
            SceneManager::LoadScene("Hostile");
        } catch (const engine::DataError& e) {
            return e;
        }
        ADD_FAILURE() << "the scene loaded: " << text.substr(0, 120);
        return engine::DataError("", "", "");
    }
    enginetest::TempAssets assets_;
};

TEST_F(HostileDataTest, DeepSceneIsRefusedAtTheNestingLimit) {
    // Far past the limit, so the reader must give up on the way down instead of descending through
    // the whole text.
    const engine::DataError e = SceneFailure(enginetest::NestedScene(10000));
    EXPECT_NE(e.file().find("Hostile.scene.json"), std::string::npos);
    // rfind with position 0 is a test for a prefix; the rest of this long path is not pinned down.
    EXPECT_EQ(e.path().rfind("/nodes/0/children/0/children/0/", 0), 0u) << e.path();
    EXPECT_EQ(e.message(), "lists and objects nest deeper than 256 levels");
    EXPECT_EQ(SceneManager::sceneCount(), 0);

    const engine::ValidationReport report =
        engine::ValidateDataFile(assets_.root() / "Scenes/Hostile.scene.json");
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].message, "lists and objects nest deeper than 256 levels");
}

TEST_F(HostileDataTest, SceneJustInsideTheNestingLimitLoads) {
    // The deepest node object of 126 levels of children sits at JSON level 3 + 2 * 126 = 255.
    assets_.Write("Scenes/Deep.scene.json", enginetest::NestedScene(126));
    SceneManager::LoadScene("Deep");
    // Steps from parent to child are counted, so 127 nodes in a line give 126. One more level
    // would put the deepest node at 3 + 2 * 127 = 257, beyond the limit of 256.
    int depth = 0;
    for (Node* n = SceneManager::GetActiveScene().GetRootGameObjects().at(0); n->transform().childCount() > 0;
         n = &n->transform().GetChild(0).node())
        ++depth;
    EXPECT_EQ(depth, 126);
}

// One row of the table below. The path must match exactly, while the message needs to occur
// somewhere in the error text.
struct HostileCase {
    const char* name;
    const char* nodes;  // the "nodes" list of a scene
    const char* path;
    const char* message;
};

// Adds GetParam to the hostile fixture, and a prefab T for the cases that instantiate a template.
// In the override "1.layer" the 1 is the id of the node in T.
class HostileSceneTest : public HostileDataTest, public ::testing::WithParamInterface<HostileCase> {
protected:
    void SetUp() override {
        HostileDataTest::SetUp();
        assets_.Write("Prefabs/T.prefab.json", R"({"nodes": [{"name": "T", "id": 1,
            "components": [{"$type": "Test.Probe", "id": 2}]}]})");
    }
};

// Numbers out of range were truncated or wrapped (a layer of 2^32 read as 0, an id of 2^64 - 1 as
// -1 and then ignored, "1e999" escaped as a library exception); each is a located error now.
TEST_P(HostileSceneTest, IsALocatedDataErrorAndNothingLoads) {
    // The case text is pasted in after the "nodes" key and may bring more keys with it.
    // FormatBeyond32Bits uses this to add a second "format", and the later value is the one
    // reported.
    const engine::DataError e =
        SceneFailure(std::string(R"({"format": 1, "nodes": )") + GetParam().nodes + "}");
    EXPECT_EQ(e.path(), GetParam().path);
    EXPECT_NE(e.message().find(GetParam().message), std::string::npos) << e.what();
    EXPECT_EQ(SceneManager::sceneCount(), 0);
}

// Several values would look valid once wrapped: 4294967297 is 2^32 + 1 and would become format 1,
// and 18446744073709551611 is 2^64 - 5 and would become -5. Ids end at 9223372036854775807, which
// is 2^63 - 1. The lambda at the end turns the name of a case into its test name, so names must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileSceneTest,
    ::testing::Values(
        HostileCase{"FormatBeyond32Bits", "[], \"format\": 4294967297", "/format",
                    "unsupported format 4294967297"},
        HostileCase{"LayerBeyond32Bits", R"([{"layer": 4294967296}])", "/nodes/0/layer",
                    "expected a layer 0..31 or a layer name, got 4294967296"},
        HostileCase{"NegativeLayer", R"([{"layer": -1}])", "/nodes/0/layer", "expected a layer 0..31"},
        HostileCase{"NodeIdBeyondSigned", R"([{"id": 18446744073709551615}])", "/nodes/0/id",
                    "expected an id 0..9223372036854775807, got 18446744073709551615"},
        HostileCase{"NegativeNodeId", R"([{"id": -1}])", "/nodes/0/id", "expected an id 0.."},
        HostileCase{"ComponentIdBeyondSigned",
                    R"([{"components": [{"$type": "Test.Probe", "id": 18446744073709551615}]}])",
                    "/nodes/0/components/0/id", "expected an id 0.."},
        HostileCase{"InstanceIdBeyondSigned", R"([{"template": "Prefabs/T", "id": 18446744073709551615}])",
                    "/nodes/0/id", "expected an id 0.."},
        HostileCase{"OverrideLayerBeyond32Bits",
                    R"([{"template": "Prefabs/T", "overrides": {"1.layer": 4294967296}}])",
                    "/nodes/0/overrides/1.layer", "expected a layer 0..31"},
        HostileCase{
            "RefBeyondSigned",
            R"([{"id": 1, "components": [{"$type": "Test.Probe", "peer": {"$ref": 18446744073709551615}}]}])",
            "/nodes/0/components/0/peer", "$ref 18446744073709551615 names no object"},
        // A reference object without "$ref" once read a member that is not there.
        HostileCase{"ReferenceWithoutRef",
                    R"([{"components": [{"$type": "Test.Probe", "peer": {"id": 1}}]}])",
                    "/nodes/0/components/0/peer", "expected {\"$ref\": id}"},
        HostileCase{"DoubleOverflow", R"([{"components": [{"$type": "Test.Probe", "speed": 1e999}]}])",
                    "/nodes/0/components/0/speed", "number 1e999 is out of range"},
        HostileCase{"IntFieldWraps",
                    R"([{"components": [{"$type": "Test.Probe", "count": 18446744073709551611}]}])",
                    "/nodes/0/components/0/count", "is out of range (expected -2147483648..2147483647)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostileDataTest, ErrorsAndWarningsShowControlBytesEscaped) {
    const engine::DataError e =
        SceneFailure(R"({"nodes": [{"components": [{"$type": "A\u0000B\u001b[2J"}]}]})");
    const std::string what = e.what();
    EXPECT_EQ(what.find('\0'), std::string::npos);
    EXPECT_EQ(what.find('\x1b'), std::string::npos);
    EXPECT_NE(what.find("type 'A\\x00B\\x1B[2J' is not registered"), std::string::npos) << what;

    assets_.Write("Scenes/Odd.scene.json", R"({"nodes": [{"na\nme": "x"}]})");
    // An unknown field is a warning: the scene still loads and one message goes to the log. The
    // newline in the name is escaped so that the message stays on one line.
    SceneManager::LoadScene("Odd");
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("/nodes/0/na\\nme: unknown field 'na\\nme'"), std::string::npos) << log_[0];
}

TEST_F(HostileDataTest, SymbolicLinksOutOfTheAssetsFolderAreRefusedForEveryFileKind) {
    const auto outside = assets_.outside();
    std::ofstream(outside / "Out.scene.json") << R"({"nodes": [{"name": "outside"}]})";
    std::ofstream(outside / "Out.prefab.json") << R"({"nodes": [{"name": "outside"}]})";
    std::ofstream(outside / "Out.txt") << "secret";
    // The links have names inside the assets folder and targets outside it. The path text alone
    // gives no reason to refuse them, so the check has to look at where a link ends.
    assets_.Link("Scenes/Out.scene.json", outside / "Out.scene.json");
    assets_.Link("Prefabs/Out.prefab.json", outside / "Out.prefab.json");
    assets_.Link("Text/Out.txt", outside / "Out.txt");
    assets_.Link("Linked", outside);  // a linked folder leads out as well

    try {
        SceneManager::LoadScene("Out");
        FAIL() << "a scene outside the assets folder loaded";
    } catch (const engine::IOException& e) {
        EXPECT_NE(std::string(e.what()).find("a symbolic link leads out of the assets folder"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_THROW(SceneManager::LoadScene("Linked/Out"), engine::IOException);
    EXPECT_EQ(SceneManager::sceneCount(), 0);

    std::string error;
    // LoadObject reports a refusal by returning null and filling the optional error text, where
    // LoadScene throws. A scene that names the prefab gets the same reason as a data error,
    // located at its template field.
    EXPECT_EQ(engine::Resources::LoadObject("Prefabs/Out", &error), nullptr);
    EXPECT_EQ(error, "refused resource 'Prefabs/Out': a symbolic link leads out of the assets folder");
    EXPECT_EQ(engine::Resources::LoadObject("Text/Out"), nullptr);
    EXPECT_EQ(engine::Resources::LoadObject("Linked/Out"), nullptr);
    const engine::DataError e = SceneFailure(R"({"nodes": [{"template": "Prefabs/Out"}]})");
    EXPECT_EQ(e.path(), "/nodes/0/template");
    EXPECT_NE(e.message().find("a symbolic link leads out"), std::string::npos);
}

TEST_F(HostileDataTest, SymbolicLinksInsideTheAssetsFolderAreFollowed) {
    assets_.Write("Real/Inside.scene.json", R"({"nodes": [{"name": "inside"}]})");
    // What counts is where the link ends, not that it is a link: this target lies under the root.
    assets_.Link("Scenes/Inside.scene.json", assets_.root() / "Real/Inside.scene.json");
    SceneManager::LoadScene("Inside");
    EXPECT_EQ(SceneManager::GetActiveScene().GetRootGameObjects().at(0)->name(), "inside");
}

}  // namespace
