/*
 * Attaches an EngineObjectSetter to a node and checks which table receives its value. The scene
 * has a table on the parent and another on the setter's own node, so the result shows that the
 * search begins above that node. The setter is given its variable reference and value before it is
 * attached, because attaching is what triggers the write. With no variable in the reference,
 * attaching leaves the table as it was.
 */
#include "variables/engine_object_setter.h"

#include <gtest/gtest.h>

#include "engine/node.h"

namespace {

class TableComponent : public engine::Component, public IVariableTable {
public:
    std::string name() const override { return node().name(); }
    NumericModTable* modTable() override { return nullptr; }
    engine::Ref<engine::Object> target;
};

// Connects the setter to the component's field: the write goes through SetValue, which casts the
// general table back to TableComponent.
class TargetVariable final : public Variable<engine::Object*> {
public:
    engine::Object* GetValue(IVariableTable* t) const override {
        return variables::As<TableComponent>(t)->target.get();
    }
    void SetValue(IVariableTable* t, engine::Object* v) override {
        variables::As<TableComponent>(t)->target = v;
    }
    std::string variableName() const override { return "target"; }
    std::type_index variableTableType() const override { return typeid(TableComponent); }
};

class Marker : public engine::Component {};

// The members are initialised in the order they are declared, and the order matters: the root must
// exist before the child is created under it, and each node before its component is added.
struct Scene {
    engine::Node* root = engine::Node::Create("root");
    TableComponent* rootTable = root->AddComponent<TableComponent>();
    engine::Node* child = engine::Node::Create("child", root);
    TableComponent* ownTable = child->AddComponent<TableComponent>();
    engine::Node* value = engine::Node::Create("value");
    Marker* marker = value->AddComponent<Marker>();
    // The child needs no call of its own since it sits under the root; the value node stands apart
    // and is destroyed separately.
    ~Scene() {
        engine::Object::DestroyImmediate(root);
        engine::Object::DestroyImmediate(value);
    }
};

TEST(EngineObjectSetter, WritesTheValueIntoTheTableAboveWhenCreated) {
    Scene s;
    // Created with new so that its fields can be filled in while it belongs to no node; the
    // unique_ptr in the attaching call then takes ownership. With AddComponent the reference would
    // still be empty at the moment of the write.
    auto* setter = new EngineObjectSetter();
    setter->varRef.set_baseVariable(std::make_shared<TargetVariable>());
    setter->objectValue.value = s.marker;
    s.child->AttachComponent(std::unique_ptr<engine::Component>(setter));
    EXPECT_EQ(setter->variableTable(), s.rootTable);  // its own node's table is not used
    EXPECT_EQ(s.rootTable->target.get(), s.marker);
    EXPECT_EQ(s.ownTable->target.get(), nullptr);
    EXPECT_EQ(setter->name(), "child");
}

TEST(EngineObjectSetter, AnEmptyReferenceChangesNothing) {
    Scene s;
    auto* setter = new EngineObjectSetter();
    // The value is set and only the reference is left empty, so an untouched table is due to the
    // missing variable and not to a missing value.
    setter->objectValue.value = s.marker;
    s.child->AttachComponent(std::unique_ptr<engine::Component>(setter));
    EXPECT_EQ(s.rootTable->target.get(), nullptr);
}

}  // namespace
