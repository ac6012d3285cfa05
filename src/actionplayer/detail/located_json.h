// JSON text to a document, with every failure located: the byte where reading stopped and the
// JSON pointer of the value being read there. Nothing of the JSON library escapes as an exception.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace ActionPlayer::detail {

struct JsonFailure {
    std::size_t byte = 0;  // offset of the character where reading stopped
    std::string path;      // JSON pointer of the value being read, "" for the document itself
    std::string message;
};

/// Deeper documents are refused: the checks that walk them recurse.
inline constexpr std::size_t kMaxJsonDepth = 256;

/// Parses `text` into `document`; false with `failure` filled when the text is not a usable
/// document (a syntax error, a number beyond the range of a double, nesting beyond kMaxJsonDepth).
bool ParseLocatedJson(std::string_view text, nlohmann::json& document, JsonFailure& failure);

}  // namespace ActionPlayer::detail
