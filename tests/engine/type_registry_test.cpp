/*
 * Looks classes up in the type registry by their C++ type and by their registered name, with hits
 * and misses for both. The registry is shared by the whole process, so the tests see the entries
 * of the support classes as well as the twins registered here. One test registers a class while it
 * runs, to show that an earlier miss does not hide it.
 */
#include "engine/type_registry.h"

#include <gtest/gtest.h>

#include "engine/support/test_types.h"

namespace {

struct NeverRegistered : engine::Authored {};
// Two names of one length that differ in one byte only (the second): looked up apart.
struct TwinOne : engine::Authored {};
struct TwinTwo : engine::Authored {};
// Must stay without a static registration, since a test expects to miss it first and then
// registers it itself.
struct RegisteredLate : engine::Authored {};

}  // namespace

FRAY_REGISTER_TYPE(TwinOne, "Test.Twin.AAAAAAAAAA", "Test/TwinOne");
FRAY_REGISTER_TYPE(TwinTwo, "Tast.Twin.AAAAAAAAAA", "Test/TwinTwo");

namespace {

TEST(TypeRegistryByType, FindsRegisteredClassesAndNothingForOthers) {
    const engine::TypeInfo* sum = engine::TypeRegistry::Find(typeid(enginetest::SumSource));
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->name, "Test.Sum");
    const enginetest::ConstSource object;
    const engine::Authored& asBase = object;
    // typeid on a reference to a polymorphic class yields the dynamic type, so this finds
    // ConstSource although the reference is to Authored.
    ASSERT_NE(engine::TypeRegistry::Find(typeid(asBase)), nullptr);
    EXPECT_EQ(engine::TypeRegistry::Find(typeid(asBase))->name, "Test.Const");
    // A base class and a class of no registration are not registered.
    EXPECT_EQ(engine::TypeRegistry::Find(typeid(enginetest::Source)), nullptr);
    EXPECT_EQ(engine::TypeRegistry::Find(typeid(NeverRegistered)), nullptr);
    // Without a registration the name falls back to the readable C++ name, namespace included.
    EXPECT_EQ(engine::TypeRegistry::NameOf(typeid(NeverRegistered)),
              "(anonymous namespace)::NeverRegistered");
}

// Not an Authored class, so it shows that NameOf also names types that could not be registered as
// such.
enum class SomeEnum { A };

TEST(TypeRegistryByType, AClassFoundUnregisteredIsFoundOnceRegistered) {
    // Misses are remembered until the registry grows: a registration after them must be seen.
    for (int ask = 0; ask < 2; ++ask) {
        // The second pass asks again after the first miss, so a remembered miss must give the same
        // answers as a fresh one.
        EXPECT_EQ(engine::TypeRegistry::Find(typeid(RegisteredLate)), nullptr);
        EXPECT_EQ(engine::TypeRegistry::NameOf(typeid(RegisteredLate)),
                  "(anonymous namespace)::RegisteredLate");
    }
    // From here on NameOf must switch from the C++ name to the registered one.
    engine::TypeRegistry::Register<RegisteredLate>("Test.RegisteredLate");
    const engine::TypeInfo* late = engine::TypeRegistry::Find(typeid(RegisteredLate));
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->name, "Test.RegisteredLate");
    EXPECT_EQ(engine::TypeRegistry::NameOf(typeid(RegisteredLate)), "Test.RegisteredLate");
    // A name made once is given again unchanged.
    for (int ask = 0; ask < 2; ++ask)
        EXPECT_EQ(engine::TypeRegistry::NameOf(typeid(SomeEnum)), "(anonymous namespace)::SomeEnum");
}

TEST(TypeRegistryByName, FindsEachRegisteredNameAndNothingElse) {
    const auto all = engine::TypeRegistry::All();
    ASSERT_FALSE(all.empty());
    for (const engine::TypeInfo* info : all)
        EXPECT_EQ(engine::TypeRegistry::Find(info->name), info) << info->name;
    const engine::TypeInfo* one = engine::TypeRegistry::Find("Test.Twin.AAAAAAAAAA");
    const engine::TypeInfo* two = engine::TypeRegistry::Find("Tast.Twin.AAAAAAAAAA");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    // `type` is a pointer to a type_info; comparing the objects rather than the addresses tests
    // type identity.
    EXPECT_EQ(*one->type, typeid(TwinOne));
    EXPECT_EQ(*two->type, typeid(TwinTwo));
    // Near misses of the registered names: one letter short, one too long, a different second
    // byte, and a trailing space.
    for (const char* absent :
         {"", "Test.Twin.AAAAAAAAA", "Test.Twin.AAAAAAAAAAA", "Tbst.Twin.AAAAAAAAAA", "Test.Sum "})
        EXPECT_EQ(engine::TypeRegistry::Find(absent), nullptr) << absent;
}

}  // namespace
