/*
 * Builds an asset from a JSON document: the "$type" string selects a registered class, its factory
 * makes the object, and then the name, the fields and the OnAfterLoad hook follow in that order. A
 * document without a usable class ends in the local fault function, which throws or, with
 * options.faults set, records the fault and gives null.
 */
#include "engine/data_asset_reader.h"
#include "engine/exception.h"

#include "engine/type_registry.h"

namespace engine {

std::unique_ptr<Asset> ReadDataAsset(const nlohmann::json& data, const std::string& file,
                                     const std::string& name, const ReadOptions& options) {
    // The class is the asset: without it nothing can be read, in either mode.
    auto fault = [&](const std::string& path, const std::string& message) -> std::unique_ptr<Asset> {
        if (options.faults == nullptr) throw DataError(file, path, message);
        options.faults->push_back({DataFault::Severity::Error, file, path, message});
        return nullptr;
    };
    if (!data.is_object() || !data.contains("$type") || !data["$type"].is_string())
        return fault("", "a data asset is an object with \"$type\"");
    const std::string type = data["$type"].get<std::string>();
    const TypeInfo* info = TypeRegistry::Find(type);
    if (info == nullptr) return fault("/$type", "type '" + type + "' is not registered");
    if (info->kind != TypeKind::Asset)
        return fault("/$type", "type '" + type + "' is not a data asset class");
    std::unique_ptr<Authored> created(info->create());
    auto* asset = dynamic_cast<Asset*>(created.get());
    if (asset == nullptr) return fault("/$type", "type '" + type + "' is not a data asset class");
    // The release waits until the cast has succeeded: before that, created still frees the object
    // on return, and afterwards owned is its single owner.
    created.release();
    std::unique_ptr<Asset> owned(asset);
    owned->set_name(name);
    ReadFields(*owned, data, file, JsonPath(), options);
    RunDataHook([&owned] { owned->OnAfterLoad(); }, file, JsonPath(), options.faults);
    return owned;
}

}  // namespace engine
