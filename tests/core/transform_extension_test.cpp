/*
 * Checks the transform hierarchy helpers: name search, siblings, ancestor chains, common parents,
 * relative paths, and creating, resetting or clearing children. Each test builds small trees
 * through Make and compares addresses, so nodes with equal names stay distinct. Clearing is the
 * one operation here whose effect needs a frame to run.
 */
#include "core/transform_extension.h"

#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/player_loop.h"

namespace {

class TransformExtensionTest : public ::testing::Test {
protected:
    void SetUp() override { engine::PlayerLoop::Reset(); }
    void TearDown() override { engine::PlayerLoop::Reset(); }
    // Without a parent the node becomes a root, which the tests use to build separate trees.
    static engine::Transform& Make(const char* name, engine::Transform* parent = nullptr) {
        return engine::Node::Create(name, parent != nullptr ? &parent->node() : nullptr)->transform();
    }
};

// The search finishes a's subtree before looking at root's second child, so the deeper "target"
// wins. The start node itself is not a candidate, and case matters.
TEST_F(TransformExtensionTest, FindIsDepthFirstPreOrderNotShallowest) {
    auto& root = Make("root");
    auto& a = Make("a", &root);
    auto& deepTarget = Make("target", &a);
    Make("target", &root);  // shallower, but after a's subtree
    EXPECT_EQ(TransformExtension::FindChildRecursivly(root, "target"), &deepTarget);
    EXPECT_EQ(TransformExtension::FindChildRecursivly(root, "root"), nullptr);
    EXPECT_EQ(TransformExtension::FindChildRecursivly(root, "Target"), nullptr);
}

TEST_F(TransformExtensionTest, SiblingsAndParentChains) {
    auto& root = Make("root");
    auto& a = Make("a", &root);
    auto& b = Make("b", &root);
    auto& other = Make("otherRoot");
    EXPECT_EQ(TransformExtension::GetNextSibling(a), &b);
    EXPECT_EQ(TransformExtension::GetNextSibling(b), nullptr);
    // A root has no next sibling, even though another root was created after it.
    EXPECT_EQ(TransformExtension::GetNextSibling(root), nullptr);
    (void)other;
    auto& c = Make("c", &b);
    EXPECT_EQ(TransformExtension::GetParentList(c), (std::vector<engine::Transform*>{&root, &b, &c}));
    std::vector<engine::Transform*> list = {&a};
    // The list is cleared first, so the earlier &a vanishes. The flag true orders the chain from
    // the node up to the root; the other overload returns it root first.
    TransformExtension::GetParentList(c, list, true);
    EXPECT_EQ(list, (std::vector<engine::Transform*>{&c, &b, &root}));
}

TEST_F(TransformExtensionTest, CommonParents) {
    auto& root = Make("root");
    auto& a = Make("a", &root);
    auto& a1 = Make("a1", &a);
    auto& b = Make("b", &root);
    auto& lone = Make("lone");
    // A transform counts as its own ancestor here, so the common parent of a1 and a is a itself,
    // in either argument order. Separate trees share none.
    EXPECT_EQ(TransformExtension::GetCommonParent(a1, a), &a);
    EXPECT_EQ(TransformExtension::GetCommonParent(a, a1), &a);
    EXPECT_EQ(TransformExtension::GetCommonParent(a1, b), &root);
    EXPECT_EQ(TransformExtension::GetCommonParent(a, a), &a);
    EXPECT_EQ(TransformExtension::GetCommonParent(a1, lone), nullptr);
}

TEST_F(TransformExtensionTest, RelativePaths) {
    auto& root = Make("root");
    auto& child = Make("child", &root);
    auto& grandchild = Make("grandchild", &child);
    auto& sibling = Make("sibling", &root);
    auto& otherRoot = Make("other");
    auto& otherChild = Make("oc", &otherRoot);
    struct Case {
        engine::Transform* from;
        engine::Transform* to;
        const char* path;
    };
    // Each step up adds "..", and the names then lead down from the common parent. With no common
    // parent the path climbs one step per node of the source chain: grandchild, child and root
    // give three, followed by "other/oc" from the foreign root down.
    const std::vector<Case> cases = {
        {&root, &root, "."},
        {&root, &child, "child"},
        {&root, &grandchild, "child/grandchild"},
        {&child, &root, ".."},
        {&child, &sibling, "../sibling"},
        {&grandchild, &root, "../.."},
        {&grandchild, &otherChild, "../../../other/oc"},  // climbs past the top, then the whole chain
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransformExtension::GetRelativePath(*c.from, *c.to), c.path) << c.path;
}

TEST_F(TransformExtensionTest, CreateResetAndClear) {
    auto& root = Make("root");
    // The parent's scale of 2 shows that a new child starts with local scale 1 and does not
    // compensate for its parent.
    root.set_localScale({2, 2, 2});
    auto& child = TransformExtension::CreateChild(root, "made");
    EXPECT_EQ(child.parent(), &root);
    EXPECT_EQ(child.node().name(), "made");
    EXPECT_EQ(child.localScale().x, 1.0f);
    EXPECT_EQ(child.localPosition().x, 0.0f);
    child.set_localPosition({1, 2, 3});
    child.set_localScale({3, 3, 3});
    // Resets position and rotation only, so the scale of 3 survives until the full Reset.
    TransformExtension::ResetPR(child);
    EXPECT_EQ(child.localPosition().y, 0.0f);
    EXPECT_EQ(child.localScale().x, 3.0f);
    TransformExtension::Reset(child);
    EXPECT_EQ(child.localScale().x, 1.0f);

    // A second child, so that the clear has two to remove; the name is optional.
    TransformExtension::CreateChild(root);
    TransformExtension::ClearChildren(root);
    EXPECT_EQ(root.childCount(), 2);  // deferred to the end of the frame
    // Destruction takes effect when the frame runs. Until then the children still count, so code
    // that clears and refills in one frame sees both sets.
    engine::PlayerLoop::RunFrame(0.02f);
    EXPECT_EQ(root.childCount(), 0);
}

}  // namespace
