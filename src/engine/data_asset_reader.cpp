#include "engine/data_asset_reader.h"
#include "engine/exception.h"

#include "engine/type_registry.h"

namespace engine {

std::unique_ptr<Asset> ReadDataAsset(const nlohmann::json& data, const std::string& file,
                                     const std::string& name, const ReadOptions& options) {
    if (!data.is_object() || !data.contains("$type") || !data["$type"].is_string())
        throw DataError(file, "", "a data asset is an object with \"$type\"");
    const std::string type = data["$type"].get<std::string>();
    const TypeInfo* info = TypeRegistry::Find(type);
    if (info == nullptr) throw DataError(file, "/$type", "type '" + type + "' is not registered");
    if (info->kind != TypeKind::Asset)
        throw DataError(file, "/$type", "type '" + type + "' is not a data asset class");
    std::unique_ptr<Authored> created(info->create());
    auto* asset = dynamic_cast<Asset*>(created.get());
    if (asset == nullptr) throw DataError(file, "/$type", "type '" + type + "' is not a data asset class");
    created.release();
    std::unique_ptr<Asset> owned(asset);
    owned->set_name(name);
    ReadFields(*owned, data, file, JsonPath(), options);
    try {
        owned->OnAfterLoad();
    } catch (const DataError&) {
        throw;
    } catch (const Exception& e) {
        throw DataError(file, "", e.what());
    }
    return owned;
}

}  // namespace engine
