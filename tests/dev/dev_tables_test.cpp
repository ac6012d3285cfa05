// Generated accessors on the development tables.
#include "dev/dev_tables.h"

#include "core/game_event_dispatcher.h"
#include "core/hash_id.h"
#include "dev/dev_registration.h"
#include "engine/exception.h"
#include "engine/node.h"

#include <gtest/gtest.h>

#include "variables/builtin_variables.h"
#include "variables/value_sources.h"
#include "variables/variable_catalog.h"
#include "variables/variable_index.h"

namespace {

// Turns a "Type.member" path into the accessor's class name and has the catalog create that
// accessor. The types are registered on each call, so no test depends on another having run first.
// The checks are non-fatal because the function must return a value; after a failure the caller
// may receive an empty pointer.
std::shared_ptr<Variable<>> Accessor(const std::string& path) {
    RegisterDevTypes();
    const std::string cls = VariableTypeInfo::GetVariableType(path);
    EXPECT_FALSE(cls.empty()) << path;
    auto v = VariableCatalog::Instance().Create(cls);
    EXPECT_TRUE(v) << cls;
    return v;
}

TEST(DevTables, OnePropertyAccessorDispatchesToTheOverride) {
    Struct<std::int32_t>::Ref prop(Accessor("TestVTA.testProperty"));
    Struct<std::int32_t>::Ref field(Accessor("TestVTA.testField0"));
    TestVTA a;
    TestVTB b;
    // The property reads one above the field on TestVTA and one below it on TestVTB. In the last
    // case the field is -2147483647, so the override's result lands exactly on the smallest 32-bit
    // integer without overflowing. That value is spelled as a subtraction because 2147483648 does
    // not fit an int literal.
    struct Case {
        IVariableTable* table;
        std::int32_t field, want;
    } cases[] = {{&a, 10, 11}, {&b, 10, 9}, {&b, -2147483647 - 1 + 1, -2147483647 - 1}};
    for (const auto& c : cases) {
        field.SetValue(c.table, c.field);
        EXPECT_EQ(prop.GetValue(c.table), c.want) << c.table->name();
    }
    prop.SetValue(&a, 99);  // read-only: the write is ignored
    // The loop's first case left 10 in the field, so an unchanged 10 shows that the write had no
    // effect.
    EXPECT_EQ(a.testField0, 10);
    // The same field accessor serves the derived table; the derived member is not on the base.
    Struct<std::int32_t>::Ref field2(Accessor("TestVTB.testField2"));
    EXPECT_EQ(field2.GetValue(&b), 3);
    EXPECT_THROW(field2.GetValue(&a), engine::NullReferenceException);
    // This compares the pointers: naming the inherited field through the derived class must give
    // the very same accessor object, not an equal copy.
    EXPECT_EQ(Accessor("TestVTB.testField0"), Accessor("TestVTA.testField0"));
}

TEST(DevTables, StaticAndSingletonReadsNeedNoTable) {
    { TestVTB created; }
    // The static member gets its 125 when a TestVTB is constructed, which is why one is created
    // and dropped first. The value outlives that object.
    Struct<std::int32_t>::Ref staticField(Accessor("TestVTA.testStaticField"));
    EXPECT_EQ(staticField.GetValue(nullptr), 125);

    Struct<std::int32_t>::Ref singleton(Accessor("TestSingletonVT.testValue"));
    // The accessor can be created before any singleton exists; only reading it needs a live
    // instance.
    EXPECT_THROW(singleton.GetValue(nullptr), engine::NullReferenceException);
    {
        TestSingletonVT instance;
        instance.testValue = 7;
        TestVTA unrelated;
        EXPECT_EQ(singleton.GetValue(nullptr), 7);
        EXPECT_EQ(singleton.GetValue(&unrelated), 7);  // the handed table is ignored
        singleton.SetValue(nullptr, 8);
        EXPECT_EQ(instance.testValue, 8);
    }
    // The instance went out of scope above, so the accessor must find none again rather than keep
    // using the old address.
    EXPECT_THROW(singleton.GetValue(nullptr), engine::NullReferenceException);
}

TEST(DevTables, ReferenceOfAnotherClassReadsNull) {
    TestVTA a;
    TestVTB b;
    // The self accessor yields whichever table it is handed, and the reference then narrows it to
    // TestVTB. A table of the wrong class gives null here, whereas reading a member the table does
    // not have throws, as field2 shows in the first test.
    Class<TestVTB*>::Ref self(std::make_shared<GetSelfScriptVariable>());
    EXPECT_EQ(self.GetValue(&a), nullptr);
    EXPECT_EQ(self.GetValue(&b), &b);
    Class<TestVTB*>::Ref testSelf(Accessor("TestVTA.testSelf"));
    EXPECT_EQ(testSelf.GetValue(&a), nullptr);
    EXPECT_EQ(testSelf.GetValue(&b), &b);
    // The same member read as the base type accepts a TestVTB too, since the conversion goes up
    // the hierarchy.
    Class<TestVTA*>::Ref asBase(Accessor("TestVTA.testSelf"));
    EXPECT_EQ(asBase.GetValue(&b), &b);
    Class<IVariableTable*>::Ref component(Accessor("TestVTA.testScriptComponent"));
    EXPECT_EQ(component.GetValue(&a), nullptr);
}

class PlainComponent : public engine::Component {};
// Unrelated to PlainComponent apart from the shared base, so that a cast between the two has to
// fail.
class OtherComponent : public engine::Component {};

TEST(DevTables, ObjectMembersReadThroughLiveness) {
    TestVTA a;
    engine::Node* node = engine::Node::Create("holder");
    auto* plain = node->AddComponent<PlainComponent>();
    // Four references view one member through different pointer types: the declared type, the
    // right derived class, a wrong derived class and a more basic one. A value written through the
    // first must show in the others as their type allows.
    Class<engine::Component*>::Ref asComponent(Accessor("TestVTA.testScriptComponent"));
    Class<PlainComponent*>::Ref asPlain(Accessor("TestVTA.testScriptComponent"));
    Class<OtherComponent*>::Ref asOther(Accessor("TestVTA.testScriptComponent"));
    Class<engine::Object*>::Ref asObject(Accessor("TestVTA.testScriptComponent"));
    asComponent.SetValue(&a, plain);
    EXPECT_EQ(asComponent.GetValue(&a), plain);
    EXPECT_EQ(asPlain.GetValue(&a), plain);  // down from the declared component type
    EXPECT_EQ(asOther.GetValue(&a), nullptr);
    EXPECT_EQ(asObject.GetValue(&a), plain);
    // Destroying the node takes its component along, while the member of the table is never reset.
    // The null reads below therefore come from the liveness check and not from a cleared field.
    engine::Object::DestroyImmediate(node);
    EXPECT_EQ(asComponent.GetValue(&a), nullptr);  // a destroyed object reads as none
    EXPECT_EQ(asPlain.GetValue(&a), nullptr);
}

// The two references name one variable through the base and the derived class. The field goes from
// 10 to 10 + 2 + 3 = 15, and removing the 2 through the second reference leaves 13, although that
// 2 was added through the first. This works only if both references lead to the same record.
TEST(DevTables, ModificationsFindOneRecordPerVariable) {
    TestVTA a;
    a.testField0 = 10;
    Struct<std::int32_t>::Ref first(Accessor("TestVTA.testField0"));
    Struct<std::int32_t>::Ref second(
        VariableCatalog::Instance().Create(VariableTypeInfo::GetVariableType("TestVTB.testField0")));
    a.modTable()->RegisterModAdd(first, 2.0f);
    a.modTable()->RegisterModAdd(second, 3.0f);
    EXPECT_EQ(a.testField0, 15);
    a.modTable()->UnregisterModAdd(second, 2.0f);
    EXPECT_EQ(a.testField0, 13);
}

TEST(DevTables, AccessorTexts) {
    auto v = Accessor("TestVTB.testField2");
    EXPECT_EQ(v->ToString(), "TestVTB.testField2");
    EXPECT_EQ(v->variableType(), std::type_index(typeid(std::int32_t)));
    const VariableDescriptor* d = VariableCatalog::Instance().FindByAccessor(*v);
    ASSERT_NE(d, nullptr);
    // The class name is a fixed prefix followed by the id, so the two cannot change independently.
    // The built-in self accessor below has an empty id and is found by its plain class name.
    EXPECT_EQ(d->className, "__ExportVar" + d->id);
    EXPECT_TRUE(HashID::Known(d->id));
    EXPECT_TRUE(VariableCatalog::Instance().Find("GetSelfScriptVariable")->id.empty());
    EXPECT_EQ(d->info.accessType, VariableAccessType::Normal);
    EXPECT_EQ(VariableCatalog::Instance()
                  .Find(VariableTypeInfo::GetVariableType("TestVTA.testStaticField"))
                  ->info.accessType,
              VariableAccessType::Static);
    EXPECT_EQ(VariableCatalog::Instance().Find("GetSelfScriptVariable")->displayName, "@this");
}

}  // namespace

namespace {

// An event without the testGameEvent field, used to show that having some event in progress is not
// enough to read that field.
class OtherTestEvent : public GameEventOf<OtherTestEvent> {};

TEST(DevTables, EventVariablesAreReadableOnlyInsideTheirHandlers) {
    Struct<std::int32_t>::Ref value(Accessor("TestGameEvent.testGameEvent"));
    GameEventDispatcher dispatcher;
    std::vector<std::string> seen;
    // The handler reads the field with a null table, because the value comes from the event being
    // dispatched and not from a table.
    auto onTest =
        GameEventHandler::From(&seen, [&] { seen.push_back(std::to_string(value.GetValue(nullptr))); });
    // Catches the exception itself, so a failed read becomes an entry in the list and the dispatch
    // carries on normally.
    auto onOther = GameEventHandler::From(&dispatcher, [&] {
        try {
            value.GetValue(nullptr);
            seen.push_back("read");
        } catch (const engine::NullReferenceException&) {
            seen.push_back("null");
        }
    });
    dispatcher.AddEventHandler<TestGameEvent>(onTest);
    dispatcher.AddEventHandler<OtherTestEvent>(onOther);
    auto* message = GameEvent::Create<TestGameEvent>();
    message->testGameEvent = 125;
    dispatcher.SendMessage(message);
    dispatcher.SendMessage<OtherTestEvent>();
    EXPECT_EQ(seen, (std::vector<std::string>{"125", "null"}));
    // With the dispatch finished, no event is current, even though the first message had been read
    // successfully before.
    EXPECT_THROW(value.GetValue(nullptr), engine::NullReferenceException);
    dispatcher.RemoveEventHandler<TestGameEvent>(onTest);
    dispatcher.RemoveEventHandler<OtherTestEvent>(onOther);
}

}  // namespace

namespace {

TEST(BuiltinAccessors, BodyAccessorIsRegisteredUnderItsClassName) {
    const VariableDescriptor* d = VariableCatalog::Instance().Find("ActionPlayer.IGPBodyScriptVariable");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->info.variableName, "gpbody");
    EXPECT_EQ(VariableTypeInfo::GetVariableType("IGPBodyHolder.gpbody"),
              "ActionPlayer.IGPBodyScriptVariable");
    TestVTA notAHolder;
    // The accessor needs a table that holds a body. For any other table it throws instead of
    // returning null.
    EXPECT_THROW(d->accessor->GetObject(&notAHolder), engine::NullReferenceException);
}

}  // namespace
