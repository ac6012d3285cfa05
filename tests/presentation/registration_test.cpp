// The presentation kinds in authored data: read from a template, validated, cloned.
#include "presentation/registration.h"

#include <gtest/gtest.h>

#include <fstream>

#include "actionplayer/state_data.h"
#include "actionplayer/state_machine_data.h"
#include "common/temp_dir.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/player_loop.h"
#include "engine/resources.h"
#include "presentation/animation_actions.h"
#include "presentation/effect_action.h"
#include "presentation/sound_event_action.h"
#include "variables/variable_catalog.h"

namespace {

using namespace ActionPlayer;

// The animation kinds and the effect sit on child nodes of the state, one action each, and the
// sound node carries its data together with its container. The order of these children is the
// index order the tests use, from swing at 0 to whoosh at 4. Spark stands outside the state
// machine and is reached through its id 20, so the effect's reference crosses the tree.
const char* const kTemplate = R"({
  "format": 1,
  "nodes": [{
    "name": "Hero",
    "children": [
      {"name": "Spark", "active": false, "components": [{"$type": "EffectPlayer", "id": 20, "duration": 0.5}]},
      {"name": "Hero_SM",
       "components": [{"$type": "ActionPlayer.StateMachineData", "id": 1}],
       "children": [{
         "name": "Skill",
         "components": [{"$type": "ActionPlayer.StateData", "id": 2, "frameCount": 32, "frameRate": 32}],
         "children": [
           {"name": "swing", "components": [{"$type": "ActionPlayer.AnimatorPlayActionData",
              "actionData": {"actionName": "swing", "start": 2, "end": 12},
              "animatorRuntime": {"identifier": "runtime", "variable": "ActionPlayer.IAnimatorRuntimeScriptVariable"},
              "animeState": "Attack", "animeStart": 0.1, "animeEnd": 0.8}]},
           {"name": "run", "components": [{"$type": "ActionPlayer.AnimatorLoopActionData", "endless": true,
              "animeState": "Run", "animeLoopSpeed": {"$type": "Float.Const", "value": 1.5}}]},
           {"name": "arm", "components": [{"$type": "ActionPlayer.SetLayerWeightActionData", "keep": true,
              "layer": 1, "weight": {"$type": "Float.Const", "value": 0.5}}]},
           {"name": "sparks", "components": [{"$type": "ActionPlayer.EffectActionData", "needEnd": true,
              "effectPrefab": {"$type": "EffectPlayer.Const", "value": {"$ref": 20}},
              "attachBone": "Hand_R", "exitAction": "Clear", "attachPosition": [0, 1, 0]}]},
           {"name": "whoosh", "components": [
              {"$type": "SoundEventActionData", "keep": true, "interruptFrame": 6,
               "parameters": [{"name": "Power", "value": {"$type": "Float.Const", "value": 0.3}}]},
              {"$type": "SoundEventContainer", "Event": "event:/Hero/Whoosh", "AllowFadeout": false}]}
         ]
       }]}
    ]
  }]
})";

// Writes the template into a temporary asset root for each test, so a test loads it by path as a
// game asset would be loaded.
class PresentationData : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PlayerLoop::Reset();
        // The type names in the template's "$type" entries need their registration before the
        // first load.
        RegisterPresentationTypes();
        // An output stream does not create missing folders, so Units has to exist before the file
        // is opened.
        std::filesystem::create_directories(dir.path() / "Units");
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // a test reads the file.
        std::ofstream(dir.path() / "Units" / "Hero.prefab.json") << kTemplate;
        engine::Resources::SetRoot(dir.path());
    }
    void TearDown() override {
        engine::PlayerLoop::Reset();
        // The root is cleared while the temporary folder still exists, because the member dir is
        // destroyed after TearDown.
        engine::Resources::SetRoot({});
    }
    // Gives the first state of the unit's machine, or null when the component is missing or holds
    // no state. The Hero_SM child itself must exist, since the result of Find is used unchecked.
    static StateData* Skill(engine::Node* hero) {
        auto* machine = hero->Find("Hero_SM")->GetComponent<StateMachineData>();
        return machine && !machine->stateDatas.empty() ? machine->stateDatas[0] : nullptr;
    }
    testsupport::TempDir dir;
};

TEST_F(PresentationData, EveryKindIsReadFromATemplateAndValidated) {
    engine::Node* hero = engine::Resources::Load<engine::Node>("Units/Hero");
    ASSERT_NE(hero, nullptr);
    StateData* skill = Skill(hero);
    ASSERT_NE(skill, nullptr);
    // An assertion rather than an expectation, because the indices 0 to 4 below are read without a
    // further check.
    ASSERT_EQ(skill->actionDatas.size(), 5u);

    auto* swing = dynamic_cast<AnimatorPlayActionData*>(skill->actionDatas[0]);
    ASSERT_NE(swing, nullptr);
    EXPECT_EQ(swing->animatorRuntime.identifier, "runtime");
    ASSERT_TRUE(swing->animatorRuntime.baseVariable());
    // The template names the accessor by its type, and the resolved variable reports its own short
    // name.
    EXPECT_EQ(swing->animatorRuntime.baseVariable()->variableName(), "animatorRuntime");
    EXPECT_FLOAT_EQ(swing->animeEnd, 0.8f);
    // The text joins the action name, the state, the layer and the normalized range. The template
    // gives no layer, so "@0" also checks the default.
    EXPECT_EQ(swing->displayName(), "[swing] Anime Play: Attack@0 [0.1: 0.8]");

    auto* run = dynamic_cast<AnimatorLoopActionData*>(skill->actionDatas[1]);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->isEndless());
    // The run node has no animatorRuntime entry in the template, so this reference comes from the
    // data's defaults.
    EXPECT_TRUE(run->animatorRuntime.baseVariable()) << "the default reference";

    auto* arm = dynamic_cast<SetLayerWeightActionData*>(skill->actionDatas[2]);
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->displayInfoType(), "Keep");

    auto* sparks = dynamic_cast<EffectActionData*>(skill->actionDatas[3]);
    ASSERT_NE(sparks, nullptr);
    EXPECT_EQ(sparks->exitAction, EffectActionData::ExitAction::Clear);
    EXPECT_EQ(sparks->attachPosition, engine::Vector3(0, 1, 0));
    // A constant needs no variable table, hence the null argument. Comparing pointers proves that
    // "$ref": 20 resolved to the very component on Spark and not to an equal one.
    EXPECT_EQ(sparks->effectPrefab->GetValue(nullptr), hero->Find("Spark")->GetComponent<EffectPlayer>());

    auto* whoosh = dynamic_cast<SoundEventActionData*>(skill->actionDatas[4]);
    ASSERT_NE(whoosh, nullptr);
    EXPECT_EQ(whoosh->Event(), "event:/Hero/Whoosh") << "validation found the container on the data's node";
    EXPECT_FALSE(whoosh->soundContainer->AllowFadeout);
    EXPECT_EQ(whoosh->displayInfo(), "Audio event:/Hero/Whoosh");
    // The template sets keep and lists one parameter, Power, the two conditions named in the
    // message.
    EXPECT_TRUE(whoosh->needUpdate()) << "kept with parameters";
}

// Runs the same template through Instantiate and checks that nested values, references and lists
// survive the copy.
TEST_F(PresentationData, AClonedTemplateCarriesEveryField) {
    engine::Node* hero = engine::Resources::Load<engine::Node>("Units/Hero");
    ASSERT_NE(hero, nullptr);
    engine::Node* clone = engine::Object::Instantiate(*hero);
    ASSERT_NE(clone, nullptr);
    auto* machine = clone->Find("Hero_SM")->GetComponent<StateMachineData>();
    // The copied machine is initialised by hand here, before its state list is read.
    machine->InitData();
    StateData* skill = machine->stateDatas.empty() ? nullptr : machine->stateDatas[0];
    ASSERT_NE(skill, nullptr);
    auto* swing = dynamic_cast<AnimatorPlayActionData*>(skill->actionDatas[0]);
    ASSERT_NE(swing, nullptr);
    EXPECT_TRUE(swing->animatorRuntime.baseVariable());
    auto* sparks = dynamic_cast<EffectActionData*>(skill->actionDatas[3]);
    // Spark exists in both trees with the same name. A reference copied as a plain pointer would
    // still lead to the original's component and fail this comparison.
    EXPECT_EQ(sparks->effectPrefab->GetValue(nullptr), clone->Find("Spark")->GetComponent<EffectPlayer>())
        << "the reference into the copied tree points into the copy";
    auto* whoosh = dynamic_cast<SoundEventActionData*>(skill->actionDatas[4]);
    EXPECT_EQ(whoosh->Event(), "event:/Hero/Whoosh");
    EXPECT_EQ(whoosh->parameters.size(), 1u);
}

// Looks the accessor up by the constant that the code uses, so a mismatch between constant and
// registration shows here.
TEST_F(PresentationData, TheAnimatorRuntimeAccessorIsInTheCatalog) {
    const VariableDescriptor* d = VariableCatalog::Instance().Find(kAnimatorRuntimeVariable);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->info.variableName, "animatorRuntime");
    EXPECT_EQ(d->info.accessType, VariableAccessType::Normal);
}

// Each id must lead to a static string variable whose value is the parameter name beside it. The
// ids are the keys of the lookup, so they have to match the registered ones exactly.
TEST_F(PresentationData, TheMovementParameterNamesAreStaticVariables) {
    const std::pair<const char*, const char*> names[] = {{"__ExportVarxjRLt9l0ZTa", "MovingSpeed"},
                                                         {"__ExportVarjSAobtepK79", "Normal"},
                                                         {"__ExportVarPaWMkk3ZE47", "Move.X"},
                                                         {"__ExportVar5P6uUKXg736", "Move.Y"}};
    for (const auto& [id, text] : names) {
        // Adds the id to a failure message, which would otherwise not tell which pair of the loop
        // failed.
        SCOPED_TRACE(id);
        const VariableDescriptor* d = VariableCatalog::Instance().Find(id);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->info.accessType, VariableAccessType::Static);
        // The cast gives null both when nothing was created and when the variable holds another
        // type than a string, so the assertion below covers both cases.
        auto variable =
            std::dynamic_pointer_cast<Variable<std::string>>(VariableCatalog::Instance().Create(id));
        ASSERT_NE(variable, nullptr);
        // A null table is enough, as the value does not depend on a unit.
        EXPECT_EQ(variable->GetValue(nullptr), text);
    }
}

}  // namespace
