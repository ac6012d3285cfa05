#include "engine/validate.h"

#include <memory>

#include "engine/asset.h"
#include "engine/detail/scene_builder.h"
#include "engine/node.h"
#include "engine/serializer.h"
#include "engine/type_registry.h"

namespace engine {
namespace {

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void ValidateAsset(const nlohmann::json& data, const std::string& file, ValidationReport& report) {
    if (!data.is_object() || !data.contains("$type") || !data["$type"].is_string())
        throw DataError(file, "", "a data asset is an object with \"$type\"");
    const std::string type = data["$type"].get<std::string>();
    const TypeInfo* info = TypeRegistry::Find(type);
    if (info == nullptr) throw DataError(file, "/$type", "type '" + type + "' is not registered");
    if (info->kind != TypeKind::Asset)
        throw DataError(file, "/$type", "type '" + type + "' is not a data asset class");
    std::unique_ptr<Authored> asset(info->create());
    ReadOptions options;
    options.warnings = &report.warnings;
    ReadFields(*asset, data, file, "", options);
    if (auto* a = dynamic_cast<Asset*>(asset.get())) {
        try {
            a->OnAfterLoad();
        } catch (const DataError&) {
            throw;
        } catch (const Exception& e) {
            throw DataError(file, "", e.what());
        }
    }
}

}  // namespace

ValidationReport ValidateDataFile(const std::filesystem::path& path) {
    ValidationReport report;
    const std::string file = path.string();
    try {
        const nlohmann::json data = ReadJsonFile(file, file);
        const std::string name = path.filename().string();
        if (EndsWith(name, ".scene.json") || EndsWith(name, ".prefab.json")) {
            detail::BuiltTree tree = detail::BuildTree(data, file, &report.warnings);
            if (EndsWith(name, ".prefab.json") && tree.roots.size() != 1)
                throw DataError(file, "/nodes", "a template has exactly one root node");
        } else if (EndsWith(name, ".asset.json")) {
            ValidateAsset(data, file, report);
        }
    } catch (const std::exception& e) {
        report.errors.push_back(e.what());
    }
    return report;
}

}  // namespace engine
