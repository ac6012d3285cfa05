// Reading a data asset (an .asset.json document: one object with a registered "$type") into a new
// object, the same way for loading and for validation.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/asset.h"
#include "engine/serializer.h"

namespace engine {

/// The data asset `data` describes, named `name`, its fields read and OnAfterLoad run. Throws
/// DataError naming `file` (also for an engine exception thrown by OnAfterLoad). In the collecting
/// mode (`options.faults`) every fault is recorded instead, and a document that names no data
/// asset class gives nullptr.
std::unique_ptr<Asset> ReadDataAsset(const nlohmann::json& data, const std::string& file,
                                     const std::string& name = {}, const ReadOptions& options = {});

}  // namespace engine
