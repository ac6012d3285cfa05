// Checks data files (scenes, templates, data assets) the way loading reads them, without running
// anything, and reports every fault with its file and JSON path, not only the first. Layers above
// the engine add their own checks of what a file builds (RegisterDataCheck), so that one validator
// knows everything the game reads.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/asset.h"
#include "engine/node.h"
#include "engine/serializer.h"

namespace engine {

namespace detail {
struct BuiltTree;
}

struct ValidationReport {
    /// Every error and warning, in the order they were found.
    std::vector<DataFault> findings;

    std::size_t errorCount() const;
    std::size_t warningCount() const;
    bool ok() const { return errorCount() == 0; }
    /// One line per finding: "FILE:PATH: error: MESSAGE" or "FILE:PATH: warning: MESSAGE".
    std::vector<std::string> Lines() const;
};

/// What a validated file was read into, kept when the caller asks for it.
struct ValidatedData {
    std::vector<std::unique_ptr<Node>> roots;  // a scene or template: detached, never activated
    std::unique_ptr<Asset> asset;              // a data asset
};

/// What a check sees of one file, and where it reports.
class ValidationContext {
public:
    ValidationContext(std::string file, std::vector<DataFault>& findings);

    const std::string& file() const { return file_; }
    /// The roots a scene or template file built (none for a data asset).
    const std::vector<std::unique_ptr<Node>>& roots() const;
    /// The data asset of the file, else nullptr.
    Asset* asset() const { return asset_; }
    /// The JSON object `object` was read from in this file; nullptr for the objects a template
    /// instance brought, and for anything the file did not build.
    const nlohmann::json* DataOf(const Object& object) const;

    /// A finding about `object` (or its field `field`, a pointer relative to the object such as
    /// "actionData/start"), located where it was authored: its JSON
    /// path in this file; for an object a template instance brought, the instance's path (or the
    /// override's), with the object named inside the template at the end of the message.
    void Report(DataFault::Severity severity, const Object& object, std::string_view field,
                const std::string& message);
    void Error(const Object& object, std::string_view field, const std::string& message) {
        Report(DataFault::Severity::Error, object, field, message);
    }
    void Warning(const Object& object, std::string_view field, const std::string& message) {
        Report(DataFault::Severity::Warning, object, field, message);
    }

    // Set by the validator as the file is read.
    void set_tree(const detail::BuiltTree* tree) { tree_ = tree; }
    void set_asset(Asset* asset) { asset_ = asset; }

private:
    std::string file_;
    std::vector<DataFault>& findings_;
    const detail::BuiltTree* tree_ = nullptr;
    Asset* asset_ = nullptr;
};

/// A check of what one file builds; a fresh one is made for every file.
class DataCheck {
public:
    virtual ~DataCheck() = default;
    /// A scene or template: every field is read and every reference resolved; no OnValidate has
    /// run yet, so the values are as authored.
    virtual void FieldsRead(ValidationContext&) {}
    /// The file is built: OnValidate (or a data asset's OnAfterLoad) has run.
    virtual void Built(ValidationContext& context) = 0;
};

/// Adds a check to every validation, run after the engine's own reading in name order. A second
/// registration under the same name changes nothing and returns false.
bool RegisterDataCheck(const std::string& name, std::function<std::unique_ptr<DataCheck>()> make);

/// Fields an authoring tool computes for a component type (keyframe tables, index lists): a file
/// may carry them, so loading takes them for no field of the type (no "unknown field" warning), and
/// the type's own data check compares them with what it computes. Declaring again adds names.
void DeclareComputedFields(const std::string& typeName, const std::vector<std::string>& fields);
/// The computed fields declared for `typeName`; empty when none.
std::vector<std::string> ComputedFieldsOf(const std::string& typeName);

/// Checks a data file. Its kind follows its parsed content: an object with "$type" is a data
/// asset, an object with "nodes" a node tree (a scene, or a template when the file is named
/// ".prefab.json", which then has exactly one root). A file named as one kind (".scene.json",
/// ".prefab.json", ".asset.json") must hold that kind. A directory is refused unread.
ValidationReport ValidateDataFile(const std::filesystem::path& file, ValidatedData* built = nullptr);
/// The same for a file's text; `file` names it in the findings.
ValidationReport ValidateDataText(std::string_view text, const std::string& file,
                                  ValidatedData* built = nullptr);
/// The same for a parsed document.
ValidationReport ValidateDocument(const nlohmann::json& document, const std::string& file,
                                  ValidatedData* built = nullptr);

}  // namespace engine
