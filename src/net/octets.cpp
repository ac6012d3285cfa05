/*
 * Keeps a byte queue in one flat array: writes append at m_iWritePos and reads take from
 * m_iReadPos. The positions keep 0 <= read <= write <= m_iBufferSize, the logical limit, which may
 * be smaller than the storage behind it. That storage is either owned through m_Owned or borrowed
 * from the caller by attach. Writes go through appendRaw, which makes room, copies and then
 * advances; reads take the full amount asked for or nothing, except readFlip, which clamps.
 */
#include "net/octets.h"

#include <cstring>
#include <limits>
#include <utility>

#include "engine/exception.h"

namespace client::Net {

Octets::Octets(std::int32_t size) {
    // The limit is the exact size asked for, while the storage is rounded up: 100 gives a limit of
    // 100 over 128 bytes.
    m_iBufferSize = size < 0 ? 0 : size;
    reserve(size);
}

Octets::Octets(const std::uint8_t* data, std::int32_t size) {
    push(data, size);
}

Octets::Octets(Octets&& other) noexcept {
    *this = std::move(other);
}

Octets& Octets::operator=(Octets&& other) noexcept {
    if (this == &other) return *this;
    m_Owned = std::move(other.m_Owned);
    // Moving m_Owned does not move the heap block, so the raw pointer stays valid here. The source
    // is emptied so that it no longer refers to storage it has given away. A borrowed array is
    // still borrowed after the move.
    m_Buffer = std::exchange(other.m_Buffer, nullptr);
    m_iStorageLen = std::exchange(other.m_iStorageLen, 0);
    m_iBufferSize = std::exchange(other.m_iBufferSize, 0);
    m_iReadPos = std::exchange(other.m_iReadPos, 0);
    m_iWritePos = std::exchange(other.m_iWritePos, 0);
    return *this;
}

void Octets::init(std::int32_t iSize) {
    if (iSize < 0) iSize = 0;
    m_iBufferSize = iSize;
    ensureStorage(iSize);
    // Unlike resize, which cuts off the tail, this drops the whole content when it no longer fits.
    if (m_iWritePos > m_iBufferSize) m_iReadPos = m_iWritePos = 0;
}

void Octets::reserve(std::int32_t size) {
    ensureStorage(size);
}

Octets& Octets::resize(std::int32_t size) {
    if (size < 0) size = 0;
    reserve(size);
    m_iBufferSize = size;
    // A shrink below the content keeps the invariant by dropping what no longer fits.
    if (m_iWritePos > m_iBufferSize) m_iWritePos = m_iBufferSize;
    // With read 5 and write 8, resize(4) cuts write to 4; nothing unread is left, so both
    // positions return to 0.
    if (m_iReadPos >= m_iWritePos) m_iReadPos = m_iWritePos = 0;
    return *this;
}

std::int32_t Octets::roundup(std::int32_t size) {
    // Powers of two from 16 up: 17 gives 32. The loop runs in 64 bits because sizes above 2^30
    // reach 2^31, which is then clamped to fit an int32.
    std::int64_t n = 16;
    while (n < size) n <<= 1;
    if (n > std::numeric_limits<std::int32_t>::max()) n = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(n);
}

void Octets::ensureStorage(std::int64_t size) {
    if (size <= m_iStorageLen) return;
    if (size > std::numeric_limits<std::int32_t>::max())
        throw engine::InvalidOperationException("Octets: buffer larger than 2 GiB requested");
    const std::int32_t len = roundup(static_cast<std::int32_t>(size));
    auto fresh = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(len));
    // The whole storage is copied, not just the unread part, so both positions stay valid. This
    // must come before m_Owned is replaced, since that frees the old block. A borrowed array is
    // left to its caller, and later writes no longer reach it.
    if (m_Buffer != nullptr && m_iStorageLen > 0)
        std::memcpy(fresh.get(), m_Buffer, static_cast<std::size_t>(m_iStorageLen));
    m_Owned = std::move(fresh);
    m_Buffer = m_Owned.get();
    m_iStorageLen = len;
}

void Octets::attach(std::span<std::uint8_t> data, std::int32_t Maxsize) {
    // The write position starts at Maxsize, so the whole range counts as unread content. To write
    // into the array from the start, use the overload with positions.
    attach(data, 0, Maxsize, Maxsize);
}

void Octets::attach(std::span<std::uint8_t> data, std::int32_t iReadPos, std::int32_t iWritePos,
                    std::int32_t MaxSize) {
    if (MaxSize < 0 || static_cast<std::size_t>(MaxSize) > data.size() || iReadPos < 0 ||
        iWritePos < iReadPos || iWritePos > MaxSize)
        throw engine::ArgumentOutOfRangeException("Octets.attach: positions outside the array");
    m_Owned.reset();
    // Only the pointer is kept: the caller's array must outlive its use here, until growth, clear
    // or another attach replaces it.
    m_Buffer = data.data();
    m_iStorageLen = static_cast<std::int32_t>(
        data.size() > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : data.size());
    m_iBufferSize = MaxSize;
    m_iReadPos = iReadPos;
    m_iWritePos = iWritePos;
}

void Octets::reset(bool bRelase) {
    m_iReadPos = m_iWritePos = 0;
    if (bRelase) clear();
}

void Octets::clear() {
    m_Owned.reset();
    m_Buffer = nullptr;
    m_iStorageLen = 0;
    m_iBufferSize = 0;
    // Without storage there is no content; positions past 0 would break the invariant.
    m_iReadPos = m_iWritePos = 0;
}

bool Octets::writeReserver(std::int32_t iSize) {
    if (iSize <= 0) return true;
    // With a limit of 16, write at 10 and 8 more bytes wanted, 6 are free, so the limit becomes (8
    // + 16) * 2 = 48. If the storage already holds that much, only the limit changes and no copy
    // is made.
    if (m_iBufferSize - m_iWritePos < iSize) {
        const std::int64_t cap = (static_cast<std::int64_t>(iSize) + m_iBufferSize) * 2;
        if (cap > std::numeric_limits<std::int32_t>::max())
            throw engine::InvalidOperationException("Octets: buffer larger than 2 GiB requested");
        m_iBufferSize = static_cast<std::int32_t>(cap);
        ensureStorage(cap);
    }
    return true;
}

bool Octets::writeFlip(std::int32_t size) {
    if (size < 0 || static_cast<std::int64_t>(m_iWritePos) + size > m_iBufferSize) return false;
    m_iWritePos += size;
    const std::int32_t unread = m_iWritePos - m_iReadPos;
    // Once the unread part is smaller than the space already read, it moves to the front. With
    // read 10 and write going from 12 to 16, 6 bytes are unread and the positions become 0 and 6.
    // A position remembered before a write may therefore be stale after it.
    if (unread < m_iReadPos) {
        std::memmove(m_Buffer, m_Buffer + m_iReadPos, static_cast<std::size_t>(unread));
        m_iReadPos = 0;
        m_iWritePos = unread;
    }
    return true;
}

void Octets::readFlip(std::int32_t size) {
    if (size < 0) return;
    if (size > readSize()) size = readSize();
    consume(size);
}

void Octets::appendRaw(const void* src, std::int32_t bytes) {
    if (bytes <= 0) return;
    // This may free the current storage, so src must not point into this buffer. m_Buffer is read
    // only afterwards for the same reason.
    writeReserver(bytes);
    std::memcpy(m_Buffer + m_iWritePos, src, static_cast<std::size_t>(bytes));
    writeFlip(bytes);
}

bool Octets::takeRaw(void* dst, std::int32_t bytes) {
    if (bytes < 0 || readSize() < bytes) return false;
    if (bytes == 0) return true;
    std::memcpy(dst, m_Buffer + m_iReadPos, static_cast<std::size_t>(bytes));
    consume(bytes);
    return true;
}

// Element arrays are copied as memory: on a little-endian host that is the wire encoding.
static_assert(std::endian::native == std::endian::little, "the wire buffer assumes a little-endian host");

template <typename T>
bool Octets::pushArray(const T* data, std::int32_t n) {
    // Null is refused even for n = 0, whereas a non-null pointer with n <= 0 succeeds and writes
    // nothing.
    if (data == nullptr) return false;
    if (n <= 0) return true;
    // Computed in 64 bits: 2^29 doubles are 2^32 bytes, which would wrap to 0 in 32 bits and pass
    // the limit check.
    const std::int64_t bytes = static_cast<std::int64_t>(n) * static_cast<std::int64_t>(sizeof(T));
    if (bytes > std::numeric_limits<std::int32_t>::max())
        throw engine::InvalidOperationException("Octets: buffer larger than 2 GiB requested");
    appendRaw(data, static_cast<std::int32_t>(bytes));
    return true;
}

template <typename T>
std::int32_t Octets::popArray(T* data, std::int32_t n) {
    if (data == nullptr || n <= 0 || readSize() == 0) return 0;
    const std::int64_t bytes = static_cast<std::int64_t>(n) * static_cast<std::int64_t>(sizeof(T));
    if (bytes > readSize()) return 0;
    takeRaw(data, static_cast<std::int32_t>(bytes));
    // The result counts bytes, not elements: three int32 values return 12. If fewer bytes are
    // unread, it is 0 and data is untouched.
    return static_cast<std::int32_t>(bytes);
}

bool Octets::push(std::uint8_t data) {
    appendRaw(&data, 1);
    return true;
}
bool Octets::push(const std::uint8_t* data, std::int32_t n) {
    return pushArray(data, n);
}
bool Octets::push(const std::int8_t* data, std::int32_t n) {
    return pushArray(data, n);
}
bool Octets::push(const bool* data, std::int32_t n) {
    if (data == nullptr) return false;
    // A bool is written as 1 or 0 whatever its object representation.
    for (std::int32_t i = 0; i < n; ++i) push(static_cast<std::uint8_t>(data[i] ? 1 : 0));
    return true;
}
bool Octets::push(const std::int16_t* data, std::int32_t n) {
    return pushArray(data, n);
}
bool Octets::push(const std::uint16_t* data, std::int32_t n) {
    return pushArray(data, n);
}
bool Octets::push(const std::int32_t* data, std::int32_t n) {
    return pushArray(data, n);
}
bool Octets::push(const std::uint32_t* data, std::int32_t n) {
    return pushArray(data, n);
}
bool Octets::push(const float* data, std::int32_t n) {
    return pushArray(data, n);
}
bool Octets::push(const std::int64_t* data, std::int32_t n) {
    return pushArray(data, n);
}
bool Octets::push(const std::uint64_t* data, std::int32_t n) {
    return pushArray(data, n);
}
bool Octets::push(const double* data, std::int32_t n) {
    return pushArray(data, n);
}

std::int32_t Octets::pop(std::uint8_t& data) {
    if (readSize() <= 0) return 0;
    data = m_Buffer[m_iReadPos];
    consume(1);
    return 1;
}
std::int32_t Octets::pop(std::uint8_t* data, std::int32_t n) {
    return popArray(data, n);
}
std::int32_t Octets::pop(bool* data, std::int32_t n) {
    if (data == nullptr || n <= 0 || readSize() == 0 || n > readSize()) return 0;
    // Only the byte value 1 reads as true; copying raw bytes into a bool would be undefined.
    for (std::int32_t i = 0; i < n; ++i) data[i] = m_Buffer[m_iReadPos + i] == 1;
    consume(n);
    return n;
}
std::int32_t Octets::pop(std::int16_t* data, std::int32_t n) {
    return popArray(data, n);
}
std::int32_t Octets::pop(std::uint16_t* data, std::int32_t n) {
    return popArray(data, n);
}
std::int32_t Octets::pop(std::int32_t* data, std::int32_t n) {
    return popArray(data, n);
}
std::int32_t Octets::pop(std::uint32_t* data, std::int32_t n) {
    return popArray(data, n);
}
std::int32_t Octets::pop(float* data, std::int32_t n) {
    return popArray(data, n);
}
std::int32_t Octets::pop(std::int64_t* data, std::int32_t n) {
    return popArray(data, n);
}
std::int32_t Octets::pop(std::uint64_t* data, std::int32_t n) {
    return popArray(data, n);
}
std::int32_t Octets::pop(double* data, std::int32_t n) {
    return popArray(data, n);
}

// Skips without copying. Where readFlip would clamp, a request beyond the unread bytes skips
// nothing; the result 0 also stands for a skip of zero bytes.
std::int32_t Octets::pop(std::int32_t iSize) {
    if (iSize < 0 || readSize() < iSize) return 0;
    consume(iSize);
    return iSize;
}

}  // namespace client::Net
