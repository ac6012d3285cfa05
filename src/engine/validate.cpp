#include "engine/validate.h"

#include <fstream>
#include <sstream>

#include "engine/data_asset_reader.h"
#include "engine/detail/scene_builder.h"
#include "engine/node.h"
#include "engine/serializer.h"

namespace engine {
namespace {

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

ValidationReport ValidateDataText(std::string_view text, const std::string& file) {
    ValidationReport report;
    try {
        const nlohmann::json data = ParseJson(text, file);
        const std::string name = std::filesystem::path(file).filename().string();
        if (EndsWith(name, ".scene.json") || EndsWith(name, ".prefab.json")) {
            detail::BuiltTree tree = detail::BuildTree(data, file, &report.warnings);
            if (EndsWith(name, ".prefab.json") && tree.roots.size() != 1)
                throw DataError(file, "/nodes", "a template has exactly one root node");
        } else if (EndsWith(name, ".asset.json")) {
            ReadOptions options;
            options.warnings = &report.warnings;
            ReadDataAsset(data, file, std::filesystem::path(file).filename().string(), options);
        }
    } catch (const std::exception& e) {
        report.errors.push_back(e.what());
    }
    return report;
}

ValidationReport ValidateDataFile(const std::filesystem::path& path) {
    const std::string file = path.string();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        ValidationReport report;
        report.errors.push_back("cannot read " + file);
        return report;
    }
    return ValidateDataText(text.str(), file);
}

}  // namespace engine
