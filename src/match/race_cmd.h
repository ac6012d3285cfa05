// The race server's record stream: records of an 8-byte header (frame, data length, parameter,
// kind) and their data, relayed in blocks that may cut a record anywhere. RaceCMDBuffer reassembles
// the blocks and hands out a record only once all of its bytes are there and its frame is due.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Race {

/// Record kinds.
enum class ERaceCMD : std::uint8_t {
    ER_FRAME = 0,
    ER_ROBOT_OWNER = 2,
    ER_START = 4,
    ER_END = 5,
    ER_PlayerLeave = 6,
    ER_SyncCMD = 11,
};

/// Record header, little-endian: int32 frame, 16-bit data length, uint8 parameter, uint8 kind.
struct RaceCMD {
    static constexpr std::int32_t _CMDHeadSize = 8;

    std::int32_t m_iFrame = 0;
    /// Data bytes after the header. The wire field is 16 bits and is read as unsigned, so no length
    /// is ever negative.
    std::uint16_t m_iDataLen = 0;
    std::uint8_t m_Param = 0;
    std::uint8_t m_iCmd = 0;

    ERaceCMD kind() const { return static_cast<ERaceCMD>(m_iCmd); }
    std::int32_t size() const { return _CMDHeadSize + m_iDataLen; }

    /// The header at the front of `bytes` (at least 8 of them).
    static RaceCMD Parse(std::span<const std::uint8_t> bytes);
    /// Appends the header's 8 bytes.
    void WriteTo(std::vector<std::uint8_t>& out) const;
};

/// One command of a sync record: the seat of its player and its bytes.
struct ClientSyncDat {
    std::uint8_t m_iSeat = 0;
    std::uint8_t m_len = 0;
    std::vector<std::uint8_t> m_data;
};

/// Splits a sync record's data into its `count` entries. False (and `out` emptied) when an entry runs
/// past the data or bytes are left over: such a record is dropped whole.
bool DecodeSyncEntries(std::span<const std::uint8_t> data, std::int32_t count,
                       std::vector<ClientSyncDat>& out);

/// The record bytes received so far and not yet consumed.
class RaceCMDBuffer {
public:
    RaceCMDBuffer();

    /// Appends the first `iSize` bytes of `data` (all of them when iSize is larger).
    void pushData(std::span<const std::uint8_t> data, std::int32_t iSize);
    /// Decodes the header at the front into head() without consuming anything; false when fewer
    /// than 8 bytes are buffered.
    bool ParseHead();
    /// The header at the front when its record is complete and its frame is at most iMaxFrame;
    /// nothing is consumed.
    std::optional<RaceCMD> GetRaceCMD(std::int32_t iMaxFrame);
    /// Whether the front record is complete (whatever its frame).
    bool FrontComplete();

    /// The data of the front record (after its header); call only for a complete record.
    std::span<const std::uint8_t> FrontData() const;
    /// Consumes the front record (header and data).
    void ConsumeFront();

    const RaceCMD& head() const { return _Head; }
    std::size_t unread() const { return _DatBuff.size() - m_readPos; }

private:
    std::vector<std::uint8_t> _DatBuff;
    std::size_t m_readPos = 0;
    RaceCMD _Head;
};

}  // namespace Race
