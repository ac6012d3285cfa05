// Machines inside templates, loaded and cloned by the engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "actionplayer/player.h"
#include "actionplayer/registration.h"
#include "actionplayer/state_data.h"
#include "actionplayer/support/machine_fixture.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/type_registry.h"

namespace {

using namespace aptest;

// Gives each test a small unit template on disk, which Resources loads like a shipped one. The
// node tree is the machine: Walker holds the Player, its child Walker_SM holds the machine data,
// the children of that are the states, and their children carry the actions.
class MachineTemplate : public testing::Test {
protected:
    void SetUp() override {
        // The JSON names component types by string, so the types have to be registered before a
        // template is loaded. The Find check keeps a second test in the same process from
        // registering the trace type twice.
        RegisterActionPlayerTypes();
        if (!engine::TypeRegistry::Find("aptest.Trace")) {
            engine::TypeRegistry::Register<TraceActionData>("aptest.Trace", "Debug/Trace");
        }
        // Each test runs in a process of its own, possibly beside the others: one folder per process.
        root_ = std::filesystem::path(testing::TempDir()) / ("ap_templates-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "Units");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before any test loads it. The ids tie the parts together: the player's data
        // refers to 1 (the machine), the default state to 2 (Walk), and Walk's next state to 3
        // (Rest).
        std::ofstream(root_ / "Units" / "Walker.prefab.json") << R"({
          "format": 1,
          "nodes": [{
            "name": "Walker",
            "components": [{"$type": "ActionPlayer.Player", "id": 10, "data": {"$ref": 1}}],
            "children": [{
              "name": "Walker_SM",
              "components": [{"$type": "ActionPlayer.StateMachineData", "id": 1, "defaulState": {"$ref": 2}}],
              "children": [
                {"name": "Walk",
                 "components": [{"$type": "ActionPlayer.StateData", "id": 2, "nextType": "ToState",
                                 "nextStateData": {"$ref": 3}, "frameCount": 2, "frameRate": 32}],
                 "children": [{"name": "step", "components": [{"$type": "aptest.Trace",
                    "instant": false, "actionData": {"actionName": "step", "start": 0, "end": 1}}]}]},
                {"name": "Rest",
                 "components": [{"$type": "ActionPlayer.StateData", "id": 3, "nextType": "LoopForever",
                                 "frameCount": 32, "frameRate": 32}],
                 "children": [{"name": "off", "active": false, "components": [{"$type": "aptest.Trace",
                    "actionData": {"actionName": "off", "start": 0, "end": 1}}]}]}]
            }]
          }]
        })";
        engine::Resources::SetRoot(root_);
    }
    // Loaded templates are dropped before their folder is deleted, and the trace log is emptied
    // because it is shared between tests.
    void TearDown() override {
        engine::Resources::UnloadAll();
        engine::Resources::SetRoot({});
        std::filesystem::remove_all(root_);
        Trace().clear();
    }
    std::filesystem::path root_;
};

// No test code calls ValidateData here, so the names, action lists and keyframe index checked
// below must have been filled in by loading the template.
TEST_F(MachineTemplate, LoadedTemplateValidatesItsMachine) {
    engine::Node* walker = engine::Resources::Load<engine::Node>("Units/Walker");
    ASSERT_NE(walker, nullptr);
    auto* data = walker->Find("Walker_SM")->GetComponent<StateMachineData>();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->name, "Walker_SM");
    ASSERT_EQ(data->stateDatas.size(), 2u);
    EXPECT_EQ(data->stateDatas[0]->stateName, "Walk");  // named after its node
    EXPECT_EQ(data->stateDatas[0]->actionDatas.size(), 1u);
    EXPECT_TRUE(data->stateDatas[1]->actionDatas.empty());  // the inactive node is skipped
    EXPECT_EQ(data->stateDatas[0]->keyframeCollectionIndex.size(), 2u);
    // The reference resolves to the very component in the loaded tree, not to a copy.
    EXPECT_EQ(walker->GetComponent<Player>()->data.get(), data);
}

// References that stay inside the template must point into the clone after Instantiate; otherwise
// all units would run on the template's data.
TEST_F(MachineTemplate, ClonedUnitRunsItsOwnMachine) {
    engine::Node* walker = engine::Resources::Load<engine::Node>("Units/Walker");
    ASSERT_NE(walker, nullptr);
    engine::Node* unit = engine::Object::Instantiate(*walker);
    auto* player = unit->GetComponent<Player>();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->data.get(), walker->GetComponent<Player>()->data.get());  // the clone's own data
    // The arguments are deltas, so the two calls add up to 3/32 s. Walk has 2 frames at 32 per
    // second, which puts the second call past its end.
    player->OnUpdate(1.0f / 32, 1.0f / 32);
    player->OnUpdate(2.0f / 32, 2.0f / 32);  // Walk ends, Rest follows
    ASSERT_NE(player->stateMachine(), nullptr);
    EXPECT_EQ(player->stateMachine()->currentState->stateName(), "Rest");
    EXPECT_EQ(Trace(), (std::vector<std::string>{"Init step", "Enter step", "Exit step"}));
    engine::Object::DestroyImmediate(unit);
}

// The unit destroyed from one of its own actions: its machine's data goes with it, so nothing of
// the walk may read the data after that hook.
TEST_F(MachineTemplate, UnitDestroyedByItsOwnActionTakesItsDataAlong) {
    engine::Node* walker = engine::Resources::Load<engine::Node>("Units/Walker");
    ASSERT_NE(walker, nullptr);
    engine::Node* unit = engine::Object::Instantiate(*walker);
    auto* player = unit->GetComponent<Player>();
    ASSERT_NE(player, nullptr);
    // The hook is set on the clone's action data, so the loaded template keeps none.
    auto* step = unit->Find("Walker_SM")->Find("Walk")->Find("step")->GetComponent<TraceActionData>();
    ASSERT_NE(step, nullptr);
    // The Ref turns false once the unit is destroyed, so it can be asked when the raw pointer no
    // longer may be used.
    const engine::Ref<engine::Node> alive(unit);
    std::vector<std::string> stops;
    step->onHook = [&](const std::string& hook, TraceAction&) {
        if (hook == "Exit") engine::Object::DestroyImmediate(unit);
    };
    // A zero-length update starts the machine on frame 0, which enters "step" but does not exit it
    // yet. That leaves room to add the stop handler before the frame that destroys the unit.
    player->OnUpdate(0, 0);
    player->stateMachine()->onStateMachineStop.Add([&](State*) { stops.push_back("stop"); });
    player->OnUpdate(1.0f / 32, 1.0f / 32);  // frame 1 exits "step", which destroys the unit
    // From here on unit, player and step belong to a destroyed tree; only the Ref, the trace and
    // the local list are read.
    EXPECT_FALSE(alive);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"Init step", "Enter step", "Exit step"}));
    EXPECT_TRUE(stops.empty());  // the torn-down machine raised nothing more
}

}  // namespace
