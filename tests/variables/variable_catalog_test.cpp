/*
 * Checks which accessor classes the catalog of this program can supply, as opposed to those the
 * variable index merely lists. Variable paths are turned into class names by the index, and the
 * catalog is then asked for those names. The tests also cover development components missing from
 * the type registry and the refusal of a duplicate class name.
 */
#include "variables/variable_catalog.h"
#include "engine/exception.h"

#include <gtest/gtest.h>

#include "engine/type_registry.h"
#include "variables/builtin_variables.h"
#include "variables/value_source_types.h"
#include "variables/variable_index.h"

namespace {

TEST(VariableCatalog, HoldsThisLibrarysAccessorsOnly) {
    const VariableCatalog& catalog = VariableCatalog::Instance();
    for (const char* builtin : {"GetSelfScriptVariable", "ActionPlayer.IGPBodyScriptVariable"})
        EXPECT_NE(catalog.Find(builtin), nullptr) << builtin;
    const std::string score = VariableTypeInfo::GetVariableType("GameVT.team1Score");
    ASSERT_FALSE(score.empty());
    EXPECT_NE(catalog.Find(score), nullptr);
    // The development tables are listed by the index but built by the development library, which
    // this program does not link; units are built by their own library later.
    for (const char* path :
         {"TestVTA.testField0", "TestSingletonVT.testValue", "TestGameEvent.testGameEvent", "LogicUnit.hp"}) {
        const std::string cls = VariableTypeInfo::GetVariableType(path);
        // The name has to be known to the index first; otherwise a null from the catalog could
        // just mean a mistyped path.
        ASSERT_FALSE(cls.empty()) << path;
        EXPECT_EQ(catalog.Find(cls), nullptr) << path;
    }
}

TEST(VariableCatalog, DevelopmentComponentsAreNotRegisteredHere) {
    RegisterVariableTypes();
    // A class that is registered shows that registration ran, which gives the null results below
    // their meaning.
    EXPECT_NE(engine::TypeRegistry::Find("EngineObjectSetter"), nullptr);
    EXPECT_EQ(engine::TypeRegistry::Find("NewVarTableTest"), nullptr);
    EXPECT_EQ(engine::TypeRegistry::Find("VarTableBenchmark"), nullptr);
}

TEST(VariableCatalog, AClassNameIsRegisteredOnce) {
    // The instance is shared and already holds this name, so adding it again has to throw.
    VariableCatalog& catalog = VariableCatalog::Instance();
    EXPECT_THROW(
        catalog.Add<GetSelfScriptVariable>("GetSelfScriptVariable", "this", VariableAccessType::Normal),
        engine::InvalidOperationException);
}

}  // namespace
