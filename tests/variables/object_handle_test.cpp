#include "variables/object_handle.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/component.h"
#include "engine/node.h"

namespace {

using variables::ObjectHandle;

class Table : public IVariableTable {
public:
    std::string name() const override { return "table"; }
    NumericModTable* modTable() override { return nullptr; }
};
class Marker {
public:
    virtual ~Marker() = default;
};
class MarkedTable : public Marker, public Table {};
class Other : public Table {};

// Polymorphic classes that are neither tables nor engine objects reach their bases only.
class Shape {
public:
    virtual ~Shape() = default;
};
class Circle : public Shape {};
struct Plain {
    int x = 0;
};
struct PlainDerived : Plain {};

class Declared;  // only declared where it is boxed

class SomeComponent : public engine::Component {};

TEST(ObjectHandle, ReachesTheClassesOfTheObject) {
    MarkedTable marked;
    Circle circle;
    PlainDerived plain;
    const ObjectHandle asTable = ObjectHandle::Of(static_cast<Table*>(&marked));
    struct Case {
        const char* what;
        const void* got;
        const void* want;
    } cases[] = {
        {"exact", asTable.As<Table>(), static_cast<Table*>(&marked)},
        {"down", asTable.As<MarkedTable>(), &marked},
        {"across", asTable.As<Marker>(), static_cast<Marker*>(&marked)},
        {"up to the interface", asTable.As<IVariableTable>(), static_cast<IVariableTable*>(&marked)},
        {"another table class", asTable.As<Other>(), nullptr},
        {"a non-table up", ObjectHandle::Of(&circle).As<Shape>(), static_cast<Shape*>(&circle)},
        {"a non-table down: no", ObjectHandle::Of(static_cast<Shape*>(&circle)).As<Circle>(), nullptr},
        {"a plain class up", ObjectHandle::Of(&plain).As<Plain>(), static_cast<Plain*>(&plain)},
        {"an unrelated class", ObjectHandle::Of(&circle).As<Table>(), nullptr},
        {"empty", ObjectHandle::Of(static_cast<Table*>(nullptr)).As<Table>(), nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(ObjectHandle, EngineObjectsAreCastThroughTheirBase) {
    engine::Node* node = engine::Node::Create("holder");
    auto* component = node->AddComponent<SomeComponent>();
    const ObjectHandle asObject = ObjectHandle::Of(static_cast<engine::Object*>(component));
    EXPECT_EQ(asObject.As<SomeComponent>(), component);
    EXPECT_EQ(asObject.As<engine::Component>(), component);
    EXPECT_EQ(asObject.As<engine::Node>(), nullptr);
    engine::Object::DestroyImmediate(node);
}

TEST(ObjectHandle, ADeclaredOnlyClassMatchesItsExactType) {
    Circle storage;
    auto* declared = reinterpret_cast<Declared*>(&storage);
    const ObjectHandle handle = ObjectHandle::Of(declared);
    EXPECT_EQ(handle.As<Declared>(), declared);
    EXPECT_EQ(handle.As<Shape>(), nullptr);
    EXPECT_EQ(handle.type(), nullptr);
}

TEST(ObjectHandle, IdentityIsTheCompleteObject) {
    MarkedTable marked, other;
    const ObjectHandle viaTable = ObjectHandle::Of(static_cast<Table*>(&marked));
    const ObjectHandle viaMarker = ObjectHandle::Of(static_cast<Marker*>(&marked));
    EXPECT_NE(static_cast<const void*>(viaTable.As<Table>()),
              static_cast<const void*>(viaMarker.As<Marker>()));
    EXPECT_TRUE(viaTable == viaMarker);
    EXPECT_FALSE(viaTable == ObjectHandle::Of(&other));
    EXPECT_TRUE(ObjectHandle() == ObjectHandle::Of(static_cast<Table*>(nullptr)));
    EXPECT_EQ(viaTable.exporter(), static_cast<IVariableExporter*>(&marked));
    EXPECT_EQ(viaMarker.exporter(), nullptr);  // boxed as a class that is not a table
}

}  // namespace
