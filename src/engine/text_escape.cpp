/*
 * Rewrites control bytes as visible escapes, with one shared test deciding which bytes count for
 * both the query and the rewrite.
 */
#include "engine/text_escape.h"

namespace engine {
namespace {

// Takes unsigned char because a signed char from 0x80 up would be negative and pass as below 0x20.
bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

}  // namespace

bool HasControlBytes(std::string_view text) {
    for (char c : text)
        if (IsControl(static_cast<unsigned char>(c))) return true;
    return false;
}

std::string EscapeControlBytes(std::string_view text) {
    if (!HasControlBytes(text)) return std::string(text);
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + 8);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (!IsControl(c)) {
            out += ch;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += "\\x";
            // High half first: 0x1B becomes \x1B.
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

}  // namespace engine
