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

// Numbers no field can hold, and text that is no document at all: each is one located error,
// never an exception out of the checker.
struct HostileCase {
    const char* label;
    std::string text;
    std::vector<std::string> report;
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.label;
}

// A one-state machine whose state component carries `stateFields`.
std::string OneState(const std::string& stateFields, const std::string& machineFields = "\"id\": 1") {
    return R"({"format": 1, "nodes": [{"name": "SM", "components": [{"$type": "ActionPlayer.StateMachineData", )" +
           machineFields +
           R"(}], "children": [{"name": "A", "components": [{"$type": "ActionPlayer.StateData", )" +
           stateFields + "}]}]}]}";
}

const std::string kState = "f:/nodes/0/children/0/components/0";

std::string Repeat(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

class HostileNumbers : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileNumbers, AreLocatedErrors) {
    const HostileCase& c = GetParam();
    MachineFile result;
    EXPECT_NO_THROW(result = ValidateMachineText(c.text));
    std::vector<std::string> lines;
    std::istringstream report(result.Report("f"));
    for (std::string line; std::getline(report, line);) lines.push_back(line);
    EXPECT_EQ(lines, c.report);
    EXPECT_FALSE(result.ok());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HostileNumbers,
    testing::Values(
        HostileCase{"overflowing_integer_field",
                    OneState(R"("id": 2, "frameCount": 1e999)"),
                    {kState + "/frameCount: error: number 1e999 is out of range (a number is at most about 1.8e308)"}},
        HostileCase{"overflowing_number_in_a_list",
                    OneState(R"("id": 2, "keyframeCollectionIndex": [0, -1e999])"),
                    {kState + "/keyframeCollectionIndex/1: error: number -1e999 is out of range (a number is at most about 1.8e308)"}},
        HostileCase{"overflowing_float_source",
                    OneState(R"("id": 2, "overrideDuration": {"$type": "Float.Const", "value": 2e308})"),
                    {kState + "/overrideDuration/value: error: number 2e308 is out of range (a number is at most about 1.8e308)"}},
        HostileCase{
            "integer_beyond_the_field",
            OneState(R"("id": 2, "frameCount": 4294967296, "frameRate": 1e10)"),
            {kState + "/frameCount: error: integer 4294967296 is out of range (expected -2147483648..2147483647)",
             kState + "/frameRate: error: integer 10000000000.0 is out of range (expected -2147483648..2147483647)"}},
        HostileCase{"float_beyond_single_precision",
                    OneState(R"("id": 2, "overrideDuration": {"$type": "Float.Const", "value": 1e39})"),
                    {kState + "/overrideDuration/value: error: number 1e+39 is out of the float range (expected at most about 3.4e38)"}},
        HostileCase{
            "ids_beyond_64_bits",
            OneState(R"("id": 18446744073709551615)",
                     R"("id": 1, "defaulState": {"$ref": 18446744073709551615})"),
            {kState + "/id: error: expected an integer id of 64 bits, got 18446744073709551615",
             "f:/nodes/0/components/0/defaulState: error: reference 18446744073709551615 is not an id (an "
             "integer of 64 bits)"}},
        HostileCase{"nesting_too_deep",
                    std::string(300, '[') + std::string(300, ']'),
                    {"f:" + Repeat("/0", 256) + ": error: lists and objects nest deeper than 256 levels"}},
        HostileCase{
            "syntax_error_names_its_place",
            R"({"nodes": [{"name": "SM", "components": [}]})",
            {"f:/nodes/0/components/0: error: not valid JSON at byte 42 (parse error at line 1, column 42: "
             "syntax error while parsing value - unexpected '}'; expected '[', '{', or a literal)"}}),
    [](const auto& info) { return std::string(info.param.label); });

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
