#include "actionplayer/machine_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "actionplayer/state_data.h"
#include "actionplayer/support/machine_fixture.h"
#include "engine/type_registry.h"

namespace {

using namespace aptest;
using nlohmann::json;

const bool kTraceKind = [] {
    engine::TypeRegistry::Register<TraceActionData>("aptest.Trace", "Debug/Trace");
    return true;
}();

// A hero-like template: the machine sits on a child node, next to components of other kinds.
json GoodFile() {
    return json::parse(R"({
      "format": 1,
      "nodes": [{
        "name": "Hero_Logic",
        "components": [{"$type": "GPBody", "id": 100}],
        "children": [{
          "name": "Hero_SM",
          "components": [{"$type": "ActionPlayer.StateMachineData", "id": 1, "defaulState": {"$ref": 3}}],
          "children": [
            {"name": "Attack",
             "components": [{"$type": "ActionPlayer.StateData", "id": 2, "stateName": "Attack",
                             "nextType": "ToState", "nextStateData": {"$ref": 3}, "frameCount": 4, "frameRate": 32}],
             "children": [
               {"name": "Folder", "components": [{"$type": "ActionPlayer.ActionFolder", "note": "hits"}],
                "children": [
                  {"name": "swing", "components": [{"$type": "aptest.Trace", "instant": false, "update": true,
                     "actionData": {"actionName": "swing", "actionTag": "hit", "start": 0, "end": 2},
                     "enterCond": {"$type": "Bool.Const", "value": true}}]}]},
               {"name": "slow", "components": [{"$type": "ActionPlayer.TweakSpeedActionData",
                  "actionData": {"start": 2, "end": 4}, "speed": {"$type": "Float.Const", "value": 0.5}}]}]},
            {"name": "Idle",
             "components": [{"$type": "ActionPlayer.StateData", "id": 3, "stateName": "Idle",
                             "nextType": "LoopForever", "frameCount": 32, "frameRate": 32}],
             "children": [
               {"name": "blink", "components": [{"$type": "aptest.Trace",
                  "actionData": {"actionName": "blink", "start": 1, "end": 2}}]}]}]
        }]
      }]
    })");
}

TEST(MachineFile, GoodFileLoadsValidatedAndRuns) {
    MachineFile file = ReadMachineData(GoodFile());
    EXPECT_TRUE(file.faults.empty()) << file.Report("good");
    ASSERT_EQ(file.machines.size(), 1u);
    StateMachineData& data = *file.machines[0];
    EXPECT_EQ(data.name, "Hero_SM");
    ASSERT_EQ(data.stateDatas.size(), 2u);
    StateData& attack = *data.stateDatas[0];
    EXPECT_EQ(data.defaulState, data.stateDatas[1]);
    EXPECT_EQ(attack.nextStateData, data.stateDatas[1]);
    ASSERT_EQ(attack.actionDatas.size(), 2u);
    EXPECT_EQ(attack.speedTweaks.size(), 3u);  // 0: 1, 2: 0.5, 4: 1
    EXPECT_EQ(attack.keyframeCollectionIndex.size(), 4u);
    EXPECT_EQ(attack.actionDatas[0]->fullPathName(), "Hero_SM/Attack/#0 swing (aptest.TraceActionData)");

    StateMachine machine(nullptr);
    machine.data = &data;
    machine.LoadData();
    machine.Init();
    Trace().clear();
    machine.ForceTransit("Attack");
    machine.Update(2.0f / 32);  // frames 1, 2: swing updates then exits
    machine.Update(4.0f / 32);  // frames 2..3 at half speed reach the end: Idle follows
    EXPECT_EQ(machine.currentState->stateName(), "Idle");
    EXPECT_EQ(Trace(), (std::vector<std::string>{"Init swing", "Enter swing", "Update swing", "Update swing",
                                                 "Exit swing"}));
    Trace().clear();
}

struct BrokenCase {
    const char* label;
    std::function<void(json&)> damage;
    std::vector<std::string> report;  // every fault line, in order
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.label;
}

json& Machine(json& f) {
    return f["nodes"][0]["children"][0];
}
json& AttackState(json& f) {
    return Machine(f)["children"][0]["components"][0];
}
json& Swing(json& f) {
    return Machine(f)["children"][0]["children"][0]["children"][0]["components"][0];
}

class BrokenFiles : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFiles, ReportsEveryFaultWithItsPath) {
    json file = GoodFile();
    GetParam().damage(file);
    const MachineFile result = ReadMachineData(file);
    std::vector<std::string> lines;
    std::istringstream report(result.Report("hero.prefab.json"));
    for (std::string line; std::getline(report, line);) lines.push_back(line);
    EXPECT_EQ(lines, GetParam().report);
}

const std::string kM = "hero.prefab.json:/nodes/0/children/0";
const std::string kAttack = kM + "/children/0/components/0";
const std::string kSwing = kM + "/children/0/children/0/children/0/components/0";

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenFiles,
    testing::Values(
        BrokenCase{"null_state_entry",
                   [](json& f) {
                       Machine(f)["components"][0]["stateDatas"] =
                           json::parse(R"([{"$ref": 2}, null, {"$ref": 3}])");
                   },
                   {kM + "/components/0: warning: State Data Index 1 is NULL - Hero_SM"}},
        BrokenCase{"unknown_types",
                   [](json& f) {
                       Swing(f)["$type"] = "Nope";
                       AttackState(f)["overrideDuration"] = {{"$type", "Float.Wrong"}};
                   },
                   {kSwing + "/$type: error: type 'Nope' is not registered",
                    kAttack + "/overrideDuration: error: type 'Float.Wrong' is not registered"}},
        BrokenCase{
            "wrong_kinds",
            [](json& f) {
                AttackState(f)["frameCount"] = "four";
                AttackState(f)["nextType"] = "Sideways";
                Swing(f)["actionData"]["start"] = 1.5;
                Swing(f)["enterCond"] = true;
            },
            {kAttack + "/frameCount: error: expected an integer, got a string",
             kAttack +
                 "/nextType: error: expected a member of ActionPlayer::NextType (DefaultState, LoopForever, "
                 "Endless, Stop, ToState), got \"Sideways\"",
             kSwing + "/actionData/start: error: expected an integer, got 1.5",
             kSwing + "/enterCond: error: expected an object, got a boolean"}},
        BrokenCase{
            "dangling_reference_and_unknown_field",
            [](json& f) {
                AttackState(f)["nextStateData"] = {{"$ref", 42}};
                AttackState(f)["framecount"] = 3;
            },
            {kAttack + "/nextStateData: error: reference 42 names nothing in this machine",
             kAttack + "/framecount: warning: unknown field 'framecount'",
             kAttack + "/nextStateData: warning: ToState without nextStateData: the default state follows"}},
        BrokenCase{
            "names_and_ranges",
            [](json& f) {
                AttackState(f)["stateName"] = " Idle ";
                AttackState(f)["frameRate"] = 0;
                Swing(f)["actionData"]["start"] = 9;
            },
            {kAttack + "/frameRate: warning: frame rate below 1 taken as 1",
             kAttack + "/stateName: warning: state name trimmed to 'Idle'",
             kSwing +
                 "/actionData/start: warning: starts at frame 9, after the state's last frame: it never runs",
             kM + "/children/1/components/0/stateName: warning: state name 'Idle' is used twice; this later "
                  "state owns it"}},
        BrokenCase{
            "stale_precomputed_table",
            [](json& f) {
                AttackState(f)["keyframeCollectionIndex"] = json::array({0, 0, 0, 0});
            },
            {kAttack + "/keyframeCollectionIndex: error: precomputed keyframeCollectionIndex disagrees with "
                       "the data"}},
        BrokenCase{"no_machine",
                   [](json& f) { Machine(f)["components"][0]["$type"] = "Other"; },
                   {"hero.prefab.json:/nodes: error: no node carries a StateMachineData"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(MachineFile, UnparsableAndMissingFiles) {
    const MachineFile text = ValidateMachineText("{\"nodes\": [");
    ASSERT_EQ(text.faults.size(), 1u);
    EXPECT_NE(text.faults[0].message.find("not valid JSON at byte"), std::string::npos);
    EXPECT_FALSE(text.ok());

    const MachineFile missing = ValidateMachineFile("/nonexistent/machine.prefab.json");
    EXPECT_EQ(missing.Report("m"), "m:/: error: cannot read the file\n");

    LogCapture log;
    EXPECT_EQ(LoadMachineData("/nonexistent/machine.prefab.json"), nullptr);
    EXPECT_EQ(log.errors.size(), 1u);
}

TEST(MachineFile, LoadFromDiskGivesTheFirstMachine) {
    const std::string path = testing::TempDir() + "ap_machine-" + std::to_string(::getpid()) + ".prefab.json";
    {
        std::ofstream out(path);
        out << GoodFile().dump(2);
    }
    auto data = LoadMachineData(path);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->stateDatas.size(), 2u);
    std::remove(path.c_str());
}

}  // namespace
