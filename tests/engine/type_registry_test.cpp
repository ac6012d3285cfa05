#include "engine/type_registry.h"

#include <gtest/gtest.h>

#include "engine/support/test_types.h"

namespace {

struct NeverRegistered : engine::Authored {};

TEST(TypeRegistryByType, FindsRegisteredClassesAndNothingForOthers) {
    const engine::TypeInfo* sum = engine::TypeRegistry::Find(typeid(enginetest::SumSource));
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->name, "Test.Sum");
    const enginetest::ConstSource object;
    const engine::Authored& asBase = object;
    ASSERT_NE(engine::TypeRegistry::Find(typeid(asBase)), nullptr);
    EXPECT_EQ(engine::TypeRegistry::Find(typeid(asBase))->name, "Test.Const");
    // A base class and a class of no registration are not registered.
    EXPECT_EQ(engine::TypeRegistry::Find(typeid(enginetest::Source)), nullptr);
    EXPECT_EQ(engine::TypeRegistry::Find(typeid(NeverRegistered)), nullptr);
    EXPECT_EQ(engine::TypeRegistry::NameOf(typeid(NeverRegistered)),
              "(anonymous namespace)::NeverRegistered");
}

struct RegisteredLate : engine::Authored {};
enum class SomeEnum { A };

TEST(TypeRegistryByType, AClassFoundUnregisteredIsFoundOnceRegistered) {
    // Misses are remembered until the registry grows: a registration after them must be seen.
    for (int ask = 0; ask < 2; ++ask) {
        EXPECT_EQ(engine::TypeRegistry::Find(typeid(RegisteredLate)), nullptr);
        EXPECT_EQ(engine::TypeRegistry::NameOf(typeid(RegisteredLate)),
                  "(anonymous namespace)::RegisteredLate");
    }
    engine::TypeRegistry::Register<RegisteredLate>("Test.RegisteredLate");
    const engine::TypeInfo* late = engine::TypeRegistry::Find(typeid(RegisteredLate));
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->name, "Test.RegisteredLate");
    EXPECT_EQ(engine::TypeRegistry::NameOf(typeid(RegisteredLate)), "Test.RegisteredLate");
    // A name made once is given again unchanged.
    for (int ask = 0; ask < 2; ++ask)
        EXPECT_EQ(engine::TypeRegistry::NameOf(typeid(SomeEnum)), "(anonymous namespace)::SomeEnum");
}

}  // namespace
