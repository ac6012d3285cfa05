// Log text built from what peers send: received bytes are quoted so that a log line never carries a
// raw NUL, a control byte or a broken UTF-8 sequence.
#pragma once

#include <string>
#include <string_view>

namespace client::Net {

/// `text` with every control byte (0x00-0x1F, 0x7F) and every byte that is not part of a valid UTF-8
/// sequence written as "\xNN"; valid UTF-8 (such as Chinese player names) is kept as it is. The
/// result contains no such byte, so escaping it again changes nothing.
std::string EscapeLogText(std::string_view text);

}  // namespace client::Net
