/*
 * Implements the variable-length parts of the stream: counted strings, byte blocks, string arrays
 * and number lists. Writes check their sizes before the first byte goes out, so a refused write
 * leaves the stream as it was. A string or byte block with a short body throws after its count is
 * taken, while a short number list takes nothing and returns false. Received strings pass through
 * DecodeUtf8, so the caller gets valid UTF-8.
 */
#include "net/net_stream.h"

#include <limits>

namespace client::Net {

void NetStream::ThrowUnmarshal(const char* what) {
    throw UnmarshalException(what);
}

bool NetStream::Write(std::string_view str, std::int32_t) {
    if (str.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) return false;
    // The check above keeps this narrowing exact. "abc" goes out as 03 00 61 62 63, and an empty
    // text as 00 00.
    const auto n = static_cast<std::int16_t>(str.size());
    writeScalar(n, 0);
    appendRaw(str.data(), n);
    return true;
}

bool NetStream::Write(std::span<const std::string> v, std::int32_t iLen) {
    if (iLen <= 0) return true;
    if (static_cast<std::size_t>(iLen) > v.size()) return false;
    // All lengths are tested before the first write; otherwise a long string in the middle would
    // leave half an array in the stream.
    for (std::int32_t i = 0; i < iLen; ++i)
        if (v[i].size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) return false;
    for (std::int32_t i = 0; i < iLen; ++i) Write(std::string_view(v[i]));
    return true;
}

std::vector<std::uint8_t> NetStream::unmarshal_bytes() {
    const std::uint16_t n = unmarshal_ushort();
    if (readSize() < n) ThrowUnmarshal("unmarshal_bytes");
    std::vector<std::uint8_t> out(m_Buffer + m_iReadPos, m_Buffer + m_iReadPos + n);
    consume(n);
    return out;
}

bool NetStream::ReadString(std::string& str) {
    const std::int16_t n = unmarshal_short();
    // The count FF FF reads as -1. It needs its own test, since a negative n passes the size
    // comparison and would become a huge size_t below.
    if (n < 0 || readSize() < n) ThrowUnmarshal("unmarshal_bytes");
    str = DecodeUtf8(m_Buffer + m_iReadPos, static_cast<std::size_t>(n));
    consume(n);
    return true;
}

bool NetStream::Read(std::vector<std::string>& v, std::int32_t iNum) {
    for (std::int32_t i = 0; i < iNum; ++i) {
        // When a later string throws, the ones already appended stay in v and their bytes stay
        // taken.
        std::string s;
        ReadString(s);
        v.push_back(std::move(s));
    }
    return true;
}

bool NetStream::Read(std::span<std::string> v, std::int32_t iNum) {
    if (iNum > 0 && static_cast<std::size_t>(iNum) > v.size()) return false;
    for (std::int32_t i = 0; i < iNum; ++i) ReadString(v[i]);
    return true;
}

template <typename T>
bool NetStream::readList(std::vector<T>& v, std::int32_t n) {
    if (n <= 0) return true;
    const std::int64_t bytes = static_cast<std::int64_t>(n) * static_cast<std::int64_t>(sizeof(T));
    // Tested before the resize, so a false count cannot force a large allocation. With n = 3 int32
    // values and 10 bytes unread, 12 are needed: three zeros are appended and the read position
    // stays put.
    if (bytes > readSize()) {
        if (n <= kMaxListFill) v.resize(v.size() + static_cast<std::size_t>(n), T{});
        return false;
    }
    const std::size_t at = v.size();
    v.resize(at + static_cast<std::size_t>(n));
    takeRaw(v.data() + at, static_cast<std::int32_t>(bytes));
    return true;
}

// The body of readList is visible only here, while the header's inline Read overloads call it from
// other sources. A new element type needs its own line, or linking fails.
template bool NetStream::readList(std::vector<std::uint8_t>&, std::int32_t);
template bool NetStream::readList(std::vector<std::int8_t>&, std::int32_t);
template bool NetStream::readList(std::vector<std::int16_t>&, std::int32_t);
template bool NetStream::readList(std::vector<std::uint16_t>&, std::int32_t);
template bool NetStream::readList(std::vector<std::int32_t>&, std::int32_t);
template bool NetStream::readList(std::vector<std::uint32_t>&, std::int32_t);
template bool NetStream::readList(std::vector<std::int64_t>&, std::int32_t);
template bool NetStream::readList(std::vector<std::uint64_t>&, std::int32_t);
template bool NetStream::readList(std::vector<float>&, std::int32_t);
template bool NetStream::readList(std::vector<double>&, std::int32_t);

std::string NetStream::DecodeUtf8(const std::uint8_t* data, std::size_t size) {
    std::string out;
    out.reserve(size);
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t b = data[i];
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte (excludes overlongs and surrogates).
        std::size_t len = 0;
        std::uint8_t lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        }
        // No sequence starts with 80-C1 or F5-FF, so each such byte becomes one replacement by
        // itself.
        if (len == 0) {
            out.append(kReplacement);
            ++i;
            continue;
        }
        // Take continuation bytes while valid; a broken sequence is one replacement for the maximal
        // valid prefix, and decoding resumes at the offending byte.
        std::size_t k = 1;
        // E4 BD 41 stops at k = 2 and yields one U+FFFD, then 'A'. ED A0 80 stops at k = 1, and
        // its last two bytes then fail as lead bytes, giving three replacements. As k starts at 1,
        // the outer loop always advances.
        while (k < len && i + k < size) {
            const std::uint8_t c = data[i + k];
            const std::uint8_t l = k == 1 ? lo : 0x80;
            const std::uint8_t h = k == 1 ? hi : 0xBF;
            if (c < l || c > h) break;
            ++k;
        }
        if (k == len) {
            out.append(reinterpret_cast<const char*>(data + i), len);
        } else {
            out.append(kReplacement);
        }
        i += k;
    }
    return out;
}

}  // namespace client::Net
