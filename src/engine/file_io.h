// Whole-file reads and crash-safe writes for files in the persistent data folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Writes `bytes` to a temporary file beside `path`, syncs it and renames it over `path`, so the
/// file holds either its old or its new content, never a mix. Throws IOException.
void WriteFileAtomically(const std::string& path, std::string_view bytes);
/// The file's content, or nothing when it does not exist or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace engine
