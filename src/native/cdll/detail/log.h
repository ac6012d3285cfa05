// The library's log sink, set by registerLog.
#pragma once

#include <string>

namespace cdll {

void SetLogSink(void (*sink)(const char*));
/// Sends one text to the registered sink, escaped; never throws.
void Log(const std::string& text) noexcept;
/// `text` with every control byte (0x00-0x1F, 0x7F) and every byte outside a valid UTF-8 sequence
/// written as "\xNN": no text the library logs carries a raw NUL or control byte.
std::string EscapeText(const std::string& text);

}  // namespace cdll
