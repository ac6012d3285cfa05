// NetStream: the wire stream over Octets, with little-endian marshalling and the strict reads that
// every message decoder is written in.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/exception.h"
#include "net/octets.h"

namespace client::Net {

/// The decoding error of a strict read: what() is exactly the read's name ("unmarshal_int", ...,
/// "unmarshal_bytes" for strings and byte blocks).
class UnmarshalException : public engine::Exception {
public:
    explicit UnmarshalException(const char* what) : engine::Exception(what) {}
    const char* TypeName() const noexcept override { return "UnmarshalException"; }
};

/// Typed marshalling over Octets. The wire form is little-endian, untagged and unaligned; strings
/// are a signed 16-bit UTF-8 byte count then the bytes.
///
/// Overload families (C++ shape of the array and list forms):
/// - scalars: Write(x, iSize) / Read(x&, iLen) / unmarshal_<type>(); short bodies throw.
/// - arrays: Write(const T*, n) (null = absent array, false) or Write(std::span<const T>, n) (n beyond
///   the span, false); Read(std::span<T>, n) takes n elements from index 0 and reports false when
///   nothing was taken. Pass std::span(vec) to read into a vector used as an array.
/// - lists: a std::vector writes through the span form; Read(std::vector<T>&, n) appends.
/// - strings: Write(str) / WriteString(str) / ReadString(str&) / Read(str&, n); string arrays as
///   std::span<std::string>, string lists as std::vector<std::string>.
class NetStream : public Octets {
public:
    NetStream() = default;
    explicit NetStream(std::int32_t size) : Octets(size) {}

    /// Largest zero-filled tail that a failed list read appends. A count beyond it cannot describe any
    /// packet (the parse buffer holds 65535 bytes) and appends nothing rather than exhausting memory.
    static constexpr std::int32_t kMaxListFill = 0xFFFF;

    void Attach(std::span<std::uint8_t> buf, std::int32_t iMaxSize) { attach(buf, iMaxSize); }
    void Attach(std::span<std::int8_t> buf, std::int32_t iMaxSize) {
        attach(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(buf.data()), buf.size()), iMaxSize);
    }
    NetStream& Begin() { return *this; }
    /// The write position: the encoded length of a stream attached for writing at 0.
    std::int32_t dataSize() const { return m_iWritePos; }
    std::int32_t GetCurPos() const { return m_iReadPos; }
    bool checkDataSize(std::int32_t iSize) const { return readSize() >= iSize; }
    /// Skips uByte bytes when that many are unread; otherwise nothing.
    void pop_data(std::int32_t uByte) { pop(uByte); }

    // Scalars. iSize is ignored.
    bool Write(bool x, std::int32_t iSize = 0) { return writeScalar<std::uint8_t>(x ? 1 : 0, iSize); }
    bool Write(std::uint8_t x, std::int32_t iSize = 0) { return writeScalar(x, iSize); }
    bool Write(std::int8_t x, std::int32_t iSize = 0) { return writeScalar(x, iSize); }
    bool Write(std::int16_t x, std::int32_t iSize = 0) { return writeScalar(x, iSize); }
    bool Write(std::uint16_t x, std::int32_t iSize = 0) { return writeScalar(x, iSize); }
    bool Write(std::int32_t x, std::int32_t iSize = 0) { return writeScalar(x, iSize); }
    bool Write(std::uint32_t x, std::int32_t iSize = 0) { return writeScalar(x, iSize); }
    bool Write(std::int64_t x, std::int32_t iSize = 0) { return writeScalar(x, iSize); }
    bool Write(std::uint64_t x, std::int32_t iSize = 0) { return writeScalar(x, iSize); }
    bool Write(float x, std::int32_t iSize = 0) { return writeScalar(x, iSize); }
    bool Write(double x, std::int32_t iSize = 0) { return writeScalar(x, iSize); }

    /// The string encoding. False, writing nothing, for a text above 32767 UTF-8 bytes (the count is
    /// signed 16-bit). A null pointer is an absent text and writes 00 00.
    bool Write(std::string_view str, std::int32_t iSize = 0);
    bool Write(const char* str, std::int32_t iSize = 0) {
        return Write(str == nullptr ? std::string_view() : std::string_view(str), iSize);
    }
    bool Write(const std::string& str, std::int32_t iSize = 0) { return Write(std::string_view(str), iSize); }
    bool WriteString(std::string_view str) { return Write(str); }

    // Arrays: the first iNum elements back to back, no count.
    bool Write(const bool* x, std::int32_t iNum) { return push(x, iNum); }
    bool Write(const std::uint8_t* x, std::int32_t iNum) { return push(x, iNum); }
    bool Write(const std::int8_t* x, std::int32_t iNum) { return push(x, iNum); }
    bool Write(const std::int16_t* x, std::int32_t iNum) { return push(x, iNum); }
    bool Write(const std::uint16_t* x, std::int32_t iNum) { return push(x, iNum); }
    bool Write(const std::int32_t* x, std::int32_t iNum) { return push(x, iNum); }
    bool Write(const std::uint32_t* x, std::int32_t iNum) { return push(x, iNum); }
    bool Write(const std::int64_t* x, std::int32_t iNum) { return push(x, iNum); }
    bool Write(const std::uint64_t* x, std::int32_t iNum) { return push(x, iNum); }
    bool Write(const float* x, std::int32_t iNum) { return push(x, iNum); }
    bool Write(const double* x, std::int32_t iNum) { return push(x, iNum); }
    bool Write(std::span<const bool> x, std::int32_t iNum) { return writeSpan(x, iNum); }
    bool Write(std::span<const std::uint8_t> x, std::int32_t iNum) { return writeSpan(x, iNum); }
    bool Write(std::span<const std::int8_t> x, std::int32_t iNum) { return writeSpan(x, iNum); }
    bool Write(std::span<const std::int16_t> x, std::int32_t iNum) { return writeSpan(x, iNum); }
    bool Write(std::span<const std::uint16_t> x, std::int32_t iNum) { return writeSpan(x, iNum); }
    bool Write(std::span<const std::int32_t> x, std::int32_t iNum) { return writeSpan(x, iNum); }
    bool Write(std::span<const std::uint32_t> x, std::int32_t iNum) { return writeSpan(x, iNum); }
    bool Write(std::span<const std::int64_t> x, std::int32_t iNum) { return writeSpan(x, iNum); }
    bool Write(std::span<const std::uint64_t> x, std::int32_t iNum) { return writeSpan(x, iNum); }
    bool Write(std::span<const float> x, std::int32_t iNum) { return writeSpan(x, iNum); }
    bool Write(std::span<const double> x, std::int32_t iNum) { return writeSpan(x, iNum); }
    /// The whole byte array, no count.
    bool Write(std::span<const std::uint8_t> bytes) {
        return writeSpan(bytes, static_cast<std::int32_t>(bytes.size()));
    }
    /// The first iLen strings, each with the string encoding; false (nothing written) when iLen passes
    /// the end or a string is too long.
    bool Write(std::span<const std::string> v, std::int32_t iLen);
    bool WriteBuff(const std::uint8_t* buf, std::int32_t len) { return push(buf, len); }

    // Strict scalar reads: the value, or UnmarshalException naming the type (nothing taken).
    std::uint8_t unmarshal_byte() { return take<std::uint8_t>("unmarshal_byte"); }
    std::int8_t unmarshal_sbyte() { return take<std::int8_t>("unmarshal_sbyte"); }
    std::int16_t unmarshal_short() { return take<std::int16_t>("unmarshal_short"); }
    std::uint16_t unmarshal_ushort() { return take<std::uint16_t>("unmarshal_ushort"); }
    std::int32_t unmarshal_int() { return take<std::int32_t>("unmarshal_int"); }
    std::uint32_t unmarshal_uint() { return take<std::uint32_t>("unmarshal_uint"); }
    std::int64_t unmarshal_long() { return take<std::int64_t>("unmarshal_long"); }
    std::uint64_t unmarshal_ulong() { return take<std::uint64_t>("unmarshal_ulong"); }
    float unmarshal_float() { return take<float>("unmarshal_float"); }
    double unmarshal_double() { return take<double>("unmarshal_double"); }
    /// True only for the byte value 1; a short body raises "unmarshal_byte".
    bool unmarshal_bool() { return unmarshal_byte() == 1; }
    /// An unsigned 16-bit count n then n bytes, copied; "unmarshal_bytes" when fewer than n follow
    /// (the count is taken by then).
    std::vector<std::uint8_t> unmarshal_bytes();

    // Scalar reads into a variable. iLen is ignored; short bodies throw.
    bool Read(bool& v, std::int32_t = 0) { return v = unmarshal_bool(), true; }
    bool Read(std::uint8_t& v, std::int32_t = 0) { return v = unmarshal_byte(), true; }
    bool Read(std::int8_t& v, std::int32_t = 0) { return v = unmarshal_sbyte(), true; }
    bool Read(std::int16_t& v, std::int32_t = 0) { return v = unmarshal_short(), true; }
    bool Read(std::uint16_t& v, std::int32_t = 0) { return v = unmarshal_ushort(), true; }
    bool Read(std::int32_t& v, std::int32_t = 0) { return v = unmarshal_int(), true; }
    bool Read(std::uint32_t& v, std::int32_t = 0) { return v = unmarshal_uint(), true; }
    bool Read(std::int64_t& v, std::int32_t = 0) { return v = unmarshal_long(), true; }
    bool Read(std::uint64_t& v, std::int32_t = 0) { return v = unmarshal_ulong(), true; }
    bool Read(float& v, std::int32_t = 0) { return v = unmarshal_float(), true; }
    bool Read(double& v, std::int32_t = 0) { return v = unmarshal_double(), true; }

    /// A signed 16-bit count then that many UTF-8 bytes (invalid sequences become U+FFFD).
    /// "unmarshal_bytes" when the count is negative or more than what is unread.
    bool ReadString(std::string& str);
    bool ReadString(std::string& str, std::int32_t /*iMaxLen*/) { return ReadString(str); }
    bool Read(std::string& str, std::int32_t /*iSize*/) { return ReadString(str); }

    // Array reads: iLen elements into v[0..iLen); true only when bytes were taken. iLen beyond the
    // span takes nothing.
    bool Read(std::span<std::int16_t> v, std::int32_t iLen) { return readSpan(v, iLen); }
    bool Read(std::span<std::uint16_t> v, std::int32_t iLen) { return readSpan(v, iLen); }
    bool Read(std::span<std::int32_t> v, std::int32_t iLen) { return readSpan(v, iLen); }
    bool Read(std::span<std::uint32_t> v, std::int32_t iLen) { return readSpan(v, iLen); }
    bool Read(std::span<std::int64_t> v, std::int32_t iLen) { return readSpan(v, iLen); }
    bool Read(std::span<std::uint64_t> v, std::int32_t iLen) { return readSpan(v, iLen); }
    bool Read(std::span<float> v, std::int32_t iLen) { return readSpan(v, iLen); }
    bool Read(std::span<double> v, std::int32_t iLen) { return readSpan(v, iLen); }
    bool Read(std::span<std::int8_t> v, std::int32_t iLen) {
        return readSpan(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(v.data()), v.size()), iLen);
    }
    /// Byte array: true even when nothing was taken (the array then keeps its contents).
    bool Read(std::span<std::uint8_t> bytes, std::int32_t iLen) {
        readSpan(bytes, iLen);
        return true;
    }
    bool ReadBuff(std::uint8_t* buf, std::int32_t len) { return pop(buf, len) > 0; }

    // List reads: iNum <= 0 is true and does nothing; otherwise iNum elements are appended (zeros when
    // fewer than iNum are unread, in which case nothing is taken and the result is false).
    bool Read(std::vector<std::uint8_t>& v, std::int32_t iNum) { return readList(v, iNum); }
    bool Read(std::vector<std::int8_t>& v, std::int32_t iNum) { return readList(v, iNum); }
    bool Read(std::vector<std::int16_t>& v, std::int32_t iNum) { return readList(v, iNum); }
    bool Read(std::vector<std::uint16_t>& v, std::int32_t iNum) { return readList(v, iNum); }
    bool Read(std::vector<std::int32_t>& v, std::int32_t iNum) { return readList(v, iNum); }
    bool Read(std::vector<std::uint32_t>& v, std::int32_t iNum) { return readList(v, iNum); }
    bool Read(std::vector<std::int64_t>& v, std::int32_t iNum) { return readList(v, iNum); }
    bool Read(std::vector<std::uint64_t>& v, std::int32_t iNum) { return readList(v, iNum); }
    bool Read(std::vector<float>& v, std::int32_t iNum) { return readList(v, iNum); }
    bool Read(std::vector<double>& v, std::int32_t iNum) { return readList(v, iNum); }

    /// iNum strings appended in turn (a short body throws "unmarshal_bytes").
    bool Read(std::vector<std::string>& v, std::int32_t iNum);
    /// iNum strings into v[0..iNum); false, reading nothing, when iNum passes the end of v.
    bool Read(std::span<std::string> v, std::int32_t iNum);

    /// Decodes UTF-8, replacing every maximal invalid subsequence by U+FFFD.
    static std::string DecodeUtf8(const std::uint8_t* data, std::size_t size);

private:
    [[noreturn]] static void ThrowUnmarshal(const char* what);

    template <typename T>
    bool writeScalar(T x, std::int32_t) {
        if (writeSize() >= static_cast<std::int32_t>(sizeof(T))) {
            std::memcpy(m_Buffer + m_iWritePos, &x, sizeof(T));
            writeFlip(sizeof(T));
        } else {
            appendRaw(&x, sizeof(T));
        }
        return true;
    }

    template <typename T>
    T take(const char* what) {
        if (readSize() < static_cast<std::int32_t>(sizeof(T))) ThrowUnmarshal(what);
        T v;
        std::memcpy(&v, m_Buffer + m_iReadPos, sizeof(T));
        consume(sizeof(T));
        return v;
    }

    template <typename T>
    bool writeSpan(std::span<const T> x, std::int32_t n) {
        if (n > 0 && static_cast<std::size_t>(n) > x.size()) return false;
        if (x.data() == nullptr) return n <= 0;  // an empty span is an empty array, not an absent one
        return push(x.data(), n);
    }

    template <typename T>
    bool readSpan(std::span<T> v, std::int32_t n) {
        if (n <= 0 || static_cast<std::size_t>(n) > v.size()) return false;
        return pop(v.data(), n) > 0;
    }

    template <typename T>
    bool readList(std::vector<T>& v, std::int32_t n);
};

static_assert(std::endian::native == std::endian::little, "the wire stream assumes a little-endian host");

}  // namespace client::Net
