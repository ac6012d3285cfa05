// Checks a data file (scene, template, data asset or plain JSON) the way loading would, without
// running anything.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct ValidationReport {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    bool ok() const { return errors.empty(); }
};

ValidationReport ValidateDataFile(const std::filesystem::path& file);

}  // namespace engine
