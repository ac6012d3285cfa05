/*
 * Checks two ways of deep-copying an object graph, one direct and one through serialization. Both
 * must rebuild owned objects as new ones with equal values, return null for null and throw for a
 * class that was not registered. They part ways on references to engine assets: the direct copy
 * shares the asset, while the serializer throws when the asset is not a loaded resource. MakeGraph
 * supplies the input, and the comparison helper relies on the exact shape it builds.
 */
#include "core/deep_copy_extension.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/asset.h"
#include "engine/field_visitor.h"
#include "engine/ref.h"
#include "engine/type_registry.h"

namespace {

struct CopyLeaf : engine::Authored {
    int value = 0;
    // Passes each field to the visitor under a name. A field added to the class has to be listed
    // here as well for a visitor to meet it.
    void VisitFields(engine::FieldVisitor& v) override { v.Field("value", value); }
};

struct CopyNode : engine::Authored {
    std::string label;
    std::vector<float> weights;
    std::shared_ptr<CopyLeaf> leaf;
    std::vector<std::shared_ptr<CopyLeaf>> leaves;
    // Refers to an asset without owning it, unlike the shared_ptr members, whose targets are
    // copied.
    engine::Ref<engine::TextAsset> text;
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("label", label);
        v.Field("weights", weights);
        v.Field("leaf", leaf);
        v.Field("leaves", leaves);
        v.Field("text", text);
    }
};

// Deliberately left out of the registrations below, so that copying it fails.
struct Unregistered : engine::Authored {};

FRAY_REGISTER_TYPE(CopyLeaf, "DeepCopyTest.Leaf", "");
FRAY_REGISTER_TYPE(CopyNode, "DeepCopyTest.Node", "");

std::shared_ptr<CopyNode> MakeGraph() {
    auto node = std::make_shared<CopyNode>();
    node->label = "root";
    node->weights = {0.5f, 2.0f};
    node->leaf = std::make_shared<CopyLeaf>();
    node->leaf->value = 7;
    // The null second element checks that an empty slot keeps its place instead of being dropped
    // or filled with a new object.
    node->leaves = {std::make_shared<CopyLeaf>(), nullptr};
    node->leaves[0]->value = 9;
    return node;
}

// Equal values alone would also hold for a shallow copy, so the pointers are required to differ
// too. The size 2, the value 9 and the null slot are those set by MakeGraph. The ASSERT lines come
// before the dereferences that depend on them.
void ExpectSameValuesNewObjects(const CopyNode& original, const CopyNode& copy) {
    EXPECT_EQ(copy.label, original.label);
    EXPECT_EQ(copy.weights, original.weights);
    ASSERT_NE(copy.leaf, nullptr);
    EXPECT_NE(copy.leaf, original.leaf);
    EXPECT_EQ(copy.leaf->value, original.leaf->value);
    ASSERT_EQ(copy.leaves.size(), 2u);
    ASSERT_NE(copy.leaves[0], nullptr);
    EXPECT_NE(copy.leaves[0], original.leaves[0]);
    EXPECT_EQ(copy.leaves[0]->value, 9);
    EXPECT_EQ(copy.leaves[1], nullptr);
}

TEST(DeepCopyExtensionTest, BothCopiesRebuildOwnedObjectsAndDetachFromTheOriginal) {
    const auto original = MakeGraph();
    // Both rounds copy the same original, so a change that leaked into it in the first round would
    // also upset the second.
    for (bool viaSerialization : {false, true}) {
        SCOPED_TRACE(viaSerialization ? "DeepCopyViaSerialization" : "DeepCopy");
        const std::shared_ptr<CopyNode> copy = viaSerialization
                                                   ? DeepCopyExtension::DeepCopyViaSerialization(original)
                                                   : DeepCopyExtension::DeepCopy(original);
        ASSERT_NE(copy, nullptr);
        ExpectSameValuesNewObjects(*original, *copy);
        // Writes to the copy only: the original must keep leaf value 7 and two weights while the
        // copy has 100 and three.
        copy->leaf->value = 100;
        copy->weights.push_back(1.0f);
        EXPECT_EQ(original->leaf->value, 7);
        EXPECT_EQ(original->weights.size(), 2u);
    }
}

TEST(DeepCopyExtensionTest, EngineObjectReferencesAreSharedByDeepCopyAndRefusedByTheSerializer) {
    auto original = MakeGraph();
    auto text = std::make_unique<engine::TextAsset>("not a loaded resource");
    // The unique_ptr stays the owner and the node only refers to the asset, so the copy is
    // expected to hold the same address.
    original->text = text.get();
    const auto copy = DeepCopyExtension::DeepCopy(original);
    EXPECT_EQ(copy->text.get(), text.get());
    // A data file can only name loaded resources, so the serializer's failure reaches the caller.
    EXPECT_THROW(DeepCopyExtension::DeepCopyViaSerialization(original), engine::DataError);
}

TEST(DeepCopyExtensionTest, NullAndUnregisteredClasses) {
    EXPECT_EQ(DeepCopyExtension::DeepCopy(static_cast<const CopyNode*>(nullptr)), nullptr);
    EXPECT_EQ(DeepCopyExtension::DeepCopyViaSerialization(std::shared_ptr<CopyNode>()), nullptr);
    // A real object rather than null, so the exception comes from the missing registration.
    const Unregistered loose;
    EXPECT_THROW(DeepCopyExtension::DeepCopy(&loose), engine::DataError);
    EXPECT_THROW(DeepCopyExtension::DeepCopyViaSerialization(&loose), engine::DataError);
}

}  // namespace
