/*
 * Checks the order and membership of a scene's root nodes while they are moved, destroyed and
 * unloaded. Nodes are created directly in a scene, and the names of its roots are joined into one
 * string, so a single comparison covers both. Unloading is observed from inside, by a component
 * that reads the root list in its own destroy hook.
 */
#include "engine/scene.h"

#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/support/engine_fixture.h"
#include "engine/transform.h"

namespace {

using engine::Node;
using engine::SceneManager;

class SceneTest : public enginetest::EngineTest {};

// Records, from its destroy hook, which roots its scene still holds.
struct RootWatcher : engine::Component {
    std::vector<std::string>* seen = nullptr;
    void OnDestroy() override {
        std::string roots;
        for (Node* r : node().scene()->GetRootGameObjects()) roots += r->name();
        // The vector belongs to the test and must outlive the unload, since the hook writes
        // through this pointer.
        seen->push_back(node().name() + ":" + roots);
    }
};

TEST_F(SceneTest, UnloadDestroysRootsInOrderAndEachHookSeesTheRootsStillThere) {
    engine::Scene& scene = SceneManager::CreateScene("s");
    std::vector<std::string> seen;
    for (const char* name : {"a", "b", "c"})
        Node::CreateIn(scene, name)->AddComponent<RootWatcher>()->seen = &seen;
    SceneManager::UnloadScene(scene);
    // Each node is still listed during its own hook and gone before the next root's hook runs.
    EXPECT_EQ(seen, (std::vector<std::string>{"a:abc", "b:bc", "c:c"}));
    EXPECT_EQ(SceneManager::sceneCount(), 0);
}

TEST_F(SceneTest, RootsKeepTheirOrderThroughMovesAndDestroys) {
    engine::Scene& scene = SceneManager::CreateScene("s");
    for (const char* name : {"a", "b", "c", "d"}) Node::CreateIn(scene, name);
    auto names = [&scene] {
        std::string out;
        for (Node* r : scene.GetRootGameObjects()) out += r->name();
        return out;
    };
    Node* c = scene.GetRootGameObjects()[2];
    c->transform().SetSiblingIndex(0);
    EXPECT_EQ(names(), "cabd");
    EXPECT_EQ(c->transform().GetSiblingIndex(), 0);
    c->transform().SetAsLastSibling();
    EXPECT_EQ(names(), "abdc");
    // Index 1 of "abdc" is b.
    engine::Object::DestroyImmediate(scene.GetRootGameObjects()[1]);
    EXPECT_EQ(names(), "adc");
    EXPECT_EQ(scene.GetRootGameObjects()[2]->transform().GetSiblingIndex(), 2);
}

}  // namespace
