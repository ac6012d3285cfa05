/*
 * Converts between UTF-8 bytes and UTF-16 units through two shared steps: ReadUtf8 decodes and
 * checks one form, and the Append helpers write one code point. The text pair, Utf8ToUtf16 and
 * Utf16ToUtf8, substitutes U+FFFD for bad input, while EncodeUnits and DecodeUnits keep lone
 * surrogates so that any unit sequence survives a round trip.
 */
#include "core/detail/utf16_text.h"

#include <cstdint>

namespace core_detail {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The ranges pick the shortest form: 0xE9 becomes C3 A9 and 0x20AC becomes E2 82 AC. Surrogate
// values are not refused here, which EncodeUnits relies on.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Reads one UTF-8 form at i. With allowSurrogates the three-byte forms of surrogate values are taken
// (as EncodeUnits writes them). Returns false for a malformed form; i then points past its first byte.
bool ReadUtf8(std::string_view text, std::size_t& i, std::uint32_t& cp, bool allowSurrogates) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t b0 = byte(i);
    int length = 0;
    std::uint32_t min = 0;
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    } else if ((b0 & 0xE0) == 0xC0) {
        length = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return false;
    }
    // Checked before any continuation byte is read, so a form cut off by the end of the text never
    // indexes past it.
    if (i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return false;
    }
    for (int k = 1; k < length; ++k) {
        const std::uint8_t b = byte(i + static_cast<std::size_t>(k));
        if ((b & 0xC0) != 0x80) {
            // Skipping only the lead byte lets decoding resume at the next one: C3 41 gives U+FFFD
            // and then "A".
            ++i;
            return false;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    // The minimum rejects overlong forms, such as C0 80, which decodes to 0 although two-byte
    // forms start at 0x80.
    if (cp < min || cp > 0x10FFFF || (surrogate && !allowSurrogates)) {
        ++i;
        return false;
    }
    i += static_cast<std::size_t>(length);
    return true;
}

void AppendUtf16(std::u16string& out, std::uint32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // For 0x1F600 the remainder is 0xF600, giving the pair D83D DE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        if (ReadUtf8(text, i, cp, false)) {
            AppendUtf16(out, cp);
        } else {
            out += kReplacement;
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        // Only a high surrogate directly followed by a low one is combined; the bounds test comes
        // first so that a high surrogate in last place falls through to the replacement.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            AppendUtf8(out,
                       0x10000 + ((static_cast<std::uint32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

std::string EncodeUnits(std::u16string_view units) {
    std::string out;
    out.reserve(units.size() * 2);
    // Pairs are not combined: D83D DE00 is stored as the six bytes ED A0 BD ED B8 80, which strict
    // UTF-8 readers reject.
    for (char16_t u : units) AppendUtf8(out, u);
    return out;
}

std::optional<std::u16string> DecodeUnits(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::uint32_t cp = 0;
        // Surrogate forms decode to single units, so a pair stored as two forms stands side by
        // side again in the result.
        if (!ReadUtf8(bytes, i, cp, true)) return std::nullopt;
        AppendUtf16(out, cp);
    }
    return out;
}

}  // namespace core_detail
