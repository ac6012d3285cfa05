/*
 * Reads a data file, decides from its content whether it is a node tree or a data asset, builds it
 * and runs the registered checks on the result. A file passes through ValidateDataFile,
 * ValidateDataText and ValidateDocument, and a caller may enter at any of the three. The engine's
 * reading, the ValidationContext and the CheckRun all append to the findings of one report, so
 * these stand in the order they were found. Data faults and standard exceptions caught on the way
 * become findings too. The check and computed-field tables are static and shared by all
 * validations, so a check must be registered before the validation that should run it.
 */
#include "engine/validate.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>

#include "engine/data_asset_reader.h"
#include "engine/detail/scene_builder.h"
#include "engine/log.h"

namespace engine {
namespace {

using nlohmann::json;
using Severity = DataFault::Severity;

// A function-local static, so that a registration made during static initialisation in another
// source file finds the map constructed. Its key order is the order in which the checks run.
std::map<std::string, std::function<std::unique_ptr<DataCheck>()>>& Checks() {
    static std::map<std::string, std::function<std::unique_ptr<DataCheck>()>> checks;
    return checks;
}

std::map<std::string, std::vector<std::string>, std::less<>>& ComputedFields() {
    static std::map<std::string, std::vector<std::string>, std::less<>> fields;
    return fields;
}

// The size is compared first because the unsigned subtraction would wrap for a string shorter than
// the suffix.
bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

enum class Kind { NodeTree, DataAsset, Unknown };

// A data asset names its class; a node tree lists nodes. "$type" decides, since an asset class
// may well have a field called "nodes".
Kind KindOf(const json& document) {
    if (!document.is_object()) return Kind::Unknown;
    if (document.contains("$type")) return Kind::DataAsset;
    if (document.contains("nodes")) return Kind::NodeTree;
    return Kind::Unknown;
}

// The kind loading reads a file of this name as, with the words for a message.
struct NamedKind {
    Kind kind;
    const char* suffix;
    const char* reader;
};

// Only the last path component counts: "UI/Shop.prefab.json" is a node tree by name. Any other
// ending gives nullopt, which puts no demand on the content.
std::optional<NamedKind> KindByName(const std::string& file) {
    const std::string name = std::filesystem::path(file).filename().string();
    if (EndsWith(name, ".scene.json")) return NamedKind{Kind::NodeTree, ".scene.json", "a scene"};
    if (EndsWith(name, ".prefab.json")) return NamedKind{Kind::NodeTree, ".prefab.json", "a template"};
    if (EndsWith(name, ".asset.json")) return NamedKind{Kind::DataAsset, ".asset.json", "a data asset"};
    return std::nullopt;
}

// The registered checks, made afresh for one file. A check that throws is itself a finding.
class CheckRun {
public:
    // Keeps references to both arguments, so they must outlive the run. The factories are called
    // here, outside the try in Each: one that throws ends the validation of this file in
    // ValidateDocument's handler.
    CheckRun(const std::string& file, std::vector<DataFault>& findings) : file_(file), findings_(findings) {
        for (auto& [name, make] : Checks()) checks_.emplace_back(name, make());
    }
    template <class Step>
    void Each(Step&& step) {
        // The same instances serve every call of Each, so a check can keep what it saw in
        // FieldsRead for Built. When one throws, its earlier findings stay and the next check
        // still runs.
        for (auto& [name, check] : checks_) {
            if (check == nullptr) continue;
            try {
                step(*check);
            } catch (const std::exception& e) {
                findings_.push_back(
                    {Severity::Error, file_, "", "the check '" + name + "' failed: " + ExceptionText(e)});
            }
        }
    }

private:
    const std::string& file_;
    std::vector<DataFault>& findings_;
    std::vector<std::pair<std::string, std::unique_ptr<DataCheck>>> checks_;
};

void ValidateTree(const json& document, const std::string& file, bool isTemplate, ValidationReport& report,
                  ValidatedData* built) {
    ValidationContext context(file, report.findings);
    CheckRun checks(file, report.findings);
    detail::BuildOptions options;
    options.faults = &report.findings;
    // Called from inside BuildTree, so the context and the checks have to exist before the build
    // starts.
    options.fieldsRead = [&](const detail::BuiltTree& tree) {
        context.set_tree(&tree);
        checks.Each([&](DataCheck& check) { check.FieldsRead(context); });
    };
    detail::BuiltTree tree = detail::BuildTree(document, file, options);
    // Counts the authored list, not the built roots: an empty list is reported as well as one with
    // two nodes.
    if (const auto nodes = document.find("nodes");
        isTemplate && nodes != document.end() && nodes->is_array() && nodes->size() != 1)
        report.findings.push_back({Severity::Error, file, "/nodes", "a template has exactly one root node"});
    // The callback saw the tree during the build; from here the checks must see the returned one.
    context.set_tree(&tree);
    checks.Each([&](DataCheck& check) { check.Built(context); });
    // Cleared before the roots are moved out, so that the context does not keep pointing at an
    // emptied tree.
    context.set_tree(nullptr);
    if (built != nullptr) built->roots = std::move(tree.roots);
}

void ValidateAsset(const json& document, const std::string& file, ValidationReport& report,
                   ValidatedData* built) {
    ReadOptions options;
    options.faults = &report.findings;
    std::unique_ptr<Asset> asset =
        ReadDataAsset(document, file, std::filesystem::path(file).filename().string(), options);
    // With nothing built there is nothing to check, and the caller's data is left as it was.
    if (asset == nullptr) return;
    ValidationContext context(file, report.findings);
    context.set_asset(asset.get());
    CheckRun checks(file, report.findings);
    // An asset gets only this step; FieldsRead is for node trees.
    checks.Each([&](DataCheck& check) { check.Built(context); });
    if (built != nullptr) built->asset = std::move(asset);
}

}  // namespace

std::size_t ValidationReport::errorCount() const {
    std::size_t n = 0;
    for (const DataFault& f : findings) n += f.isError() ? 1 : 0;
    return n;
}

// Whatever is not an error counts as a warning: five findings with two errors give three.
std::size_t ValidationReport::warningCount() const {
    return findings.size() - errorCount();
}

std::vector<std::string> ValidationReport::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(findings.size());
    for (const DataFault& f : findings) lines.push_back(f.Line());
    return lines;
}

ValidationContext::ValidationContext(std::string file, std::vector<DataFault>& findings)
    : file_(std::move(file)), findings_(findings) {}

const std::vector<std::unique_ptr<Node>>& ValidationContext::roots() const {
    // An empty list to refer to when there is no tree, since the result is a reference.
    static const std::vector<std::unique_ptr<Node>> none;
    return tree_ != nullptr ? tree_->roots : none;
}

// Null has three causes: no tree is set, the object has no recorded origin, or its origin carries
// no data.
const json* ValidationContext::DataOf(const Object& object) const {
    if (tree_ == nullptr) return nullptr;
    auto it = tree_->origins.find(&object);
    return it != tree_->origins.end() ? it->second.data : nullptr;
}

// With a tree, the path and the note come from where the object was authored. For a data asset the
// field itself is the path, "actionData/start" becoming "/actionData/start", and an empty field
// leaves the path empty.
void ValidationContext::Report(DataFault::Severity severity, const Object& object, std::string_view field,
                               const std::string& message) {
    detail::Location at;
    if (tree_ != nullptr)
        at = tree_->Locate(object, field);
    else if (!field.empty())
        at.path = "/" + std::string(field);
    findings_.push_back({severity, file_, at.path, message + at.note});
}

bool RegisterDataCheck(const std::string& name, std::function<std::unique_ptr<DataCheck>()> make) {
    return Checks().emplace(name, std::move(make)).second;
}

// Names keep the order of their first declaration: "a", "b" followed by "b", "c" gives "a", "b",
// "c".
void DeclareComputedFields(const std::string& typeName, const std::vector<std::string>& fields) {
    std::vector<std::string>& known = ComputedFields()[typeName];
    for (const std::string& field : fields)
        if (std::find(known.begin(), known.end(), field) == known.end()) known.push_back(field);
}

// Uses find, not indexing, so that asking about a type adds no entry for it. The result is a copy.
std::vector<std::string> ComputedFieldsOf(const std::string& typeName) {
    auto it = ComputedFields().find(typeName);
    return it != ComputedFields().end() ? it->second : std::vector<std::string>{};
}

ValidationReport ValidateDocument(const json& document, const std::string& file, ValidatedData* built) {
    ValidationReport report;
    try {
        const Kind kind = KindOf(document);
        const auto named = KindByName(file);
        if (kind == Kind::Unknown) {
            report.findings.push_back({Severity::Error, file, "",
                                       "expected a node tree (an object with \"nodes\") or a data asset (an "
                                       "object with \"$type\")"});
            return report;
        }
        // Reported without stopping: a "$type" document named "Shop.prefab.json" gets this error
        // and is then still checked as a data asset, so its other faults show in the same report.
        if (named && named->kind != kind)
            report.findings.push_back({Severity::Error, file, "",
                                       std::string(kind == Kind::DataAsset ? "a data asset" : "a node tree") +
                                           " in a file named '" + named->suffix +
                                           "', which loading reads as " + named->reader});
        if (kind == Kind::NodeTree)
            ValidateTree(document, file, named && std::string(named->suffix) == ".prefab.json", report,
                         built);
        else
            ValidateAsset(document, file, report, built);
    } catch (const DataError& e) {
        // A DataError carries its own file and path, which the general handler below would lose;
        // it has to be caught first.
        report.findings.push_back({Severity::Error, e.file(), e.path(), e.message()});
    } catch (const std::exception& e) {
        // Every fault of the data is collected above; this keeps anything else located too.
        report.findings.push_back({Severity::Error, file, "", "cannot check the file: " + ExceptionText(e)});
    }
    return report;
}

// Text that does not parse yields a report with that single finding, and no check runs.
ValidationReport ValidateDataText(std::string_view text, const std::string& file, ValidatedData* built) {
    json document;
    try {
        document = ParseJson(text, file);
    } catch (const DataError& e) {
        ValidationReport report;
        report.findings.push_back({Severity::Error, e.file(), e.path(), e.message()});
        return report;
    }
    return ValidateDocument(document, file, built);
}

ValidationReport ValidateDataFile(const std::filesystem::path& path, ValidatedData* built) {
    const std::string file = path.string();
    auto refuse = [&file](const std::string& message) {
        ValidationReport report;
        report.findings.push_back({Severity::Error, file, "", message});
        return report;
    };
    std::error_code ec;
    // The error code overload does not throw. A status that cannot be read passes both tests below
    // and is left to the opening of the file.
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) return refuse("no such file");
    // Tested before opening, because some platforms let a stream open a directory.
    if (status.type() == std::filesystem::file_type::directory)
        return refuse("this is a directory, not a data file");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // An empty file sets the fail bit of the output stream, not of the input, so it goes on to the
    // parser as empty text.
    if (in) text << in.rdbuf();
    if (!in || in.bad()) return refuse("cannot read the file");
    return ValidateDataText(text.str(), file, built);
}

}  // namespace engine
