/*
 * Feeds machine descriptions to the loader and validator and compares the objects built and the
 * exact list of findings. One good document is the base: it is loaded and run as it stands, given
 * precomputed tables, written to disk, or damaged in one way per case. Other cases pass raw text,
 * for input that a parsed JSON value could not represent. The last fixture puts a template under a
 * temporary resource root and checks how its findings are located when a scene instantiates it.
 * The trace action type and the machine checks are registered during static initialisation, before
 * a test reads a file.
 */
#include "actionplayer/machine_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "actionplayer/state_data.h"
#include "actionplayer/support/machine_fixture.h"
#include "engine/resources.h"
#include "engine/type_registry.h"

namespace {

using namespace aptest;
using nlohmann::json;
using Lines = std::vector<std::string>;

const bool kTraceKind = [] {
    engine::TypeRegistry::Register<TraceActionData>("aptest.Trace", "Debug/Trace");
    RegisterMachineChecks();
    return true;
}();

// A hero-like template: the machine sits on a child node, next to components of other kinds.
json GoodFile() {
    // References here point forward: the player names id 1 and the machine names id 3 before those
    // objects appear, so they can be resolved only once the objects exist. The swing action sits
    // one level deeper than slow, inside a folder node, to show that folders do not hide actions
    // from their state.
    return json::parse(R"({
      "format": 1,
      "nodes": [{
        "name": "Hero_Logic",
        "components": [{"$type": "ActionPlayer.Player", "id": 100, "data": {"$ref": 1}}],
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
    // The second argument is the name that findings carry in front of their path; the document
    // itself comes from memory.
    MachineFile file = ReadMachineData(GoodFile(), "hero.prefab.json");
    EXPECT_TRUE(file.report.findings.empty()) << testing::PrintToString(file.report.Lines());
    ASSERT_EQ(file.machines.size(), 1u);
    StateMachineData& data = *file.machines[0];
    EXPECT_EQ(data.name, "Hero_SM");
    ASSERT_EQ(data.stateDatas.size(), 2u);
    StateData& attack = *data.stateDatas[0];
    // The machine's default and Attack's next state both use $ref 3, so both must be the very
    // object gathered as the second state, not a copy.
    EXPECT_EQ(data.defaulState, data.stateDatas[1]);
    EXPECT_EQ(attack.nextStateData, data.stateDatas[1]);
    // Swing from inside the folder and slow from directly below the state both count as Attack's
    // actions.
    ASSERT_EQ(attack.actionDatas.size(), 2u);
    EXPECT_EQ(attack.speedTweaks.size(), 3u);  // 0: 1, 2: 0.5, 4: 1
    // One entry per frame of the state, whose frameCount is 4.
    EXPECT_EQ(attack.keyframeCollectionIndex.size(), 4u);
    // The path leaves out the folder node and gives the action's index within the state, so two
    // actions of the same name can still be told apart.
    EXPECT_EQ(attack.actionDatas[0]->fullPathName(), "Hero_SM/Attack/#0 swing (aptest.TraceActionData)");

    StateMachine machine(nullptr);
    LoadAndInit(machine, &data);
    // Cleared after LoadAndInit, so the "Init swing" expected below has to come from entering
    // Attack.
    Trace().clear();
    machine.ForceTransit("Attack");
    // At 32 frames per second this advances two frames. Swing covers [0, 2): it enters and updates
    // on frame 0, updates on frame 1 and exits on frame 2, hence two updates in the trace.
    machine.Update(2.0f / 32);  // frames 1, 2: swing updates then exits
    // From frame 2 the speed is 0.5, so 4/32 s covers two frames and lands exactly on frame 4, the
    // end. No time is left over for Idle, whose blink starts at frame 1 and so does not show in
    // the trace.
    machine.Update(4.0f / 32);  // frames 2..3 at half speed reach the end: Idle follows
    EXPECT_EQ(machine.currentState->stateName(), "Idle");
    EXPECT_EQ(Trace(), (std::vector<std::string>{"Init swing", "Enter swing", "Update swing", "Update swing",
                                                 "Exit swing"}));
    // The trace is shared between tests, so it is left empty for the next one.
    Trace().clear();
}

// A file may carry the tables validation computes; when they agree they are no finding at all.
TEST(MachineFile, PrecomputedTablesThatAgreeAreAccepted) {
    const MachineFile computed = ReadMachineData(GoodFile(), "hero.prefab.json");
    ASSERT_EQ(computed.machines.size(), 1u);
    const StateData& attack = *computed.machines[0]->stateDatas[0];
    // Writes a table as the file format holds it: a list of frames' arrays, with a keyframe as the
    // pair [type, index]. An Enter keyframe of action 0 becomes its numeric type followed by 0.
    auto tables = [](const std::vector<std::vector<ActionKeyframe>>& collection) {
        json out = json::array();
        for (const auto& frame : collection) {
            json keys = json::array();
            for (const auto& k : frame) keys.push_back({static_cast<int>(k.type), k.index});
            out.push_back(keys);
        }
        return out;
    };
    json file = GoodFile();
    // A reference into the document, so the assignments below change the file that is read next.
    json& state = file["nodes"][0]["children"][0]["children"][0]["components"][0];
    state["keyframeCollection"] = tables(attack.keyframeCollection);
    state["keyframeCollectionIndex"] = attack.keyframeCollectionIndex;
    state["exitCollection"] = tables(attack.exitCollection);
    state["exitCollectionIndex"] = attack.exitCollectionIndex;
    // Guards against a test that proves nothing: empty tables would leave nothing to compare.
    ASSERT_FALSE(state["keyframeCollection"].empty());
    const MachineFile carried = ReadMachineData(file, "hero.prefab.json");
    EXPECT_TRUE(carried.report.findings.empty()) << testing::PrintToString(carried.report.Lines());
}

struct BrokenCase {
    // Also serves as the test's name suffix, so it must be unique and hold just letters, digits
    // and underscores.
    const char* label;
    std::function<void(json&)> damage;
    // Compared whole, so a missing, extra or reordered line fails the case; warnings count as much
    // as errors.
    std::vector<std::string> report;  // every fault line, in order
};

// GoogleTest finds this by argument-dependent lookup and prints the label of a failing case
// instead of the raw bytes of the struct.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.label;
}

// Returns the machine's node, whereas the next two helpers return a component. Their routes must
// match the path constants kM, kAttack and kSwing below, or a case would damage one place and
// expect the finding at another.
json& Machine(json& f) {
    return f["nodes"][0]["children"][0];
}
json& AttackState(json& f) {
    return Machine(f)["children"][0]["components"][0];
}
json& Swing(json& f) {
    // The third children step goes through the folder node that holds swing.
    return Machine(f)["children"][0]["children"][0]["children"][0]["components"][0];
}

class BrokenFiles : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFiles, ReportsEveryFaultWithItsPath) {
    // Built afresh for each case, so damage cannot carry over to the next.
    json file = GoodFile();
    GetParam().damage(file);
    const MachineFile result = ReadMachineData(file, "hero.prefab.json");
    EXPECT_EQ(result.report.Lines(), GetParam().report);
}

const std::string kM = "hero.prefab.json:/nodes/0/children/0";
const std::string kAttack = kM + "/children/0/components/0";
const std::string kSwing = kM + "/children/0/children/0/children/0/components/0";

// Findings from reading the file come before those of the machine checks, and the checks still run
// after a read error. In the dangling reference case the unresolved $ref is reported first, then
// the unknown field, then the warning that ToState has no target.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenFiles,
    testing::Values(
        // Loading gathers the states from the nodes below the machine; a list of them is not read.
        BrokenCase{"state_list_is_not_read",
                   [](json& f) {
                       // Two valid references and a null give a single warning on the key; the
                       // entries get no findings of their own.
                       Machine(f)["components"][0]["stateDatas"] =
                           json::parse(R"([{"$ref": 2}, null, {"$ref": 3}])");
                   },
                   {kM + "/components/0/stateDatas: warning: unknown field 'stateDatas'"}},
        BrokenCase{"unknown_types",
                   [](json& f) {
                       // Reported ahead of the state's own bad field, although swing lies deeper
                       // in the document: the unknown component type is found before Attack's
                       // fields are read.
                       Swing(f)["$type"] = "Nope";
                       // The double braces make a JSON object with one key, not a list of two
                       // strings.
                       AttackState(f)["overrideDuration"] = {{"$type", "Float.Wrong"}};
                   },
                   {kSwing + "/$type: error: type 'Nope' is not registered",
                    kAttack + "/overrideDuration: error: type 'Float.Wrong' is not registered"}},
        BrokenCase{
            "wrong_kinds",
            [](json& f) {
                // The report names nextType first, which is neither the order of these edits nor
                // the alphabetical order in which nlohmann::json keeps its keys.
                AttackState(f)["frameCount"] = "four";
                AttackState(f)["nextType"] = "Sideways";
                // A fraction is refused for an integer field rather than rounded to 1 or 2.
                Swing(f)["actionData"]["start"] = 1.5;
                Swing(f)["enterCond"] = true;
            },
            {kAttack +
                 "/nextType: error: expected a member of ActionPlayer::NextType (DefaultState, LoopForever, "
                 "Endless, Stop, ToState), got \"Sideways\"",
             kAttack + "/frameCount: error: expected an integer, got a string",
             kSwing + "/actionData/start: error: expected an integer, got 1.5",
             kSwing + "/enterCond: error: expected an object, got a boolean"}},
        BrokenCase{
            "dangling_reference_and_unknown_field",
            [](json& f) {
                // One mistake, two lines: the reference cannot be resolved, and the field then
                // stays null, which the machine check reports separately.
                AttackState(f)["nextStateData"] = {{"$ref", 42}};
                // Field names are case-sensitive. The correctly spelled frameCount is still
                // present, so the stray key costs just a warning.
                AttackState(f)["framecount"] = 3;
            },
            {kAttack + "/nextStateData: error: $ref 42 names no object of this file",
             kAttack + "/framecount: warning: unknown field 'framecount'",
             kAttack + "/nextStateData: warning: ToState without nextStateData: the default state follows"}},
        BrokenCase{
            "names_and_ranges",
            [](json& f) {
                // Trimming comes before the duplicate check: " Idle " becomes "Idle" and then
                // collides with the second state. The duplicate is reported at that later state,
                // not at the one edited here.
                AttackState(f)["stateName"] = " Idle ";
                AttackState(f)["frameRate"] = 0;
                // The state has frames 0 to 3, so an action starting at 9 can never be reached.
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
                // The length is right for four frames, so it is the content that disagrees: swing
                // enters on frame 0 but merely updates on frame 1, and those two frames cannot
                // share array 0. The index is checked even though the file carries no
                // keyframeCollection beside it.
                AttackState(f)["keyframeCollectionIndex"] = json::array({0, 0, 0, 0});
            },
            {kAttack + "/keyframeCollectionIndex: error: precomputed keyframeCollectionIndex disagrees with "
                       "the data"}},
        BrokenCase{
            "second_machine_and_misplaced_state",
            [](json& f) {
                // Goes on the node that already holds the machine, so the existing component keeps
                // index 0 and the newcomer is reported at index 1.
                Machine(f)["components"].push_back({{"$type", "ActionPlayer.StateMachineData"}});
                // The target is the node of the slow action, which lies below Attack, so this
                // state would be nested inside another.
                f["nodes"][0]["children"][0]["children"][0]["children"][1]["components"].push_back(
                    {{"$type", "ActionPlayer.StateData"}});
            },
            {kM + "/components/1: error: a ActionPlayer.StateMachineData cannot sit on this node",
             kM + "/children/0/children/1/components/1: error: a ActionPlayer.StateData cannot sit below a "
                  "state",
             // Both machines gather the same states; the second one validated owns them.
             kAttack + "/nextStateData: error: next state belongs to another machine"}},
        BrokenCase{"unregistered_machine",
                   [](json& f) { Machine(f)["components"][0]["$type"] = "Other"; },
                   {kM + "/components/0/$type: error: type 'Other' is not registered"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(MachineFile, UnparsableAndMissingFiles) {
    // The text stops inside an open list. Just part of the message is compared, which leaves the
    // parser's own wording free to vary.
    const engine::ValidationReport text = engine::ValidateDataText("{\"nodes\": [", "m");
    ASSERT_EQ(text.findings.size(), 1u);
    EXPECT_NE(text.findings[0].message.find("not valid JSON at byte"), std::string::npos);
    EXPECT_FALSE(text.ok());

    const engine::ValidationReport missing = engine::ValidateDataFile("/nonexistent/machine.prefab.json");
    // With no document to point into, the finding is placed at the root path "/".
    EXPECT_EQ(missing.Lines(), (Lines{"/nonexistent/machine.prefab.json:/: error: no such file"}));
}

// Numbers no field can hold, and text that is no document at all: each is one located error,
// never an exception out of the checker.
struct HostileCase {
    const char* label;
    // Raw text rather than a json value, because parsing is part of what is tested: a number such
    // as 1e999 does not fit in a double.
    std::string text;
    std::vector<std::string> report;
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.label;
}

// A one-state machine whose state component carries `stateFields`.
std::string OneState(const std::string& stateFields, const std::string& machineFields = "\"id\": 1") {
    // Both arguments are spliced in right after a comma, so they must be non-empty members without
    // a leading or trailing comma; an empty string would produce invalid JSON.
    return R"({"format": 1, "nodes": [{"name": "SM", "components": [{"$type": "ActionPlayer.StateMachineData", )" +
           machineFields +
           R"(}], "children": [{"name": "A", "components": [{"$type": "ActionPlayer.StateData", )" +
           stateFields + "}]}]}]}";
}

// The "f" is the source name that the test below passes to ValidateDataText.
const std::string kState = "f:/nodes/0/children/0/components/0";

std::string Repeat(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

class HostileNumbers : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileNumbers, AreLocatedErrors) {
    const HostileCase& c = GetParam();
    engine::ValidationReport result;
    // The report is declared outside the macro so that the checks after it can still read the
    // result.
    EXPECT_NO_THROW(result = engine::ValidateDataText(c.text, "f"));
    EXPECT_EQ(result.Lines(), c.report);
    EXPECT_FALSE(result.ok());
}

// The limits differ by target. 2e308 exceeds a double, while 1e39 fits a double but not a float.
// 4294967296 is 2^32, which would wrap to 0 if cut down to 32 bits, and 18446744073709551615 is
// 2^64-1, which fits an unsigned 64-bit value but not the signed range of an id. For nesting, 300
// brackets are cut off at 256, hence a path of 256 "/0" steps. In the syntax case the stray brace
// is the 42nd character, where the first component was expected.
INSTANTIATE_TEST_SUITE_P(
    Texts, HostileNumbers,
    testing::Values(
        HostileCase{"overflowing_integer_field",
                    OneState(R"("id": 2, "frameCount": 1e999)"),
                    {kState +
                     "/frameCount: error: number 1e999 is out of range (a number is at most about 1.8e308)"}},
        HostileCase{"overflowing_number_in_a_list",
                    OneState(R"("id": 2, "keyframeCollectionIndex": [0, -1e999])"),
                    {kState + "/keyframeCollectionIndex/1: error: number -1e999 is out of range (a number is "
                              "at most about 1.8e308)"}},
        HostileCase{"overflowing_float_source",
                    OneState(R"("id": 2, "overrideDuration": {"$type": "Float.Const", "value": 2e308})"),
                    {kState + "/overrideDuration/value: error: number 2e308 is out of range (a number is at "
                              "most about 1.8e308)"}},
        HostileCase{
            "integer_beyond_the_field",
            OneState(R"("id": 2, "frameCount": 4294967296, "frameRate": 1e10)"),
            {kState +
                 "/frameCount: error: integer 4294967296 is out of range (expected -2147483648..2147483647)",
             kState + "/frameRate: error: integer 10000000000.0 is out of range (expected "
                      "-2147483648..2147483647)"}},
        HostileCase{"float_beyond_single_precision",
                    OneState(R"("id": 2, "overrideDuration": {"$type": "Float.Const", "value": 1e39})"),
                    {kState + "/overrideDuration/value: error: number 1e+39 is out of the float range "
                              "(expected at most about 3.4e38)"}},
        HostileCase{
            "ids_beyond_64_bits",
            OneState(R"("id": 18446744073709551615)",
                     R"("id": 1, "defaulState": {"$ref": 18446744073709551615})"),
            {kState + "/id: error: expected an id 0..9223372036854775807, got 18446744073709551615",
             "f:/nodes/0/components/0/defaulState: error: $ref 18446744073709551615 names no object of this "
             "file"}},
        HostileCase{"nesting_too_deep",
                    std::string(300, '[') + std::string(300, ']'),
                    {"f:" + Repeat("/0", 256) + ": error: lists and objects nest deeper than 256 levels"}},
        HostileCase{
            "syntax_error_names_its_place",
            R"({"nodes": [{"name": "SM", "components": [}]})",
            {"f:/nodes/0/components/0: error: not valid JSON at byte 42 (parse error at line 1, column 42: "
             "syntax error while parsing value - unexpected '}'; expected '[', '{', or a literal)"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(MachineFile, ValidatingAFileOnDiskKeepsItsMachines) {
    // The process id keeps test processes that run at the same time from writing to one file.
    const std::string path = testing::TempDir() + "ap_machine-" + std::to_string(::getpid()) + ".prefab.json";
    {
        // The inner scope closes the stream, so the text is flushed to disk before the validator
        // opens it.
        std::ofstream out(path);
        out << GoodFile().dump(2);
    }
    engine::ValidatedData data;
    const engine::ValidationReport report = engine::ValidateDataFile(path, &data);
    EXPECT_TRUE(report.findings.empty()) << testing::PrintToString(report.Lines());
    ASSERT_EQ(data.roots.size(), 1u);
    // The pointer leads into the objects held by data, so data has to stay alive while it is used.
    auto* machine = data.roots[0]->Find("Hero_SM")->GetComponent<StateMachineData>();
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->stateDatas.size(), 2u);
    std::remove(path.c_str());
}

// A machine that reaches a scene through a template instance is checked too: as the instance
// built it (overrides applied), each finding at the instance's path (or its override's), with the
// object named inside the template.
class MachineInInstance : public testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::path(testing::TempDir()) / ("ap_instances-" + std::to_string(::getpid()));
        // Needed first, since opening an output stream does not create missing directories.
        std::filesystem::create_directories(root_ / "Units");
        // The template has two faults of its own: Walk is ToState without a target, and slow has a
        // null speed. The states have ids, so a scene can override them as "2.field" or "3.field";
        // the actions have none. The temporary stream closes at the end of the statement, so the
        // file is complete before it is read.
        std::ofstream(root_ / "Units" / "Walker.prefab.json") << R"({
          "nodes": [{
            "name": "Walker",
            "children": [{
              "name": "Walker_SM",
              "components": [{"$type": "ActionPlayer.StateMachineData", "id": 1}],
              "children": [
                {"name": "Walk",
                 "components": [{"$type": "ActionPlayer.StateData", "id": 2, "nextType": "ToState",
                                 "frameCount": 2, "frameRate": 32}],
                 "children": [
                   {"name": "step", "components": [{"$type": "aptest.Trace",
                      "actionData": {"actionName": "step", "start": 0, "end": 1}}]},
                   {"name": "slow", "components": [{"$type": "ActionPlayer.TweakSpeedActionData",
                      "actionData": {"start": 0, "end": 2}, "speed": null}]}]},
                {"name": "Rest",
                 "components": [{"$type": "ActionPlayer.StateData", "id": 3, "nextType": "LoopForever"}]}]
            }]
          }]
        })";
        // Lets the scene's "Units/Walker" resolve to the file just written below this directory.
        engine::Resources::SetRoot(root_);
    }
    void TearDown() override {
        // Unloading comes first so that nothing loaded from this root stays cached once its files
        // are gone.
        engine::Resources::UnloadAll();
        engine::Resources::SetRoot({});
        std::filesystem::remove_all(root_);
    }
    std::filesystem::path root_;
};

TEST_F(MachineInInstance, FindingsNameTheInstanceAndThePlaceInTheTemplate) {
    // Ground takes index 0, so a finding about the instance must say /nodes/1. The overrides add
    // two faults that the template lacks: a frame rate of 0, and a second state called Walk, which
    // collides with the name the first state gets from its node.
    const engine::ValidationReport report = engine::ValidateDataText(R"({"nodes": [
        {"name": "Ground"},
        {"template": "Units/Walker", "name": "W1", "overrides": {"2.frameRate": 0, "3.stateName": "Walk"}}]})",
                                                                     "battle.scene.json");
    const std::string in = " (in template 'Units/Walker': ";
    // A finding about an overridden field points at the override that set it. The others point at
    // the instance and add the place inside the template: by id where the object has one, as for
    // state 2, otherwise by type and node path, as for the slow action.
    EXPECT_EQ(
        report.Lines(),
        (Lines{"battle.scene.json:/nodes/1/overrides/2.frameRate: warning: frame rate below 1 taken as 1",
               "battle.scene.json:/nodes/1: warning: ToState without nextStateData: the default state "
               "follows" +
                   in + "id 2, field nextStateData)",
               "battle.scene.json:/nodes/1: error: no speed source" + in +
                   "ActionPlayer.TweakSpeedActionData on node 'Walker_SM/Walk/slow', field speed)",
               "battle.scene.json:/nodes/1/overrides/3.stateName: warning: state name 'Walk' is used twice; "
               "this later state owns it"}));
    // The missing speed source is the one error; the other three findings are warnings.
    EXPECT_EQ(report.errorCount(), 1u);

    // The template on its own reports the same machine at its own paths.
    const engine::ValidationReport own = engine::ValidateDataFile(root_ / "Units" / "Walker.prefab.json");
    // Checked directly, the template shows its own two faults at ordinary document paths. The
    // frame rate and duplicate name findings are absent because they came from the scene's
    // overrides, which did not alter the template.
    const std::string file = (root_ / "Units" / "Walker.prefab.json").string();
    EXPECT_EQ(
        own.Lines(),
        (Lines{
            file + ":/nodes/0/children/0/children/0/components/0/nextStateData: warning: ToState without "
                   "nextStateData: the default state follows",
            file + ":/nodes/0/children/0/children/0/children/1/components/0/speed: error: no speed source"}));
}

}  // namespace
