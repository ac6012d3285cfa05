/*
 * Checks the tasks that write enum values into variables: first that each is registered with its
 * menu path, then that tasks read from JSON change a field of a live hero. The set task writes
 * once in Do, while the keep task writes in Enter and again in Exit.
 */
#include "units/enum_variable_tasks.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/node.h"
#include "engine/serializer.h"
#include "engine/type_registry.h"
#include "units/logan_actor.h"

namespace {

TEST(EnumVariableTasks, AreRegisteredUnderTheirEnumMenus) {
    const std::pair<const char*, const char*> names[] = {
        {"SetInjuryPushType", "Variable/Set/Enum/InjuryPushType"},
        {"KeepInjuryPushType", "Variable/Keep/Enum/InjuryPushType"},
        {"SetInjuryType", "Variable/Set/Enum/InjuryType"},
        {"KeepInjuryType", "Variable/Keep/Enum/InjuryType"},
        {"SetKeyTriggerType", "Variable/Set/Enum/KeyTriggerType"},
        {"KeepKeyTriggerType", "Variable/Keep/Enum/KeyTriggerType"},
    };
    for (const auto& [name, menu] : names) {
        SCOPED_TRACE(name);
        const engine::TypeInfo* info = engine::TypeRegistry::Find(name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->menuPath, menu);
    }
}

// The heavy punch picks its reaction by writing the loop's injury type into a hero variable.
TEST(EnumVariableTasks, WriteAnInjuryTypeIntoAHeroVariableAndResetIt) {
    engine::Node* node = engine::Node::Create("Logan");
    auto* logan = node->AddComponent<Logan_Actor>();
    // Both tasks share this target. The assertions on Skill2_Var_InjuryType show which field the
    // exported name resolves to.
    const nlohmann::json target = {{"identifier", "punch"}, {"variable", "__ExportVar7496019"}};
    // The "$type" entry selects the concrete task class, and the nested one makes the value a
    // constant given by its enumerator's name.
    auto set = engine::ReadPolymorphic<ActionPlayer::IInstantTask>(
        {{"$type", "SetInjuryType"},
         {"target", target},
         {"value", {{"$type", "InjuryType.Const"}, {"value", "Juggle"}}}},
        "t.json");
    ASSERT_NE(set, nullptr);
    set->Do(logan);
    EXPECT_EQ(logan->Skill2_Var_InjuryType, InjuryType::Juggle);

    auto keep = engine::ReadPolymorphic<ActionPlayer::IDurationalTask>(
        {{"$type", "KeepInjuryType"},
         {"target", target},
         {"value", {{"$type", "InjuryType.Const"}, {"value", "StandBack"}}},
         {"resetValue", {{"$type", "InjuryType.Const"}, {"value", "Stand"}}}},
        "t.json");
    ASSERT_NE(keep, nullptr);
    keep->Enter(logan);
    EXPECT_EQ(logan->Skill2_Var_InjuryType, InjuryType::StandBack);
    // Exit writes resetValue and does not restore what was there before: the field held Juggle
    // before Enter, yet ends as Stand.
    keep->Exit(logan);
    EXPECT_EQ(logan->Skill2_Var_InjuryType, InjuryType::Stand);
    engine::Object::DestroyImmediate(node);
}

}  // namespace
