#include "native/cdll/detail/log.h"

#include <atomic>
#include <cstdint>

namespace cdll {
namespace {

std::atomic<void (*)(const char*)> g_sink{nullptr};

/// Length of the valid UTF-8 sequence of two or more bytes at text[i], or 0.
std::size_t Utf8Sequence(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byte(i);
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong form
        if (lead == 0xED) high = 0x9F;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // no overlong form
        if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    if (text.size() - i < length || byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return length;
}

}  // namespace

std::string EscapeText(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        std::size_t n = b >= 0x20 && b < 0x7F ? 1 : b >= 0x80 ? Utf8Sequence(text, i) : 0;
        if (n > 0) {
            out.append(text, i, n);
            i += n;
            continue;
        }
        out += "\\x";
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0x0F]);
        ++i;
    }
    return out;
}

void SetLogSink(void (*sink)(const char*)) {
    g_sink.store(sink);
}

void Log(const std::string& text) noexcept {
    auto* sink = g_sink.load();
    if (sink == nullptr) return;
    try {
        // The texts quote addresses and callback failures, which may come from a peer.
        sink(EscapeText(text).c_str());
    } catch (...) {
        // A throwing sink must not take the library down; the text is lost.
    }
}

}  // namespace cdll
