#include "native/cdll/detail/log.h"

#include <atomic>

namespace cdll {
namespace {
std::atomic<void (*)(const char*)> g_sink{nullptr};
}

void SetLogSink(void (*sink)(const char*)) {
    g_sink.store(sink);
}

void Log(const std::string& text) noexcept {
    auto* sink = g_sink.load();
    if (sink == nullptr) return;
    try {
        sink(text.c_str());
    } catch (...) {
        // A throwing sink must not take the library down; the text is lost.
    }
}

}  // namespace cdll
