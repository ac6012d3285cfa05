// The one entry that turns a data file's text into JSON. Every engine loader (scenes, templates,
// data assets, preferences, validation) parses through it, and so should every loader above the
// engine: whatever the text holds, the only failure is a located DataError.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/data_error.h"

namespace engine {

/// Lists and objects may nest this deep in a data file (the outermost one is level 1). Deeper
/// data is refused at parse time, so no reader ever walks it.
inline constexpr std::size_t kMaxJsonDepth = 256;

/// Parses the text of the data file `file` (the name errors show). Throws DataError, located by
/// the JSON path where the text went wrong, for bad syntax, nesting deeper than kMaxJsonDepth and
/// numbers beyond the double range ("1e999"). Only running out of memory escapes as bad_alloc.
nlohmann::json ParseJson(std::string_view text, const std::string& file);
/// Reads and parses a JSON file. Throws IOException when it cannot be read, DataError when bad.
nlohmann::json ReadJsonFile(const std::string& filePath, const std::string& displayName);

/// The value as a signed 64-bit integer, when it is a JSON integer inside that range (a number
/// such as 18446744073709551615 is not: it never wraps to a negative value).
std::optional<std::int64_t> JsonInteger(const nlohmann::json& value);

/// Short text of a value for a message: its JSON form, cut to about 80 characters.
std::string JsonExcerpt(const nlohmann::json& value);

}  // namespace engine
