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

}  // namespace
