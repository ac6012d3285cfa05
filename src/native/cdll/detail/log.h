// The library's log sink, set by registerLog.
#pragma once

#include <string>

namespace cdll {

void SetLogSink(void (*sink)(const char*));
/// Sends one text to the registered sink; never throws.
void Log(const std::string& text) noexcept;

}  // namespace cdll
