// Culture-invariant number parsing and formatting for the text formats of the services (data files,
// sheets, comma-separated tables). Parsing follows the usual rules of these files: surrounding
// blanks (and a trailing carriage return) are allowed, a leading sign is allowed, anything else
// fails. The special values are written "NaN", "Infinity" and "-Infinity" and read back from those
// texts (with "+Infinity" too).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace core_detail {

std::string_view TrimBlanks(std::string_view text);

std::optional<int> ParseInt32(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);

/// Shortest text that reads back to the same value ("3", "0.1", "1E+20").
std::string FormatDouble(double value);
/// Shortest text that reads back to the same float.
std::string FormatFloat(float value);

}  // namespace core_detail
