/*
 * Runs the validator over scene, template and asset texts and compares the lines of its report,
 * whole and in order, with the expected ones. The fixture writes one template that the scene texts
 * instantiate, and a table of texts goes through one parameterised test. The tests after it
 * compare validating with loading, look at the objects a validation builds, and add checks and
 * computed fields. The label check is registered before main, so other tests' validations meet it
 * too; it picks its files by name to stay silent there.
 */
#include "engine/validate.h"

#include <typeinfo>

#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/support/temp_assets.h"
#include "engine/support/test_types.h"

namespace {

using Strings = std::vector<std::string>;

// The expected lines below rest on these ids. "S/11" reaches the probe through an instance named
// S, "11.count" overrides a field of that probe, and 13 is left free for the case of an unknown
// id. The tracer has no id, so a finding about it has to be named by its type and node instead.
constexpr const char* kSpark = R"({"nodes": [
    {"name": "Spark", "id": 10,
     "components": [{"$type": "Test.Probe", "id": 11, "label": "spark", "target": {"$ref": 12}}],
     "children": [{"name": "glow", "id": 12, "components": [{"$type": "Test.Tracer"}]}]}]})";

class ValidateTest : public enginetest::EngineTest {
protected:
    // The base is set up first, then the template is written. The test framework makes a new
    // fixture object for each test, so each one starts with an assets folder of its own that holds
    // this template.
    void SetUp() override {
        EngineTest::SetUp();
        assets_.Write("Prefabs/Spark.prefab.json", kSpark);
    }
    enginetest::TempAssets assets_;
};

// One row of the table. The text is handed over in memory and `file` is only the name that goes
// with it; its ending still matters, because a tree named ".asset.json" or an asset named
// ".scene.json" is itself an error.
struct FileCase {
    const char* name;
    const char* file;
    const char* text;
    // Findings made while the nodes are built come first, then those from reading component
    // fields, then the complaint about a value that was read but is not allowed. So
    // "/nodes/3/template" stands before "/nodes/0/components/0/count". Override keys are reported
    // in sorted order, not as written: "10.position" comes first though it is last in its text. An
    // empty list means the report must be empty.
    Strings lines;  // every finding, in order; the file name is left out
};

// The test framework finds this by argument-dependent lookup, so it must stay in the namespace of
// FileCase. A failing case then shows its name instead of the raw bytes of the struct.
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class ValidatesFiles : public ValidateTest, public ::testing::WithParamInterface<FileCase> {};

// Each report line is reduced to what does not depend on the case's file name or the run, then the
// whole list is compared, so an extra, a missing or a moved finding fails the case.
TEST_P(ValidatesFiles, ReportsEveryFindingInOrder) {
    const FileCase& c = GetParam();
    engine::ValidationReport report;
    // The report is declared outside the macro because the assignment happens in a block of the
    // macro's own. Bad input must come back as findings, never as an exception.
    ASSERT_NO_THROW(report = engine::ValidateDataText(c.text, c.file));
    Strings lines;
    for (const std::string& line : report.Lines()) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. With the file name and its colon cut off, "Level.scene.json:/nodes/1:
        // error: ..." becomes "/nodes/1: error: ...".
        ASSERT_EQ(line.rfind(std::string(c.file) + ":", 0), 0u) << line;
        std::string rest = line.substr(std::string(c.file).size() + 1);
        // A missing resource is named with the assets folder, which differs per run.
        if (auto at = rest.find(assets_.root().string()); at != std::string::npos)
            rest.replace(at, assets_.root().string().size(), "ASSETS");
        lines.push_back(rest);
    }
    EXPECT_EQ(lines, c.lines);
    // The expected verdict is derived from the expected lines, so the two cannot disagree.
    // Warnings alone leave the report ok: TreeUnderAnyName has one finding, a warning, and must
    // still pass.
    bool errors = false;
    for (const std::string& line : c.lines) errors = errors || line.find(": error: ") != std::string::npos;
    EXPECT_EQ(report.ok(), !errors);
    EXPECT_TRUE(TakeTrace().empty()) << "validation runs no hook";
    // Even a text that describes a scene must not leave one behind in the scene manager.
    EXPECT_EQ(engine::SceneManager::sceneCount(), 0);
}

// Shared by two cases: an object with neither key and a text that is no object at all get the same
// answer.
const char* const kExpected =
    "/: error: expected a node tree (an object with \"nodes\") or a data asset (an object with \"$type\")";

// HostileNumbers uses values that would look harmless after wrapping: 4294967296 is 2^32, which is
// layer 0 in 32 bits, and 18446744073709551611 is 2^64 - 5, which is -5. In SeveralFaults, "$ref"
// 2 and "Gone/11" point at objects that failed to build and add no line, while 77 names nothing in
// the file and does. In NumberBeyondDouble the wrong "count" goes unreported, because 1e999 ends
// the reading before any field is looked at. Case names become test names, so they must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Files, ValidatesFiles,
    ::testing::Values(
        FileCase{
            "Scene",
            "Level.scene.json",
            R"({"nodes": [{"name": "a", "id": 1, "components": [{"$type": "Test.Probe", "target": {"$ref": 1},
                     "peer": {"$ref": "S/11"}}]}, {"template": "Prefabs/Spark", "name": "S"}]})",
            {}},
        FileCase{"Template", "Spark.prefab.json", kSpark, {}},
        FileCase{"DataAsset",
                 "Settings.asset.json",
                 R"({"$type": "Test.Settings", "title": "t", "prefab": {"$asset": "Prefabs/Spark"}})",
                 {}},
        // The content decides; a name that tells nothing is no reason to stop at the syntax.
        FileCase{"TreeUnderAnyName",
                 "level.json",
                 R"({"nodes": [{"name": "a", "speed": 1}]})",
                 {"/nodes/0/speed: warning: unknown field 'speed'"}},
        FileCase{"AssetUnderAnyName",
                 "settings.json",
                 R"({"$type": "Test.Settings", "levels": "many"})",
                 {"/levels: error: expected a list, got a string"}},
        FileCase{"UnknownShape", "notes.json", R"({"title": "x"})", {kExpected}},
        FileCase{"NoObjectAtAll", "Level.scene.json", "[1, 2]", {kExpected}},
        FileCase{"TemplateWithTwoRoots",
                 "Two.prefab.json",
                 R"({"nodes": [{}, {}]})",
                 {"/nodes: error: a template has exactly one root node"}},
        FileCase{"AssetInASceneFile",
                 "Level.scene.json",
                 R"({"$type": "Test.Settings", "title": 1})",
                 {"/: error: a data asset in a file named '.scene.json', which loading reads as a scene",
                  "/title: error: expected a string, got a number"}},
        FileCase{
            "TreeInAnAssetFile",
            "Data.asset.json",
            R"({"nodes": []})",
            {"/: error: a node tree in a file named '.asset.json', which loading reads as a data asset"}},
        FileCase{"UnregisteredAssetClass",
                 "Data.asset.json",
                 R"({"$type": "Nope", "x": 1})",
                 {"/$type: error: type 'Nope' is not registered"}},
        // Every fault of the file, each at its place; a reference to an object that could not be
        // built stays empty without a second fault.
        FileCase{
            "SeveralFaults",
            "Level.scene.json",
            R"({"format": 2, "extra": 1, "nodes": [
                     {"name": 5, "layer": "Nowhere", "components": [
                        {"$type": "Test.Probe", "id": 1, "count": "x", "speed": 1e39, "peer": {"$ref": 2}},
                        {"$type": "Nope", "id": 2},
                        {"$type": "Test.Probe", "enabled": 1, "count": -1}]},
                     "not a node",
                     {"id": 1, "children": {"name": "x"}},
                     {"template": "Prefabs/Missing", "name": "Gone"},
                     {"components": [{"$type": "Test.Probe", "peer": {"$ref": "Gone/11"}, "target": {"$ref": 77}}]}]})",
            {"/format: error: unsupported format 2 (this build reads format 1)",
             "/extra: warning: unknown field 'extra'",
             "/nodes/0/name: error: expected a string, got a number",
             "/nodes/0/layer: error: unknown layer 'Nowhere'",
             "/nodes/0/components/1/$type: error: type 'Nope' is not registered",
             "/nodes/0/components/2/enabled: error: expected a boolean",
             "/nodes/1: error: expected a node object", "/nodes/2/id: error: id 1 is used twice in this file",
             "/nodes/2/children: error: expected a list of nodes",
             "/nodes/3/template: error: no resource 'Prefabs/Missing' under ASSETS",
             "/nodes/0/components/0/count: error: expected an integer, got a string",
             "/nodes/0/components/0/speed: error: number 1e+39 is out of the float range (expected at most "
             "about 3.4e38)",
             "/nodes/4/components/0/target: error: $ref 77 names no object of this file",
             "/nodes/0/components/2: error: count must not be negative"}},
        FileCase{"FaultsOfTemplateInstances",
                 "Level.scene.json",
                 R"({"nodes": [{"template": "Prefabs/Spark", "name": 3, "active": "yes", "overrides": {
                     "11.count": "many", "12.layer": 99, "13.label": "x", "label": 1, "11.enabled": 0,
                     "11.cuont": 2, "10.position": [1]}}]})",
                 {"/nodes/0/name: error: expected a string", "/nodes/0/active: error: expected a boolean",
                  "/nodes/0/overrides/10.position: error: expected [x, y, z], got [1]",
                  "/nodes/0/overrides/11.enabled: error: expected a boolean",
                  "/nodes/0/overrides/12.layer: error: expected a layer 0..31 or a layer name, got 99",
                  "/nodes/0/overrides/13.label: error: the template has no object with id 13",
                  "/nodes/0/overrides/label: error: an override key is \"<id>.<field>\"",
                  // Component fields are read with the component's other fields, after the overrides.
                  "/nodes/0/overrides/11.count: error: expected an integer, got a string",
                  "/nodes/0/overrides/11.cuont: warning: unknown field 'cuont'"}},
        FileCase{
            "HostileNumbers",
            "Level.scene.json",
            R"({"nodes": [{"id": 18446744073709551615, "layer": 4294967296, "components": [
                     {"$type": "Test.Probe", "count": 18446744073709551611, "list": [1, 1e300], "small": 1e10}]}]})",
            {"/nodes/0/id: error: expected an id 0..9223372036854775807, got 18446744073709551615",
             "/nodes/0/layer: error: expected a layer 0..31 or a layer name, got 4294967296",
             "/nodes/0/components/0/count: error: integer 18446744073709551611 is out of range (expected "
             "-2147483648..2147483647)",
             "/nodes/0/components/0/list/1: error: integer 1e+300 is out of range (expected "
             "-2147483648..2147483647)",
             "/nodes/0/components/0/small: error: integer 10000000000 is out of range (expected "
             "-32768..32767)"}},
        FileCase{
            "NumberBeyondDouble",
            "Level.scene.json",
            R"({"nodes": [{"components": [{"$type": "Test.Probe", "speed": 1e999, "count": "x"}]}]})",
            {"/nodes/0/components/0/speed: error: number 1e999 is out of range (a number is at most about "
             "1.8e308)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The same file goes through both routes: validation collects all its faults, loading throws at
// one and must leave nothing behind.
TEST_F(ValidateTest, LoadingTheSameFileStillStopsAtTheFirstFaultAndChangesNothing) {
    assets_.Write("Scenes/Faulty.scene.json", R"({"nodes": [
        {"components": [{"$type": "Test.Probe", "count": "x"}, {"$type": "Nope"}]}, "not a node"]})");
    const auto report = engine::ValidateDataFile(assets_.root() / "Scenes/Faulty.scene.json");
    // The three are the text given for "count", the unregistered type and the list entry that is
    // not a node.
    EXPECT_EQ(report.errorCount(), 3u);
    try {
        engine::SceneManager::LoadScene("Faulty");
        // This records a failure and returns from the test without throwing a DataError, so the
        // handler below cannot hide it.
        FAIL() << "the scene loaded";
    } catch (const engine::DataError& e) {
        // The bad "count" stands earlier in the file, yet loading stops at the type: component
        // types are resolved while the nodes are built, and fields are read only after that.
        EXPECT_EQ(e.path(), "/nodes/0/components/1/$type");
    }
    EXPECT_EQ(engine::SceneManager::sceneCount(), 0);
    EXPECT_TRUE(TakeTrace().empty());
}

TEST_F(ValidateTest, DirectoriesAndMissingFilesAreNamedAndNothingIsRead) {
    // The file inside is broken on purpose. If the validator went into the folder, a finding about
    // this file would show up in the lines compared below.
    assets_.Write("Folder/inside.scene.json", R"({"nodes": "broken"})");
    EXPECT_EQ(
        engine::ValidateDataFile(assets_.root() / "Folder").Lines(),
        (Strings{(assets_.root() / "Folder").string() + ":/: error: this is a directory, not a data file"}));
    // A path that cannot be read gives a finding at "/" like any other fault, so a caller has one
    // kind of result to handle.
    EXPECT_EQ(engine::ValidateDataFile(assets_.root() / "none.scene.json").Lines(),
              (Strings{(assets_.root() / "none.scene.json").string() + ":/: error: no such file"}));
}

TEST_F(ValidateTest, TheBuiltObjectsCanBeKept) {
    // Passing this as the last argument hands the built objects to the caller, who can use them
    // after the call has returned.
    engine::ValidatedData scene;
    EXPECT_TRUE(engine::ValidateDataText(R"({"nodes": [{"template": "Prefabs/Spark", "name": "S"}]})",
                                         "s.json", &scene)
                    .ok());
    ASSERT_EQ(scene.roots.size(), 1u);
    EXPECT_EQ(scene.roots[0]->name(), "S");
    // The text names only the template, so finding "glow" shows that the instance was really built
    // with its children.
    EXPECT_NE(scene.roots[0]->Find("glow"), nullptr);

    engine::ValidatedData asset;
    EXPECT_TRUE(
        engine::ValidateDataText(R"({"$type": "Test.Settings", "title": "t"})", "a.json", &asset).ok());
    // The asset is held by a base type. The cast gives null for any other class, so it is asserted
    // before the title is read.
    auto* settings = dynamic_cast<enginetest::Settings*>(asset.asset.get());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->title, "t");
}

// A check a higher layer adds: it flags probes labelled "flagged" and names every plain tracer,
// in the files it is meant for only (checks are added for the whole program).
class LabelCheck final : public engine::DataCheck {
public:
    // Runs before Built and notes every probe's label. The template says "spark" and the scene
    // overrides it with "flagged", so the labels noted here also show that overrides have been
    // applied by this time.
    void FieldsRead(engine::ValidationContext& context) override {
        // One file name makes the check itself fail, for the test that expects such a failure to
        // be reported as a finding.
        if (context.file() == "throwing.scene.json") throw engine::InvalidOperationException("cannot look");
        for (auto& root : context.roots())
            Visit(*root, [this](const engine::Object& o) {
                if (auto* p = dynamic_cast<const enginetest::Probe*>(&o))
                    labelsBeforeValidate_.push_back(p->label);
            });
    }
    void Built(engine::ValidationContext& context) override {
        if (context.file() != "checked.scene.json") return;
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(labelsBeforeValidate_, (Strings{"flagged", "flagged"}));
        for (auto& root : context.roots())
            Visit(*root, [&context](const engine::Object& o) {
                if (auto* p = dynamic_cast<const enginetest::Probe*>(&o); p && p->label == "flagged")
                    context.Error(*p, "label", "flagged probe");
                // typeid compares the exact class of the object, so a class derived from Tracer is
                // not counted; a dynamic_cast would let it in.
                if (typeid(o) == typeid(enginetest::Tracer)) context.Warning(o, "", "a tracer");
                // An empty field name puts the finding on the object as a whole instead of on one
                // of its fields.
                if (auto* n = dynamic_cast<const engine::Node*>(&o); n && n->name() == "glow")
                    context.Warning(o, "", "a glow");
            });
    }

private:
    template <class F>
    static void Visit(const engine::Node& node, const F& f) {
        f(node);
        for (auto& c : node.components()) f(*c);
        for (auto& child : node.children()) Visit(*child, f);
    }
    // Filled by FieldsRead and compared by Built, so both must be called on the same object.
    // FieldsRead adds labels for other files too; exactly two entries are therefore right only if
    // each validation gets a fresh check from the factory.
    Strings labelsBeforeValidate_;
};

// Registration happens as a side effect of initialising this constant, before main runs. The
// result is kept so that a test can assert that the name was still free.
const bool kLabelCheck =
    engine::RegisterDataCheck("enginetest.labels", [] { return std::make_unique<LabelCheck>(); });

TEST_F(ValidateTest, ChecksOfHigherLayersReportWhereTheObjectWasAuthored) {
    ASSERT_TRUE(kLabelCheck);
    EXPECT_FALSE(engine::RegisterDataCheck("enginetest.labels", [] {
        return std::make_unique<LabelCheck>();
    })) << "a name is taken once";
    const auto report = engine::ValidateDataText(R"({"nodes": [
        {"template": "Prefabs/Spark", "name": "S", "overrides": {"11.label": "flagged"}},
        {"name": "local", "components": [{"$type": "Test.Probe", "label": "flagged"}]}]})",
                                                 "checked.scene.json");
    const std::string in = " (in template 'Prefabs/Spark': ";
    // The override was written in the scene, so its finding points at that very key. The glow and
    // the tracer were written in the template, so theirs point at the instance, with the place
    // inside the template in brackets: by id where there is one, otherwise by type and node name.
    EXPECT_EQ(report.Lines(),
              (Strings{"checked.scene.json:/nodes/0/overrides/11.label: error: flagged probe",
                       "checked.scene.json:/nodes/0: warning: a glow" + in + "id 12)",
                       "checked.scene.json:/nodes/0: warning: a tracer" + in + "Test.Tracer on node 'glow')",
                       "checked.scene.json:/nodes/1/components/0/label: error: flagged probe"}));
}

TEST_F(ValidateTest, ACheckThatFailsIsAFindingOfTheFile) {
    // A scene without nodes has no fault of its own, so the only line can come from the failing
    // check. It carries the check's name, the exception's class and its message.
    const auto report = engine::ValidateDataText(R"({"nodes": []})", "throwing.scene.json");
    EXPECT_EQ(report.Lines(), (Strings{"throwing.scene.json:/: error: the check 'enginetest.labels' failed: "
                                       "InvalidOperationException: cannot look"}));
}

// Fields an authoring tool computes are known to the type that declares them, and only to it.
TEST_F(ValidateTest, DeclaredComputedFieldsAreNoUnknownFields) {
    engine::DeclareComputedFields("Test.Tracer", {"cachedTable"});
    EXPECT_EQ(engine::ComputedFieldsOf("Test.Tracer"), (Strings{"cachedTable"}));
    EXPECT_TRUE(engine::ComputedFieldsOf("Test.Probe").empty());
    // Both components carry the same field, but it was declared for the tracer alone, so just the
    // second one, at components/1, gets the warning.
    const auto report = engine::ValidateDataText(R"({"nodes": [{"components": [
        {"$type": "Test.Tracer", "cachedTable": [1, 2]}, {"$type": "Test.Probe", "cachedTable": [1, 2]}]}]})",
                                                 "computed.scene.json");
    EXPECT_EQ(report.Lines(),
              (Strings{"computed.scene.json:/nodes/0/components/1/cachedTable: warning: unknown field "
                       "'cachedTable'"}));
}

TEST(DataFaultTest, LinesShowControlBytesEscaped) {
    // A raw line break in a file name would tear one finding into two lines. It has to come out as
    // a backslash and an n, and the escape byte 0x1B as \x1B with capital digits.
    const engine::DataFault fault{engine::DataFault::Severity::Warning, "a\nb.json", "/x\x1b", "bad"};
    EXPECT_EQ(fault.Line(), "a\\nb.json:/x\\x1B: warning: bad");
    // The length is given because a string made from the bare literal would end at the null byte,
    // and there would be nothing to escape. The empty path is shown as "/".
    const engine::DataFault whole{engine::DataFault::Severity::Error, "f", "", std::string("nul\0", 4)};
    EXPECT_EQ(whole.Line(), "f:/: error: nul\\x00");
}

}  // namespace
