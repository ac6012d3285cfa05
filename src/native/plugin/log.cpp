// Log bridge: the plug-in's own messages go to the callbacks the host registers.
#include <cstdarg>
#include <cstdio>

#include "native/plugin/detail/plugin_state.h"

namespace {

NpLogCallback g_log = nullptr;
NpLogCallback g_warning = nullptr;
NpLogCallback g_error = nullptr;

void Emit(NpLogCallback callback, const char* format, va_list args) {
    if (callback == nullptr) return;
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    try {
        callback(buffer);
    } catch (...) {
        // A throwing log sink must not take the plug-in down with it.
    }
}

}  // namespace

namespace np {

void LogInfo(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(g_log, format, args);
    va_end(args);
}

void LogWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(g_warning, format, args);
    va_end(args);
}

void LogError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(g_error, format, args);
    va_end(args);
}

}  // namespace np

extern "C" {

void SetDebugLog(NpLogCallback callback) {
    g_log = callback;
}
void SetDebugLogWarning(NpLogCallback callback) {
    g_warning = callback;
}
void SetDebugLogError(NpLogCallback callback) {
    g_error = callback;
}

}  // extern "C"
