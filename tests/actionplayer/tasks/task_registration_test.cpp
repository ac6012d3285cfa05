// Tasks are authored data: every class is registered with its menu path and loads by "$type"; a
// task whose references do not resolve is reported with the JSON path when its file is validated.
#include "actionplayer/tasks/task_registration.h"

#include <gtest/gtest.h>

#include "actionplayer/player.h"
#include "actionplayer/registration.h"
#include "actionplayer/state_machine.h"
#include "actionplayer/tasks/composite_tasks.h"
#include "actionplayer/tasks/task_actions.h"
#include "actionplayer/tasks/variable_tasks.h"
#include "common/log_capture.h"
#include "engine/data_error.h"
#include "engine/detail/scene_builder.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/serializer.h"
#include "engine/type_registry.h"
#include "engine/validate.h"

namespace {

using namespace ActionPlayer;

// Checks the path of a task from authored JSON to execution. Registration makes the class names
// known, the reader and the validator look up "$type" among them, and a built tree finally runs a
// task through its state machine. The type registry is shared by the whole process and each test
// registers again, so registering the same types repeatedly has to be harmless. Here the names are
// looked up one by one and their menu paths compared; two classes may share a menu path, as the
// instant and durational Sequence do.
TEST(TaskRegistration, EveryClassIsRegisteredWithItsMenuPath) {
    RegisterTaskTypes();
    struct Case {
        const char* name;
        const char* menu;
    };
    const Case cases[] = {
        {"ActionPlayer.SequenceInstantTask", "Composite/Sequence"},
        {"ActionPlayer.SequenceDurationalTask", "Composite/Sequence"},
        {"ActionPlayer.BranchInstantTask", "Composite/Branch"},
        {"ActionPlayer.RepeatInstantTask", "Composite/Repeat"},
        {"ActionPlayer.ForeachInstantTask", "Composite/Foreach"},
        {"ActionPlayer.ForeachDurationalTask", "Composite/Foreach"},
        {"ActionPlayer.EnterInstantTask", "Composite/Enter Instant"},
        {"ActionPlayer.UpdateInstantTask", "Composite/Update Instant"},
        {"ActionPlayer.ExitInstantTask", "Composite/Exit Instant"},
        {"ActionPlayer.EventTask", "Event/Instant"},
        {"ActionPlayer.AssetInstantTask", "Reference/Asset"},
        {"ActionPlayer.AssetDurationalTask", "Reference/Asset"},
        {"ActionPlayer.BehaviourInstantTask", "Reference/Behaviour"},
        {"ActionPlayer.BehaviourDurationalTask", "Reference/Behaviour"},
        {"ActionPlayer.InstantTaskAsset", "Task/Instant Task"},
        {"ActionPlayer.DurationalTaskAsset", "Task/Durational Task"},
        {"ActionPlayer.InstantTaskBehaviour", "Task/Instant Task"},
        {"ActionPlayer.DurationalTaskBehaviour", "Task/Durational Task"},
        {"ActionPlayer.DelayedTask", "Delayed/Normal Time"},
        {"ActionPlayer.DelayedLogicTask", "Delayed/Logic Time"},
        {"ActionPlayer.DurationalDelayedTask", "Delayed/Durational Normal Time"},
        {"ActionPlayer.DurationalDelayedLogicTask", "Delayed/Durational Logic Time"},
        {"ActionPlayer.SetFloat", "Variable/Set/Float"},
        {"ActionPlayer.KeepFloat", "Variable/Keep/Float"},
        {"ActionPlayer.SetString", "Variable/Set/string"},
        {"ActionPlayer.KeepObjectList", "Variable/Keep/ObjectList"},
        {"ActionPlayer.ModifyTask", "Variable/Modify"},
        {"ActionPlayer.ModifyAddScaleInt", "Add Scale Int"},
        {"ActionPlayer.ModifyKeepBool", "Keep Bool"},
        {"ActionPlayer.SetTableInstantTask", "Composite/SetTable"},
        {"ActionPlayer.SetTableDurationalTask", "Composite/SetTable"},
        {"ActionPlayer.CopyVariablesTask", "Variable/Copy"},
        {"ActionPlayer.SetAlpha", "UI/SetAlpha"},
        {"ActionPlayer.SetUITextTask", "UI/SetText"},
        {"ActionPlayer.SetUIProgressTask", "UI/SetProgress"},
        {"ActionPlayer.SetTextureTextureTask", "UI/SetTexture"},
        {"ActionPlayer.DebugLogTask", "Debug/Log"},
        {"ActionPlayer.GPMoveBySpeedTask", "GamePhysics/Move By Speed"},
        {"ActionPlayer.GPTurnToDurationalTask", "GamePhysics/Turn To"},
        {"ActionPlayer.GPSetColliderHeightCenter", "GamePhysics/Collider/Set Height Center"},
        {"ActionPlayer.TransitTask", "StateMachine/Transit"},
        {"ActionPlayer.DurationalTaskActionData", "StateMachine/Durational Task"},
        {"ActionPlayer.InstantTaskActionData", "StateMachine/Instant Task"},
        {"ActionPlayer.LoadUnitActionData", "Logic/Load Unit"},
        {"ActionPlayer.TestActionData", "Debug/Test Action"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::TypeInfo* info = engine::TypeRegistry::Find(c.name);
        // Stops the test at the first missing class, because the next check reads through the
        // pointer.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->menuPath, c.menu);
    }
    // For these value kinds only the registration itself is checked, not a menu path.
    for (const char* kind :
         {"Node.Ref", "Transform.Const", "Component.ListValue", "Player.Const", "LogicBehaviour.Ref"})
        EXPECT_NE(engine::TypeRegistry::Find(kind), nullptr) << kind;
}

// Reads a nested task from JSON, checks the objects it produces and writes them back, so the
// authored field names are tested in both directions.
TEST(TaskRegistration, TasksLoadFromDataWithTheirFieldNames) {
    RegisterTaskTypes();
    // In these braces a list of pairs that start with a string becomes a JSON object, and other
    // lists become arrays. "tasks" is therefore an array of two objects, and an extra or missing
    // pair of braces would change the shape of the data.
    const nlohmann::json data = {
        {"$type", "ActionPlayer.SequenceInstantTask"},
        {"tasks",
         {{{"$type", "ActionPlayer.RepeatInstantTask"},
           {"times", {{"$type", "Int.Const"}, {"value", 2}}},
           {"task", {{"$type", "ActionPlayer.DebugLogTask"}, {"content", "hello"}}}},
          {{"$type", "ActionPlayer.SetFloat"},
           {"target", {{"identifier", "score"}, {"variable", "GameVT.criticalTimeScale"}}},
           {"value", {{"$type", "Float.Const"}, {"value", 1.5}}}}}}};
    // The static type is just the interface. The concrete class comes from "$type", which is why
    // the checks below cast before they look at fields.
    auto task = engine::ReadPolymorphic<IInstantTask>(data, "t.json");
    auto* sequence = dynamic_cast<SequenceInstantTask*>(task.get());
    ASSERT_NE(sequence, nullptr);
    // Must be an ASSERT, since the following lines index elements 0 and 1.
    ASSERT_EQ(sequence->tasks.size(), 2u);
    auto* repeat = dynamic_cast<RepeatInstantTask*>(sequence->tasks[0].get());
    ASSERT_NE(repeat, nullptr);
    // A constant gives its value without a variable table, so null is enough here.
    EXPECT_EQ(repeat->times->GetValue(nullptr), 2);
    auto* set = dynamic_cast<SetFloat*>(sequence->tasks[1].get());
    ASSERT_NE(set, nullptr);
    // The text "GameVT.criticalTimeScale" has been resolved to a variable by the time the read
    // returns, whereas the identifier is kept as plain text.
    EXPECT_NE(set->target.variable(), nullptr);
    EXPECT_EQ(set->target.identifier, "score");

    // Writing goes through the interface reference and still has to reach the fields of the
    // concrete classes, down to the content of the log task inside the repeat.
    const nlohmann::json written = engine::WriteFields(*task);
    EXPECT_EQ(written["tasks"][1]["target"]["identifier"], "score");
    EXPECT_EQ(written["tasks"][0]["task"]["content"], "hello");
}

// Puts one task at a time into an otherwise valid template and expects either a clean report or
// exactly one error at the faulty field. Both registrations are needed, because the template names
// player and state machine components as well as tasks.
TEST(TaskRegistration, ValidationReportsAnUnresolvedTaskReferenceWithItsPath) {
    RegisterActionPlayerTypes();
    RegisterTaskTypes();
    // Builds a fresh document per call, so a faulty task from one case cannot leak into the next.
    auto templateWith = [](const nlohmann::json& task) {
        nlohmann::json doc = nlohmann::json::parse(R"({"format": 1, "nodes": [{"name": "Unit",
          "components": [{"$type": "ActionPlayer.Player", "id": 10, "data": {"$ref": 1}}],
          "children": [{"name": "Unit_SM",
            "components": [{"$type": "ActionPlayer.StateMachineData", "id": 1}],
            "children": [{"name": "Idle",
              "components": [{"$type": "ActionPlayer.StateData", "id": 2, "frameCount": 4, "frameRate": 4}],
              "children": [{"name": "act",
                "components": [{"$type": "ActionPlayer.InstantTaskActionData", "id": 3,
                                "actionData": {"start": 0, "end": 1}}]}]}]}]}]})");
        // Follows the tree from Unit to Unit_SM, Idle and act, and sets the task on the action
        // component of act. The names of the faulty paths below start at this "task" key.
        doc["nodes"][0]["children"][0]["children"][0]["children"][0]["components"][0]["task"] = task;
        return doc;
    };
    struct Case {
        const char* label;
        nlohmann::json task;
        const char* path;  // empty: no error
    };
    // The paths follow the JSON nesting. The dangling reference sits in the field "behaviour" of
    // element 0 of "tasks", which gives "/task/tasks/0/behaviour"; 99 dangles because the
    // template's ids are 10, 1, 2 and 3. A null branch counts as valid, while a class of the wrong
    // kind is reported at the slot that holds it.
    const Case cases[] = {
        {"a resolving task",
         {{"$type", "ActionPlayer.SetFloat"}, {"target", {{"variable", "GameVT.criticalTimeScale"}}}},
         ""},
        {"an unknown variable",
         {{"$type", "ActionPlayer.SetFloat"}, {"target", {{"variable", "GameVT.noSuchVariable"}}}},
         "/task/target/variable"},
        {"a dangling reference",
         {{"$type", "ActionPlayer.SequenceInstantTask"},
          {"tasks", {{{"$type", "ActionPlayer.BehaviourInstantTask"}, {"behaviour", {{"$ref", 99}}}}}}},
         "/task/tasks/0/behaviour"},
        {"an unknown task class", {{"$type", "ActionPlayer.NoSuchTask"}}, "/task"},
        {"an empty branch", {{"$type", "ActionPlayer.BranchInstantTask"}, {"doTrue", nullptr}}, ""},
        {"a durational task in an instant slot", {{"$type", "ActionPlayer.EnterInstantTask"}}, "/task"},
        {"an unknown event",
         {{"$type", "ActionPlayer.DurationalDelayedTask"},
          {"task", {{"$type", "ActionPlayer.EventTask"}, {"gameEvent", {{"hash", "Nowhere1234"}}}}}},
         "/task/task/gameEvent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const engine::ValidationReport report =
            engine::ValidateDataText(templateWith(c.task).dump(), "Unit.prefab.json");
        const std::vector<std::string> lines = report.Lines();
        // An empty path marks a case that must pass; the first report line is printed if it does
        // not.
        if (std::string(c.path).empty()) {
            EXPECT_TRUE(report.ok()) << (lines.empty() ? "" : lines[0]);
        } else {
            // One mistake must give one error, so a fault that also triggered follow-up errors
            // further up the tree would fail here.
            ASSERT_EQ(report.errorCount(), 1u) << ::testing::PrintToString(lines);
            for (const engine::DataFault& f : report.findings) {
                // Findings can include entries that are not errors; these are left out of the path
                // check.
                if (!f.isError()) continue;
                // Searches for the path as a fragment, so the cases need not spell out the nodes
                // and children that lead to the task.
                EXPECT_NE(f.path.find(c.path), std::string::npos) << f.Line();
            }
        }
    }
}

// Takes a template all the way through validation, building and playing, and recognises the task's
// run by its log output.
TEST(TaskRegistration, AMachineFromATemplateRunsItsTask) {
    engine::PlayerLoop::Reset();
    RegisterActionPlayerTypes();
    RegisterTaskTypes();
    // Capturing starts before the tree is built, and the final check compares the whole log, so an
    // unexpected line from building or resetting would fail the test too.
    testsupport::LogCapture log;
    const char* text = R"({"format": 1, "nodes": [{"name": "Unit",
      "components": [{"$type": "ActionPlayer.Player", "id": 10, "data": {"$ref": 1}, "updateMode": "Manual"}],
      "children": [{"name": "Unit_SM",
        "components": [{"$type": "ActionPlayer.StateMachineData", "id": 1}],
        "children": [{"name": "Idle",
          "components": [{"$type": "ActionPlayer.StateData", "id": 2, "nextType": "LoopForever",
                          "frameCount": 4, "frameRate": 4}],
          "children": [{"name": "log",
            "components": [{"$type": "ActionPlayer.InstantTaskActionData", "id": 3,
                            "actionData": {"actionName": "log", "actionTag": "", "actionEnabled": true,
                                           "start": 1, "end": 2},
                            "task": {"$type": "ActionPlayer.DebugLogTask", "content": "frame one"}}]}]}]}]}]})";
    // Validating first makes a mistake in the template show up as a readable report instead of a
    // failure during the build.
    const engine::ValidationReport report = engine::ValidateDataText(text, "Unit.prefab.json");
    ASSERT_TRUE(report.ok()) << ::testing::PrintToString(report.Lines());
    engine::detail::BuiltTree tree =
        engine::detail::BuildTree(nlohmann::json::parse(text), "Unit.prefab.json", nullptr);
    ASSERT_EQ(tree.roots.size(), 1u);
    auto* player = tree.roots[0]->GetComponent<Player>();
    ASSERT_NE(player, nullptr);
    // The player is reset before its state machine is stepped. The loop then updates the machine
    // directly, without running the engine's frames.
    player->ResetPlayer();
    // At a frame rate of 4, a step of 0.25 s is one frame, so six steps cover one loop of four
    // frames and part of the second. The action starts at frame 1, which comes up again at frame
    // 5; a third run would need frame 9.
    for (int frame = 0; frame < 6; ++frame) player->stateMachine()->Update(0.25f);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"frame one", "frame one"}));  // frame 1 of two loops
    // The tree lets go of its roots before the player loop is reset, so it holds no nodes across
    // the reset.
    tree.roots.clear();
    engine::PlayerLoop::Reset();
}

}  // namespace
