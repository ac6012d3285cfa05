/*
 * Covers object lifetime, lookup and transforms in the engine core. The first tests follow handles
 * through deferred, delayed and immediate destruction, including slot reuse. A second group
 * searches a fixed tree to pin down result order and the treatment of inactive and kept nodes. The
 * transform tests check pose arithmetic, reparenting and the stamps that reveal a change anywhere
 * up the parent chain. The last test unloads a scene from within its own unload.
 */
#include "engine/object.h"

#include <functional>

#include "engine/exception.h"

#include "engine/node.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/support/engine_fixture.h"
#include "engine/transform.h"

namespace {

using engine::Node;
using engine::Object;
using engine::Ref;

// A component with a readable label, so search results can be compared as lists of strings.
struct Tag : engine::Component {
    std::string label;
};

class ObjectTest : public enginetest::EngineTest {};

TEST_F(ObjectTest, RefOfDestroyedObjectIsEmptyAndThrowsOnAccess) {
    Node* n = Node::Create("a");
    Ref<Node> ref(n);
    Ref<Tag> tag(n->AddComponent<Tag>());
    EXPECT_TRUE(ref);
    Object::Destroy(n);
    EXPECT_TRUE(ref) << "destroy is deferred to the end of the frame";
    EXPECT_TRUE(n->destroyRequested());
    // Finishing the frame carries out the pending destroy.
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(tag) << "components die with their node";
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_TRUE(ref == nullptr);
    // Access through the arrow throws, while get() above returns null for the same empty handle.
    EXPECT_THROW(ref->name(), engine::NullReferenceException);
}

TEST_F(ObjectTest, ReusedSlotDoesNotReviveAnOldRef) {
    Ref<Node> old(Node::Create("old"));
    Object::DestroyImmediate(old.get());
    Node* fresh = Node::Create("fresh");  // takes the freed slot
    EXPECT_EQ(fresh->refSlot(), Ref<Node>(fresh).get()->refSlot());
    EXPECT_FALSE(old);
    // Both handles refer to the same slot, so comparing slot numbers alone would call them equal;
    // the handle must also tell the slot's successive occupants apart.
    EXPECT_NE(old, Ref<Node>(fresh));
    EXPECT_TRUE(engine::IsAlive(fresh));
}

// Handles read the slot table in place: growing it (and moving its storage) must keep every handle
// made before the growth resolving to its object, and a freed one empty.
TEST_F(ObjectTest, HandlesSurviveGrowthOfTheSlotTable) {
    Ref<Node> kept(Node::Create("kept"));
    Ref<Node> freed(Node::Create("freed"));
    Object::DestroyImmediate(freed.get());
    std::vector<Ref<Node>> many;
    // The vector of handles reallocates as it grows too, so handles must also survive being moved
    // or copied.
    for (int i = 0; i < 5000; ++i) many.emplace_back(Node::Create("n" + std::to_string(i)));
    EXPECT_FALSE(freed);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->name(), "kept");
    for (const Ref<Node>& ref : many) ASSERT_TRUE(ref);
    EXPECT_EQ(many.back()->name(), "n4999");
    // Freeing one slot after the growth shows that the enlarged table still records deaths, not
    // just live objects.
    Object::DestroyImmediate(many.front().get());
    EXPECT_FALSE(many.front());
    EXPECT_FALSE(engine::IsAlive(nullptr));
}

TEST_F(ObjectTest, DestroyTwiceAndDestroyNullAreHarmless) {
    Node* n = Node::Create("a");
    Object::Destroy(n);
    // The second request arrives while the first is still pending and must not remove the node
    // twice.
    Object::Destroy(n);
    Object::Destroy(nullptr);
    Object::DestroyImmediate(nullptr);
    Frames(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().rootCount(), 0);
}

TEST_F(ObjectTest, DelayedDestroyWaitsForScaledTime) {
    Ref<Node> ref(Node::Create("a"));
    // The delay falls midway between the second and third frames, well clear of rounding in the
    // clock.
    Object::Destroy(ref.get(), 0.05f);
    Frames(2);  // t = 0.04
    EXPECT_TRUE(ref);
    Frames(1);  // t = 0.06
    EXPECT_FALSE(ref);
}

TEST_F(ObjectTest, InstanceIdsAreUnique) {
    Node* a = Node::Create("a");
    Node* b = Node::Create("b");
    EXPECT_NE(a->GetInstanceID(), b->GetInstanceID());
}

// Tree:  A(a) { A1(a1) { A1x(a1x) }, A2(off, inactive) }, B(b); kept K(k).
class FindOrderTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Node* a = Node::Create("A");
        a->AddComponent<Tag>()->label = "a";
        Node* a1 = Node::Create("A1", a);
        a1->AddComponent<Tag>()->label = "a1";
        Node::Create("A1x", a1)->AddComponent<Tag>()->label = "a1x";
        Node* a2 = Node::Create("A2", a);
        a2->AddComponent<Tag>()->label = "off";
        // Only A2 is switched off, so "off" shows up in a result exactly when inactive objects
        // were asked for.
        a2->SetActive(false);
        Node::Create("B")->AddComponent<Tag>()->label = "b";
        Node* k = Node::Create("K");
        k->AddComponent<Tag>()->label = "k";
        // K is created last yet comes first in the global searches below, because kept objects are
        // listed ahead of those in the scene.
        Object::DontDestroyOnLoad(k);
    }
    static std::vector<std::string> Labels(const std::vector<Tag*>& tags) {
        std::vector<std::string> out;
        for (Tag* t : tags) out.push_back(t->label);
        return out;
    }
};

TEST_F(FindOrderTest, FindAllIsInSceneFileOrder) {
    using V = std::vector<std::string>;
    // Depth first: a node comes before its children, and a child's whole subtree before the next
    // sibling.
    EXPECT_EQ(Labels(Object::FindObjectsOfType<Tag>()), (V{"k", "a", "a1", "a1x", "b"}));
    // "off" comes after "a1x" because A2 is A's second child and A1's subtree is finished first.
    EXPECT_EQ(Labels(Object::FindObjectsOfType<Tag>(true)), (V{"k", "a", "a1", "a1x", "off", "b"}));
    V names;
    for (Node* n : Object::FindObjectsOfType<Node>()) names.push_back(n->name());
    EXPECT_EQ(names, (V{"K", "A", "A1", "A1x", "B"}));
}

TEST_F(FindOrderTest, TreeLookupsHonourInactiveFlag) {
    using V = std::vector<std::string>;
    Node* a = engine::SceneManager::GetActiveScene().GetRootGameObjects()[0];
    EXPECT_EQ(Labels(a->GetComponentsInChildren<Tag>()), (V{"a", "a1", "a1x"}));
    EXPECT_EQ(Labels(a->GetComponentsInChildren<Tag>(true)), (V{"a", "a1", "a1x", "off"}));
    // Lookup by path from a node does find inactive children, unlike the global find at the end of
    // this test.
    Node* off = a->Find("A2");
    ASSERT_NE(off, nullptr);
    // The active check applies to the starting node as well, so searching from the inactive node
    // itself finds nothing without the flag.
    EXPECT_EQ(off->GetComponentInChildren<Tag>(), nullptr);
    EXPECT_EQ(off->GetComponentInChildren<Tag>(true)->label, "off");
    // The upward search begins at the node itself, hence "a1x" and not "a1"; the next line steps
    // to the parent explicitly to get "a1".
    EXPECT_EQ(a->Find("A1/A1x")->GetComponentInParent<Tag>()->label, "a1x");
    EXPECT_EQ(a->Find("A1/A1x")->transform().parent()->node().GetComponent<Tag>()->label, "a1");
    // A path that fails at its last step gives null, not the deepest node reached.
    EXPECT_EQ(a->Find("A1/missing"), nullptr);
    EXPECT_EQ(Node::FindInScenes("A1x")->name(), "A1x");
    EXPECT_EQ(Node::FindInScenes("A2"), nullptr) << "global find skips inactive nodes";
}

TEST_F(FindOrderTest, KeptObjectsSurviveUnloadOfEveryScene) {
    engine::SceneManager::UnloadScene(engine::SceneManager::GetActiveScene());
    using V = std::vector<std::string>;
    // Inactive objects are included, so a surviving A2 would show up as well.
    EXPECT_EQ(Labels(Object::FindObjectsOfType<Tag>(true)), (V{"k"}));
}

class TransformTest : public enginetest::EngineTest {};

TEST_F(TransformTest, WorldPoseComposesParentRotationAndScale) {
    Node* p = Node::Create("p");
    p->transform().set_localPosition({1, 0, 0});
    p->transform().set_localRotation(engine::Quaternion::Euler(0, 90, 0));
    p->transform().set_localScale({2, 2, 2});
    Node* c = Node::Create("c", p);
    c->transform().set_localPosition({0, 0, 1});
    // Scale, then rotation, then translation: (0,0,1) doubles to (0,0,2), the 90 degree turn about
    // y makes it (2,0,0), and the parent's position moves it to (3,0,0).
    const engine::Vector3 world = c->transform().position();
    EXPECT_NEAR(world.x, 3.0f, 1e-5f);
    EXPECT_NEAR(world.z, 0.0f, 1e-5f);
    // The way back: less the parent's position this is (0,0,-4), turned back it is (4,0,0), and
    // halved by the scale it gives local x = 2.
    c->transform().set_position({1, 0, -4});
    EXPECT_NEAR(c->transform().localPosition().x, 2.0f, 1e-5f);
    // A transform's own position expressed in its own space is the origin, whatever its parents
    // do.
    const engine::Vector3 back = c->transform().InverseTransformPoint(c->transform().position());
    EXPECT_NEAR(back.magnitude(), 0.0f, 1e-5f);
}

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalPose) {
    Node* p = Node::Create("p");
    p->transform().set_position({5, 0, 0});
    Node* c = Node::Create("c");
    c->transform().set_position({1, 2, 3});
    // By default the world pose is kept, so the local position becomes (1,2,3) - (5,0,0) =
    // (-4,2,3).
    c->transform().SetParent(&p->transform());
    EXPECT_TRUE(c->transform().position().Equals({1, 2, 3}));
    EXPECT_TRUE(c->transform().localPosition().Equals({-4, 2, 3}));
    // With false the local numbers are kept instead. Without a parent they are read as world
    // coordinates, so the node jumps to (-4,2,3).
    c->transform().SetParent(nullptr, false);
    EXPECT_TRUE(c->transform().position().Equals({-4, 2, 3}));
    EXPECT_EQ(c->scene(), &engine::SceneManager::GetActiveScene());
}

TEST_F(TransformTest, RefusesCyclesAndBadChildIndexes) {
    Node* p = Node::Create("p");
    Node* c = Node::Create("c", p);
    // The parent would end up below its own child, and walking up the chain would never finish.
    EXPECT_THROW(p->transform().SetParent(&c->transform()), engine::ArgumentException);
    EXPECT_THROW(p->transform().SetParent(&p->transform()), engine::ArgumentException);
    // With a single child, 0 is the only valid index.
    EXPECT_THROW(p->transform().GetChild(1), engine::ArgumentOutOfRangeException);
    EXPECT_EQ(&p->transform().GetChild(0), &c->transform());
}

// Every way of changing a local pose or a parent gives a new, larger stamp, and it shows in the
// chain stamp of every node below; reads leave the stamps as they are.
TEST_F(TransformTest, EveryPoseOrParentChangeRaisesTheChainStamp) {
    Node* root = Node::Create("root");
    Node* mid = Node::Create("mid", root);
    Node* leaf = Node::Create("leaf", mid);
    Node* other = Node::Create("other");
    using engine::Quaternion;
    using engine::Transform;
    // One way of changing a pose: the call to make and the node to make it on. The effect is
    // observed from the leaf each time.
    struct Case {
        const char* what;
        Node* changed;
        std::function<void(Transform&)> change;
    };
    // The order matters, since all cases share one tree. Moving "other" reaches the leaf only
    // because the case before it hung "mid" there, and the last case detaches "mid" again.
    const Case cases[] = {
        {"local position", root,
         [](Transform& t) {
             t.set_localPosition({1, 0, 0});
         }},
        {"local rotation", mid, [](Transform& t) { t.set_localRotation(Quaternion::Euler(0, 30, 0)); }},
        {"local scale", root,
         [](Transform& t) {
             t.set_localScale({2, 2, 2});
         }},
        {"local euler angles", mid,
         [](Transform& t) {
             t.set_localEulerAngles({0, 45, 0});
         }},
        {"world position", leaf,
         [](Transform& t) {
             t.set_position({3, 0, 1});
         }},
        {"world rotation", leaf, [](Transform& t) { t.set_rotation(Quaternion::Euler(0, 10, 0)); }},
        {"local turn", mid,
         [](Transform& t) {
             t.Rotate({0, 5, 0});
         }},
        {"world turn", mid,
         [](Transform& t) {
             t.Rotate({0, 5, 0}, true);
         }},
        {"translation", root,
         [](Transform& t) {
             t.Translate({0, 0, 1});
         }},
        {"look at", leaf,
         [](Transform& t) {
             t.LookAt({10, 0, 10});
         }},
        {"moved under another node", mid, [&](Transform& t) { t.SetParent(&other->transform(), false); }},
        {"the new parent moved", other,
         [](Transform& t) {
             t.set_localPosition({0, 0, 7});
         }},
        {"made a root", mid, [](Transform& t) { t.SetParent(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read before the pose getters, so a getter that raised a stamp would be caught by the
        // comparison after them.
        const std::uint64_t before = leaf->transform().chainPoseStamp();
        (void)leaf->transform().position();
        (void)leaf->transform().rotation();
        (void)leaf->transform().lossyScale();
        EXPECT_EQ(leaf->transform().chainPoseStamp(), before);
        c.change(c.changed->transform());
        // The changed node's stamp must exceed the newest stamp in the leaf's whole chain, not
        // just its own previous one. Separate counters per node would not ensure that.
        EXPECT_GT(c.changed->transform().poseStamp(), before);
        // The chain stamp is the newest stamp from the leaf up to its root, so it equals the one
        // just given out.
        EXPECT_EQ(leaf->transform().chainPoseStamp(), c.changed->transform().poseStamp());
    }
}

TEST_F(TransformTest, SiblingIndexReordersFindOrder) {
    Node* p = Node::Create("p");
    Node* a = Node::Create("a", p);
    Node::Create("b", p);
    // Moving "a" behind "b" shifts "b" down to index 0.
    a->transform().SetAsLastSibling();
    EXPECT_EQ(p->transform().GetChild(0).node().name(), "b");
    EXPECT_EQ(a->transform().GetSiblingIndex(), 1);
}

}  // namespace

namespace {

// Asks for its own scene to be unloaded while it is being destroyed, so the hook re-enters an
// unload already under way.
struct UnloadsItsScene : engine::Component {
    void OnDestroy() override { engine::SceneManager::UnloadScene(*node().scene()); }
};

TEST_F(ObjectTest, UnloadingASceneFromItsOwnDestroyHookIsHarmless) {
    engine::Scene& scene = engine::SceneManager::CreateScene("temp");
    Node* n = Node::CreateIn(scene, "a");
    n->AddComponent<UnloadsItsScene>();
    // A second node gives the outer unload more to deal with than the node whose hook calls back
    // in.
    Node::CreateIn(scene, "b");
    engine::SceneManager::UnloadScene(scene);
    // Looked up by name, because the reference is not to be relied on once the scene is unloaded.
    EXPECT_EQ(engine::SceneManager::GetSceneByName("temp"), nullptr);
}

}  // namespace
