// Octets: the growable byte buffer under every wire stream, with one read and one write position over
// storage that it owns or borrows from its caller.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <span>

namespace client::Net {

/// A byte buffer with a read position and a write position. The unread content is
/// [readPos, WritePos). Invariant: 0 <= readPos <= WritePos <= BuffMaxSize <= storage length.
///
/// Rewind rule: whenever a read or skip leaves the read position at or past the write position, both
/// positions become 0, so a body consumed exactly leaves readPos() == 0.
///
/// Array forms take a pointer and an element count; a null pointer is an absent array (push reports
/// false, pop takes nothing). The pointer must address at least n elements.
class Octets {
public:
    Octets() = default;
    /// Capacity `size`, storage of at least `size` bytes.
    explicit Octets(std::int32_t size);
    /// An empty buffer holding a copy of the first `size` bytes of `data`.
    Octets(const std::uint8_t* data, std::int32_t size);
    Octets(const Octets&) = delete;
    Octets& operator=(const Octets&) = delete;
    /// The storage moves with the buffer; the source is left empty (no storage, capacity 0), so it
    /// can never write into the storage it gave away.
    Octets(Octets&& other) noexcept;
    Octets& operator=(Octets&& other) noexcept;
    virtual ~Octets() = default;

    /// Capacity `iSize`, storage of at least `iSize` bytes.
    void init(std::int32_t iSize);
    /// Makes the storage at least `size` bytes long; capacity and positions stay.
    void reserve(std::int32_t size);
    /// reserve(size), then capacity = size.
    Octets& resize(std::int32_t size);
    /// Length of the zeroed array that growth allocates for `size` bytes: the smallest power of two that
    /// is at least 16 and at least `size`.
    static std::int32_t roundup(std::int32_t size);

    /// Borrows `data` (not copied): capacity Maxsize, read position 0, write position Maxsize.
    /// Throws ArgumentOutOfRangeException when Maxsize is negative or beyond data.size().
    void attach(std::span<std::uint8_t> data, std::int32_t Maxsize);
    /// Borrows `data` with the positions and capacity given; they must satisfy the class invariant.
    void attach(std::span<std::uint8_t> data, std::int32_t iReadPos, std::int32_t iWritePos,
                std::int32_t MaxSize);

    /// The current storage (null when there is none).
    std::uint8_t* array() { return m_Buffer; }
    const std::uint8_t* array() const { return m_Buffer; }
    /// Length of the current storage array (at least the capacity).
    std::int32_t arrayLength() const { return m_iStorageLen; }

    void resetData() { m_iReadPos = m_iWritePos = 0; }
    /// Both positions 0; with bRelase the storage is dropped and the capacity becomes 0.
    void reset(bool bRelase);
    /// Drops the storage, capacity 0; the positions stay (and are clamped to 0 for safety).
    void clear();

    /// Guarantees room for iSize more bytes (growth rule); true.
    bool writeReserver(std::int32_t iSize);
    /// Commits `size` bytes written at the write position, then compacts when the unread part is
    /// shorter than the read position. False, changing nothing, when it would pass the capacity.
    bool writeFlip(std::int32_t size);
    /// Advances the read position by `size` (clamped to the unread content), then the rewind rule.
    void readFlip(std::int32_t size);

    bool push(std::uint8_t data);
    bool push(const std::uint8_t* data, std::int32_t n);
    bool push(const std::int8_t* data, std::int32_t n);
    bool push(const bool* data, std::int32_t n);
    bool push(const std::int16_t* data, std::int32_t n);
    bool push(const std::uint16_t* data, std::int32_t n);
    bool push(const std::int32_t* data, std::int32_t n);
    bool push(const std::uint32_t* data, std::int32_t n);
    bool push(const float* data, std::int32_t n);
    bool push(const std::int64_t* data, std::int32_t n);
    bool push(const std::uint64_t* data, std::int32_t n);
    bool push(const double* data, std::int32_t n);

    /// Takes one byte: 1, or 0 when nothing is unread.
    std::int32_t pop(std::uint8_t& data);
    /// Takes n elements into data[0..n): the bytes taken, or 0 (taking nothing) when data is null,
    /// n <= 0 or fewer bytes are unread than asked.
    std::int32_t pop(std::uint8_t* data, std::int32_t n);
    std::int32_t pop(bool* data, std::int32_t n);
    std::int32_t pop(std::int16_t* data, std::int32_t n);
    std::int32_t pop(std::uint16_t* data, std::int32_t n);
    std::int32_t pop(std::int32_t* data, std::int32_t n);
    std::int32_t pop(std::uint32_t* data, std::int32_t n);
    std::int32_t pop(float* data, std::int32_t n);
    std::int32_t pop(std::int64_t* data, std::int32_t n);
    std::int32_t pop(std::uint64_t* data, std::int32_t n);
    std::int32_t pop(double* data, std::int32_t n);
    /// Skips iSize bytes: iSize, or 0 (skipping nothing) when fewer are unread or iSize < 0.
    std::int32_t pop(std::int32_t iSize);

    std::int32_t readSize() const { return m_iWritePos - m_iReadPos; }
    std::int32_t writeSize() const { return m_iBufferSize - m_iWritePos; }
    std::int32_t BuffMaxSize() const { return m_iBufferSize; }
    std::int32_t readPos() const { return m_iReadPos; }
    std::int32_t ReadPos() const { return m_iReadPos; }
    std::int32_t WritePos() const { return m_iWritePos; }

protected:
    /// Appends `bytes` raw bytes (reserve, copy, writeFlip). `src` may be null only when bytes == 0.
    void appendRaw(const void* src, std::int32_t bytes);
    /// Copies `bytes` unread bytes to dst and consumes them; false (nothing taken) when short.
    bool takeRaw(void* dst, std::int32_t bytes);
    /// Read position advance followed by the rewind rule.
    void consume(std::int32_t bytes) {
        m_iReadPos += bytes;
        if (m_iReadPos >= m_iWritePos) m_iReadPos = m_iWritePos = 0;
    }
    /// Makes the storage at least `size` bytes long, copying the whole old array.
    void ensureStorage(std::int64_t size);

    template <typename T>
    bool pushArray(const T* data, std::int32_t n);
    template <typename T>
    std::int32_t popArray(T* data, std::int32_t n);

    std::uint8_t* m_Buffer = nullptr;
    std::int32_t m_iStorageLen = 0;
    std::unique_ptr<std::uint8_t[]> m_Owned;
    std::int32_t m_iBufferSize = 0;
    std::int32_t m_iReadPos = 0;
    std::int32_t m_iWritePos = 0;
};

}  // namespace client::Net
