// Control bytes taken from data (a NUL in a name, a line break in a key) are shown as escapes
// wherever a message or log line quotes that data, so one entry stays one readable line.
#pragma once

#include <string>
#include <string_view>

namespace engine {

/// `text` with every control byte (0x00-0x1F, 0x7F) written as an escape: "\n", "\r", "\t", and
/// "\xHH" for the others. Every other byte is kept as it is.
std::string EscapeControlBytes(std::string_view text);

/// True when `text` holds a byte EscapeControlBytes would rewrite.
bool HasControlBytes(std::string_view text);

}  // namespace engine
