/*
 * Checks which classes an object can be read as once it has been boxed in a handle. Of boxes a
 * pointer under its static type, and As gives back a pointer to the requested class or null.
 * Tables can be read up, down and across their hierarchy and engine objects through
 * engine::Object, while other classes reach only their bases and an opaque class only itself.
 * Handles compare by the complete object, whatever class they were boxed as. The last test repeats
 * the reads with helpers compiled in a second translation unit.
 */
#include "variables/object_handle.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/component.h"
#include "engine/node.h"
#include "variables/support/other_unit.h"

// A presentation class the simulation passes along without its definition.
class Opaque;
// Opaque stays incomplete in this unit, so the compiler knows none of its bases and can convert it
// to no other class.
FRAY_OPAQUE_HANDLE_CLASS(Opaque);

namespace {

using variables::ObjectHandle;

class Table : public IVariableTable {
public:
    std::string name() const override { return "table"; }
    NumericModTable* modTable() override { return nullptr; }
};
// Polymorphic but not a table. As the first base of MarkedTable it sits at a different address
// from the Table part, so a cast across has to adjust the pointer.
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
// Without a virtual function dynamic_cast cannot go down from Plain, so only the conversion up is
// tested.
struct PlainDerived : Plain {};

class SomeComponent : public engine::Component {};

TEST(ObjectHandle, ReachesTheClassesOfTheObject) {
    MarkedTable marked;
    Circle circle;
    PlainDerived plain;
    // The static type boxed here is Table, though the object is a MarkedTable; reading down and
    // across has to find the real class at run time.
    const ObjectHandle asTable = ObjectHandle::Of(static_cast<Table*>(&marked));
    struct Case {
        const char* what;
        // Untyped pointers compare the bare addresses, so a cast that forgot to adjust for a base
        // would fail the case.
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
    // Boxed as the root class only, so reading it as SomeComponent needs a cast down, and reading
    // it as a Node must fail.
    const ObjectHandle asObject = ObjectHandle::Of(static_cast<engine::Object*>(component));
    EXPECT_EQ(asObject.As<SomeComponent>(), component);
    EXPECT_EQ(asObject.As<engine::Component>(), component);
    EXPECT_EQ(asObject.As<engine::Node>(), nullptr);
    engine::Object::DestroyImmediate(node);
}

TEST(ObjectHandle, AnOpaqueClassIsOnlyItself) {
    Circle storage;
    // Only lends a non-null address; the test never looks through the pointer.
    auto* opaque = reinterpret_cast<Opaque*>(&storage);
    const ObjectHandle handle = ObjectHandle::Of(opaque);
    EXPECT_EQ(handle.As<Opaque>(), opaque);
    // The storage really is a Circle, yet a handle boxed as Opaque does not reveal that.
    EXPECT_EQ(handle.As<Shape>(), nullptr);
    EXPECT_EQ(handle.exporter(), nullptr);
    EXPECT_EQ(handle.type(), nullptr);
    EXPECT_EQ(ObjectHandle::Of(&storage).As<Opaque>(), nullptr) << "nothing else reads as it";
}

TEST(ObjectHandle, IdentityIsTheCompleteObject) {
    MarkedTable marked, other;
    const ObjectHandle viaTable = ObjectHandle::Of(static_cast<Table*>(&marked));
    const ObjectHandle viaMarker = ObjectHandle::Of(static_cast<Marker*>(&marked));
    // The two parts have different addresses, so the equality below cannot come from comparing the
    // stored pointers as they are.
    EXPECT_NE(static_cast<const void*>(viaTable.As<Table>()),
              static_cast<const void*>(viaMarker.As<Marker>()));
    EXPECT_TRUE(viaTable == viaMarker);
    EXPECT_FALSE(viaTable == ObjectHandle::Of(&other));
    EXPECT_TRUE(ObjectHandle() == ObjectHandle::Of(static_cast<Table*>(nullptr)));
    EXPECT_EQ(viaTable.exporter(), static_cast<IVariableExporter*>(&marked));
    EXPECT_EQ(viaMarker.exporter(), nullptr);  // boxed as a class that is not a table
}

}  // namespace

namespace handletest {
namespace {

// Each unit that boxes or reads a class builds the same operations and the same reads (the linker
// keeps one copy of each for the whole program): a handle boxed in one unit reads the same in the
// other, up and down.
TEST(ObjectHandleAcrossUnits, AHandleReadsTheSameInEveryUnit) {
    OtherUnitDerived table;
    auto* base = static_cast<OtherUnitTable*>(&table);
    const variables::ObjectHandle here = variables::ObjectHandle::Of(&table);
    const variables::ObjectHandle there = BoxInOtherUnit(base);
    EXPECT_EQ(ReadInOtherUnit(here), base) << "boxed here as the derived class, read there as its base";
    EXPECT_EQ(here.As<OtherUnitTable>(), base);
    EXPECT_EQ(there.As<OtherUnitDerived>(), &table) << "boxed there as the base, read here as derived";
    EXPECT_EQ(there.As<IVariableTable>(), static_cast<IVariableTable*>(&table));
    EXPECT_EQ(there.As<engine::Object>(), nullptr) << "not an engine object";
    // The handles were boxed as different classes in different units and still name one object.
    EXPECT_TRUE(here == there);
}

}  // namespace
}  // namespace handletest
