// Little-endian writing and reading for the development servers' packets.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fray::devpeer {

// Builds and parses little-endian byte buffers. The writer appends to a vector it owns, and its
// append calls return the writer so that fields can be chained in wire order. The reader walks a
// borrowed span with one cursor, so fields must be read in the order they were written.
class WireWriter {
public:
    WireWriter& U8(std::uint8_t v) {
        m_bytes.push_back(v);
        return *this;
    }
    WireWriter& U16(std::uint16_t v) {
        // Low byte goes first whatever the host's byte order: 0x1234 is stored as 34 12.
        for (int i = 0; i < 2; ++i) m_bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    WireWriter& U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    WireWriter& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
    WireWriter& Bytes(std::span<const std::uint8_t> b) {
        m_bytes.insert(m_bytes.end(), b.begin(), b.end());
        return *this;
    }
    WireWriter& Zeros(std::size_t n) {
        m_bytes.insert(m_bytes.end(), n, 0);
        return *this;
    }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

/// Reads in order; a read past the end sets ok() to false and gives 0.
class WireReader {
public:
    explicit WireReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    std::uint8_t U8() { return static_cast<std::uint8_t>(Take(1)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Take(4)); }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    std::span<const std::uint8_t> Bytes(std::int32_t n) {
        // The sign test must precede the cast, which would turn -1 into a huge size. On failure
        // the cursor stays put, unlike in Take.
        if (n < 0 || static_cast<std::size_t>(n) > m_bytes.size() - m_at) {
            m_ok = false;
            return {};
        }
        auto out = m_bytes.subspan(m_at, static_cast<std::size_t>(n));
        m_at += static_cast<std::size_t>(n);
        return out;
    }
    bool ok() const { return m_ok; }
    std::size_t left() const { return m_bytes.size() - m_at; }

private:
    std::uint64_t Take(std::size_t n) {
        if (m_bytes.size() - m_at < n) {
            m_ok = false;
            // Jumping to the end makes later integer reads fail too, rather than resume mid-field.
            m_at = m_bytes.size();
            return 0;
        }
        std::uint64_t v = 0;
        // Bytes 78 56 34 12 give 0x12345678.
        for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(m_bytes[m_at + i]) << (8 * i);
        m_at += n;
        return v;
    }
    // Not owned: the buffer must outlive the reader and the spans Bytes returns.
    std::span<const std::uint8_t> m_bytes;
    // Never exceeds m_bytes.size(), so the size() - m_at subtractions cannot wrap.
    std::size_t m_at = 0;
    // Never set back to true, so one check after several reads covers them all.
    bool m_ok = true;
};

/// Seconds on the monotonic clock.
double MonotonicSeconds();

}  // namespace fray::devpeer
