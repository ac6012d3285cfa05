// Conversions between UTF-8 text and 16-bit code units, for formats defined over UTF-16 units.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace core_detail {

/// UTF-8 to UTF-16; an invalid byte sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
/// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view units);

/// Writes every 16-bit unit on its own as a one- to three-byte UTF-8 form, surrogate values included,
/// so that any unit sequence can be stored; text without surrogates comes out as plain UTF-8.
std::string EncodeUnits(std::u16string_view units);
/// Reverses EncodeUnits (and also accepts four-byte UTF-8 forms); nullopt for malformed bytes.
std::optional<std::u16string> DecodeUnits(std::string_view bytes);

}  // namespace core_detail
