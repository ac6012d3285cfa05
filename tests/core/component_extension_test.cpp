/*
 * Checks component lookups up and down a node tree, along with cached lookups, null-tolerant
 * setters and layer changes. The fixture builds a fresh single-file chain of six nodes for each
 * test, and the tests hang components on it and switch nodes off to see which ones a lookup still
 * reaches. Switching off one node makes everything below it inactive too, and most expectations
 * rest on that. Lookups named Above or Under leave out the starting node, while those named
 * InParent or InChildren include it.
 */
#include "core/component_extension.h"

#include <gtest/gtest.h>

#include "common/log_capture.h"
#include "engine/exception.h"
#include "engine/player_loop.h"

namespace {

struct IMarker {
    virtual ~IMarker() = default;
};
// IMarker is not related to engine::Component, so a static cast from a component pointer cannot
// reach it; the interface lookups have to find it from the object's run-time type.
struct Marker : engine::Component, IMarker {};
struct Other : engine::Component {};

class ComponentExtensionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset runs before and after each test, so nodes made by one test do not carry over into
        // the next. The fixture holds plain pointers and deletes no node itself.
        engine::PlayerLoop::Reset();
        // root > a1 > a2 > a3 > a4 > leaf
        root = engine::Node::Create("root");
        engine::Node* parent = root;
        for (const char* name : {"a1", "a2", "a3", "a4", "leaf"}) {
            // Each new node becomes the parent of the next, so chain[0] is a1, chain[3] is a4 and
            // chain[4] is leaf; root is not in chain.
            chain.push_back(engine::Node::Create(name, parent));
            parent = chain.back();
        }
        leaf = chain.back();
    }
    void TearDown() override { engine::PlayerLoop::Reset(); }

    engine::Node* root = nullptr;
    std::vector<engine::Node*> chain;
    engine::Node* leaf = nullptr;
};

TEST_F(ComponentExtensionTest, AboveSkipsSelfAndPassesOverInactiveAncestors) {
    // The only Marker so far is on the starting node itself, which must not count as its own
    // ancestor.
    leaf->AddComponent<Marker>();
    EXPECT_EQ(ComponentExtension::GetComponentAbove<Marker>(leaf), nullptr);
    root->AddComponent<Marker>();
    EXPECT_EQ(ComponentExtension::GetComponentAbove<Marker>(root), nullptr);  // a root has no ancestors

    // leaf's ancestors, nearest first: a4, a3, a2, a1, root. Switch off a2 (the third ancestor).
    auto* onA1 = chain[0]->AddComponent<Marker>();
    auto* onA4 = chain[3]->AddComponent<Marker>();
    // With a2 off, a3, a4 and leaf are inactive as well. Counting inactive nodes, the nearest
    // Marker is on a4; otherwise the walk must go on past a2 to a1, and stop there before it
    // reaches the Marker on root.
    chain[1]->SetActive(false);
    EXPECT_EQ(ComponentExtension::GetComponentAbove<Marker>(leaf, true), onA4);
    EXPECT_EQ(ComponentExtension::GetComponentAbove<Marker>(leaf, false), onA1);
}

TEST_F(ComponentExtensionTest, ParentAndChildrenLookupsHonourInactiveFlag) {
    auto* onLeaf = leaf->AddComponent<Marker>();
    auto* onA2 = chain[1]->AddComponent<Marker>();
    chain[2]->SetActive(false);  // a3 off: a3, a4 and leaf are inactive in the hierarchy
    EXPECT_EQ(ComponentExtension::GetComponentInParent<Marker>(leaf, true), onLeaf);
    EXPECT_EQ(ComponentExtension::GetComponentInParent<Marker>(leaf, false), onA2);
    EXPECT_EQ(ComponentExtension::GetComponentInChildren<Marker>(chain[2], false), nullptr);
    EXPECT_EQ(ComponentExtension::GetComponentInChildren<Marker>(chain[2], true), onLeaf);
    // chain[1] carries a Marker of its own, yet the result is the one on leaf, because the search
    // begins with the children.
    EXPECT_EQ(ComponentExtension::GetComponentUnder<Marker>(chain[1], true), onLeaf);
    EXPECT_EQ(ComponentExtension::GetComponentUnder<Marker>(chain[1], false), nullptr);
}

TEST_F(ComponentExtensionTest, RunTimeTypeChildrenLookupMatchesSubclassesAndHonoursInactiveFlag) {
    const auto component = RuntimeType<engine::Component>::Of<engine::Component>();
    const auto marker = RuntimeType<engine::Component>::Of<Marker>();
    // a4 lies between a1 and leaf, so the walk meets this Other first and must reject it when
    // asked for Marker.
    chain[3]->AddComponent<Other>();
    auto* onLeaf = leaf->AddComponent<Marker>();
    EXPECT_EQ(ComponentExtension::GetComponentInChildren(chain[0], marker, false), onLeaf);
    EXPECT_EQ(ComponentExtension::GetComponentInChildren(onLeaf, component, false), onLeaf);  // itself
    chain[2]->SetActive(false);
    EXPECT_EQ(ComponentExtension::GetComponentInChildren(chain[0], marker, false), nullptr);
    EXPECT_EQ(ComponentExtension::GetComponentInChildren(chain[0], marker, true), onLeaf);
    // The cast selects the node overload. A null start gives null here, whereas GetInterface
    // throws for a null node.
    EXPECT_EQ(ComponentExtension::GetComponentInChildren(static_cast<engine::Node*>(nullptr), marker, true),
              nullptr);
}

TEST_F(ComponentExtensionTest, ComponentsUnderConcatenatesChildSubtreesInOrder) {
    engine::Node* parent = engine::Node::Create("p");
    engine::Node* first = engine::Node::Create("first", parent);
    engine::Node* deep = engine::Node::Create("deep", first);
    engine::Node* second = engine::Node::Create("second", parent);
    // This Marker sits on the starting node and must be missing from the result.
    parent->AddComponent<Marker>();
    auto* a = deep->AddComponent<Marker>();
    auto* b = first->AddComponent<Marker>();
    auto* c = second->AddComponent<Marker>();
    // The components were added in the order a, b, c but come back as b, a, c: a node precedes its
    // own descendants, and the whole subtree of first precedes second.
    EXPECT_EQ(ComponentExtension::GetComponentsUnder<Marker>(parent), (std::vector<Marker*>{b, a, c}));
    EXPECT_TRUE(ComponentExtension::GetComponentsUnder<Marker>(deep).empty());
    EXPECT_TRUE(ComponentExtension::GetComponentsUnder<Marker>(static_cast<engine::Node*>(nullptr)).empty());
}

TEST_F(ComponentExtensionTest, InterfaceLookups) {
    auto* self = leaf->AddComponent<Marker>();
    auto* above = chain[0]->AddComponent<Marker>();
    chain[0]->SetActive(false);  // interface walks upward include inactive objects
    // The casts convert to the IMarker base, whose address inside a Marker can differ from that of
    // the component.
    EXPECT_EQ(ComponentExtension::GetInterface<IMarker>(leaf), static_cast<IMarker*>(self));
    EXPECT_EQ(ComponentExtension::GetInterfaceInParent<IMarker>(leaf), static_cast<IMarker*>(self));
    EXPECT_EQ(ComponentExtension::GetInterfaceAbove<IMarker>(leaf), static_cast<IMarker*>(above));
    EXPECT_EQ(ComponentExtension::GetInterfacesInChildren<IMarker>(root, true).size(), 2u);
    // Both Markers are at or below the inactive a1, so leaving out inactive nodes finds none,
    // though root itself is active.
    EXPECT_TRUE(ComponentExtension::GetInterfacesInChildren<IMarker>(root, false).empty());
    EXPECT_THROW(ComponentExtension::GetInterface<IMarker>(static_cast<engine::Node*>(nullptr)),
                 engine::NullReferenceException);
}

TEST_F(ComponentExtensionTest, CachedLookupRefillsAfterDestroy) {
    auto* first = leaf->AddComponent<Other>();
    auto* holder = leaf->AddComponent<Marker>();
    engine::Ref<Other> cache;
    EXPECT_EQ(ComponentExtension::GetCachedComponent<Other>(holder, cache), first);
    engine::Object::DestroyImmediate(first);
    // The cache still refers to the destroyed component, so it must be seen as dead and looked up
    // again. The empty outcome must not stick either, or the component added next would not be
    // found.
    EXPECT_EQ(ComponentExtension::GetCachedComponent<Other>(holder, cache), nullptr);
    auto* second = leaf->AddComponent<Other>();
    EXPECT_EQ(ComponentExtension::GetCachedComponent<Other>(holder, cache), second);
    // An existing component is returned rather than a second one being added; root has no Marker,
    // so the next call has to create one.
    EXPECT_EQ(ComponentExtension::GetOrAddComponent<Other>(leaf), second);
    EXPECT_NE(ComponentExtension::GetOrAddComponent<Marker>(root), nullptr);
}

TEST_F(ComponentExtensionTest, SafeSettersIgnoreEmptyAndLayersReachInactiveChildren) {
    engine::Node* gone = engine::Node::Create("gone");
    engine::Object::DestroyImmediate(gone);
    ComponentExtension::SafeSetActive(static_cast<engine::Node*>(nullptr), false);
    ComponentExtension::SafeSetEnable(nullptr, false);
    auto* marker = leaf->AddComponent<Marker>();
    ComponentExtension::SafeSetEnable(marker, false);
    EXPECT_FALSE(marker->enabled());
    // Given a component, SafeSetActive switches off the node that carries it.
    ComponentExtension::SafeSetActive(marker, false);
    EXPECT_FALSE(leaf->activeSelf());
    chain[2]->SetActive(false);
    // Both a3 and leaf are switched off at this point, and the recursive change from a2 must still
    // get to leaf.
    ComponentExtension::SetLayer(chain[1], 5, true);
    EXPECT_EQ(leaf->layer(), 5);
    ComponentExtension::SetLayer(root, 7, false);
    EXPECT_EQ(root->layer(), 7);
    // Without the recursive flag only root changes, so a1 keeps layer 0.
    EXPECT_EQ(chain[0]->layer(), 0);
}

TEST_F(ComponentExtensionTest, SetLayerByNameRefusesUnknownNames) {
    // The capture must exist before the calls whose errors it is to collect.
    testsupport::LogCapture log;
    ComponentExtension::SetLayer(chain[0], "UI", true);
    EXPECT_EQ(leaf->layer(), 5);
    // The name "UI" gave layer 5 just before, so an unchanged 5 shows that the unknown name
    // altered nothing.
    ComponentExtension::SetLayer(chain[0], "NoSuchLayer", true);
    EXPECT_EQ(leaf->layer(), 5);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"SetLayer: no layer named 'NoSuchLayer'"});
}

}  // namespace
