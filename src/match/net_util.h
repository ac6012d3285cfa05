// Byte forms of the plain records that cross process boundaries: little-endian fields, IEEE-754
// single floats, no header, padding or version.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "match/player_data.h"
#include "match/unit_report_data.h"

class NetUtil {
public:
    /// Longest string the development match path reads from one message.
    static constexpr std::int32_t MAX_MESSAGE_LENGTH = 20480;

    /// 444 for PlayerData, 44 for UnitReportData.
    template <class T>
    static constexpr std::int32_t ByteArraySize();

    /// The record's bytes in a new array. PlayerData: throws ArgumentException when an equipment
    /// list of fewer than 100 ids is present (the layout holds exactly 100).
    template <class T>
    static std::vector<std::uint8_t> ToBytes(const T& data);
    /// Writes the record at `offset` and returns its size. Throws ArgumentException when the bytes do
    /// not fit (and writes nothing), and as above.
    template <class T>
    static std::int32_t ToBytes(const T& data, std::span<std::uint8_t> bytes, std::int32_t offset);
    /// Reads a record at `offset`; throws ArgumentException when the bytes are not all there.
    template <class T>
    static T ToObj(std::span<const std::uint8_t> bytes, std::int32_t offset);
    /// As above; a missing array (nullptr) gives the all-zero record.
    template <class T>
    static T ToObj(const std::vector<std::uint8_t>* bytes, std::int32_t offset);
};

namespace netutil_detail {
/// Throws ArgumentException unless offset >= 0 and offset + need <= size.
void CheckRange(std::size_t size, std::int32_t offset, std::int32_t need, const char* what);
/// Throws ArgumentException for an equipment list that cannot fill the layout.
void CheckWritable(const PlayerData& data);
inline void CheckWritable(const UnitReportData&) {}
void Write(const PlayerData& data, std::uint8_t* out);
void Write(const UnitReportData& data, std::uint8_t* out);
void Read(const std::uint8_t* in, PlayerData& out);
void Read(const std::uint8_t* in, UnitReportData& out);
}  // namespace netutil_detail

template <>
constexpr std::int32_t NetUtil::ByteArraySize<PlayerData>() {
    return 44 + 4 * PlayerData::kEquipmentCount;
}
template <>
constexpr std::int32_t NetUtil::ByteArraySize<UnitReportData>() {
    return 44;
}

template <class T>
std::vector<std::uint8_t> NetUtil::ToBytes(const T& data) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(ByteArraySize<T>()));
    ToBytes(data, std::span<std::uint8_t>(bytes), 0);
    return bytes;
}

template <class T>
std::int32_t NetUtil::ToBytes(const T& data, std::span<std::uint8_t> bytes, std::int32_t offset) {
    netutil_detail::CheckRange(bytes.size(), offset, ByteArraySize<T>(), "NetUtil.ToBytes");
    netutil_detail::CheckWritable(data);
    netutil_detail::Write(data, bytes.data() + offset);
    return ByteArraySize<T>();
}

template <class T>
T NetUtil::ToObj(std::span<const std::uint8_t> bytes, std::int32_t offset) {
    netutil_detail::CheckRange(bytes.size(), offset, ByteArraySize<T>(), "NetUtil.ToObj");
    T record;
    netutil_detail::Read(bytes.data() + offset, record);
    return record;
}

template <class T>
T NetUtil::ToObj(const std::vector<std::uint8_t>* bytes, std::int32_t offset) {
    if (bytes == nullptr) return T{};
    return ToObj<T>(std::span<const std::uint8_t>(*bytes), offset);
}
