/*
 * Checks the lookup from a "Table.member" path to an accessor class name, and the filtered lists
 * that a picker offers for a value type. Path lookups cover inherited, unrelated and unknown
 * variables. The picker lists pair a display text with a class name at the same index, with the
 * null choice first.
 */
#include "variables/variable_index.h"

#include <gtest/gtest.h>

namespace {

TEST(VariableIndex, DerivedTypesListInheritedVariables) {
    // An inherited variable has no accessor class of its own: the path through a derived type
    // gives the class name found on LogicUnit, so equal strings mean a shared accessor.
    const std::string hp = VariableTypeInfo::GetVariableType("LogicUnit.hp");
    ASSERT_FALSE(hp.empty());
    for (const char* path :
         {"Actor.hp", "Bullet.hp", "Building.hp", "Avril_Actor.hp", "LilithPuppet_Actor.hp"})
        EXPECT_EQ(VariableTypeInfo::GetVariableType(path), hp) << path;
    // A table without the variable gives an empty string, as does a path that names nothing.
    EXPECT_EQ(VariableTypeInfo::GetVariableType("ControlPoint.hp"), "");
    EXPECT_EQ(VariableTypeInfo::GetVariableType("Avril_Actor.Skill0_CDOK"),
              VariableTypeInfo::GetVariableType("BasePlayerActor.Skill0_CDOK"));
    EXPECT_EQ(VariableTypeInfo::GetVariableType("nothing"), "");
    // The same name on unrelated types is two variables.
    EXPECT_NE(VariableTypeInfo::GetVariableType("Bullet.targetPosition"),
              VariableTypeInfo::GetVariableType("Building.targetPosition"));
    EXPECT_NE(VariableTypeInfo::GetVariableType("HitTestAction.hitResult"),
              VariableTypeInfo::GetVariableType("ColliderListener.hitResult"));
    // An interface table type lists only itself.
    EXPECT_EQ(VariableTypeInfo::GetVariableType("IVariableTable.this"), "GetSelfScriptVariable");
    // Asking for "this" through a concrete table finds nothing; the path has to name the
    // interface.
    EXPECT_EQ(VariableTypeInfo::GetVariableType("TestVTA.this"), "");
}

TEST(VariableIndex, FloatPickerHoldsOnlyFloats) {
    const CachedSVTCandidate& c = VariableTypeInfo::GetFilteredSVTCandidate("float");
    ASSERT_FALSE(c.displayItems.empty());
    EXPECT_EQ(c.displayItems[0], "null (Single)");
    EXPECT_EQ(c.types[0], "");
    const auto& rows = variables::ExportedVariables();
    // Starts at 1 because entry 0 is the null choice, whose class name is empty and has no row to
    // find.
    for (std::size_t i = 1; i < c.types.size(); ++i) {
        // Traces a class name back to its exported row to check the declared value type, not the
        // display text.
        auto row =
            std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return c.types[i] == r.className; });
        ASSERT_NE(row, rows.end());
        EXPECT_STREQ(row->valueType, "float") << c.displayItems[i];
    }
    // Items are compared whole, so a trailing space, as in the instance entries below, is part of
    // the expected text.
    auto has = [&](const std::string& item) {
        return std::find(c.displayItems.begin(), c.displayItems.end(), item) != c.displayItems.end();
    };
    EXPECT_TRUE(has("Actor/MoveSpeed"));
    // The inherited MoveSpeed is listed again under the derived type's own menu path.
    EXPECT_TRUE(has("Custom/Avril/Actor/MoveSpeed"));
    EXPECT_TRUE(has("GameVT/Time/LogicTime [Static]"));
    EXPECT_TRUE(has("[Instance] GameVT/team1Score "));
    EXPECT_TRUE(has("GameEvent/[Instance] Actor/ApplyDamage/damageScale "));
}

TEST(VariableIndex, ReferencePickerAcceptsRelatedClasses) {
    // For a class type, the picker also offers variables whose declared type is more general or
    // more derived than the one asked for. Object may turn out to hold a LogicUnit at run time,
    // and an Actor or a Bullet is one. The type in brackets is the declared one. A float is
    // unrelated and left out.
    const CachedSVTCandidate& c = VariableTypeInfo::GetFilteredSVTCandidate("LogicUnit");
    EXPECT_EQ(c.displayItems[0], "null (LogicUnit)");
    auto has = [&](const std::string& item) {
        return std::find(c.displayItems.begin(), c.displayItems.end(), item) != c.displayItems.end();
    };
    EXPECT_TRUE(has("IVariableTable/this (Object)"));
    EXPECT_TRUE(has("LogicUnit/Creator (LogicUnit)"));
    EXPECT_TRUE(has("Actor/LastJuggleAwaySender (Actor)"));
    EXPECT_TRUE(has("Custom/Shooter/Actor/BulletPrefab (Bullet)"));
    EXPECT_FALSE(has("Actor/MoveSpeed"));
    std::vector<std::string> items, types;
    const std::string creator = VariableTypeInfo::GetVariableType("LogicUnit.Creator");
    // Fills items and types and returns the position of the given class in them.
    const int at = VariableTypeInfo::GetFilteredSVT("LogicUnit", creator, items, types);
    // Position 0 is the null choice, so a real match has to lie above it. Stopping here also keeps
    // the cast below from seeing a negative index.
    ASSERT_GT(at, 0);
    EXPECT_EQ(types[static_cast<std::size_t>(at)], creator);
    // An empty class name selects the null choice.
    EXPECT_EQ(VariableTypeInfo::GetFilteredSVT("LogicUnit", "", items, types), 0);
}

}  // namespace
