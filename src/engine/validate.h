// Checks a data file (scene, template, data asset or plain JSON) the way loading would, without
// running anything.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ValidationReport {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    bool ok() const { return errors.empty(); }
};

/// Checks the file; the kind follows its name (.scene.json, .prefab.json, .asset.json, else plain JSON).
ValidationReport ValidateDataFile(const std::filesystem::path& file);
/// The same for a file's text; `file` names it in the findings and decides its kind.
ValidationReport ValidateDataText(std::string_view text, const std::string& file);

}  // namespace engine
