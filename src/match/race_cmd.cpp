/*
 * Converts record headers to and from bytes, splits sync data into entries per seat, and gathers
 * arriving blocks in a buffer. There, GetRaceCMD or FrontComplete must succeed before FrontData or
 * ConsumeFront is called, since both rely on the length in the decoded head. Consuming only
 * advances an offset; the bytes are erased later, in bulk.
 */
#include "match/race_cmd.h"

#include <algorithm>

namespace Race {

namespace {

constexpr std::size_t kInitialCapacity = 5120;

}  // namespace

RaceCMD RaceCMD::Parse(std::span<const std::uint8_t> b) {
    RaceCMD head;
    // Shifts make the result independent of the host's byte order: 2C 01 00 00 gives 300.
    head.m_iFrame = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
        static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
    head.m_iDataLen = static_cast<std::uint16_t>(b[4] | b[5] << 8);
    head.m_Param = b[6];
    head.m_iCmd = b[7];
    return head;
}

void RaceCMD::WriteTo(std::vector<std::uint8_t>& out) const {
    // The unsigned copy gives negative frames a defined pattern: -1 is written as four FF bytes.
    const auto frame = static_cast<std::uint32_t>(m_iFrame);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(frame >> (8 * i)));
    out.push_back(static_cast<std::uint8_t>(m_iDataLen & 0xFF));
    out.push_back(static_cast<std::uint8_t>(m_iDataLen >> 8));
    out.push_back(m_Param);
    out.push_back(m_iCmd);
}

// With count 2, the bytes 03 02 AA BB 05 00 give seat 3 two bytes and seat 5 none.
bool DecodeSyncEntries(std::span<const std::uint8_t> data, std::int32_t count,
                       std::vector<ClientSyncDat>& out) {
    out.clear();
    std::size_t at = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        // at never passes data.size(), so the unsigned subtraction cannot wrap.
        if (data.size() - at < 2) {
            out.clear();
            return false;
        }
        ClientSyncDat entry;
        entry.m_iSeat = data[at];
        entry.m_len = data[at + 1];
        at += 2;
        if (data.size() - at < entry.m_len) {
            out.clear();
            return false;
        }
        entry.m_data.assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                            data.begin() + static_cast<std::ptrdiff_t>(at + entry.m_len));
        at += entry.m_len;
        out.push_back(std::move(entry));
    }
    if (at != data.size()) {
        out.clear();
        return false;
    }
    return true;
}

RaceCMDBuffer::RaceCMDBuffer() {
    _DatBuff.reserve(kInitialCapacity);
}

// May move or reallocate the buffer, so a span from FrontData must not be used after it.
void RaceCMDBuffer::pushData(std::span<const std::uint8_t> data, std::int32_t iSize) {
    if (iSize <= 0) return;
    const std::size_t take = std::min(data.size(), static_cast<std::size_t>(iSize));
    // Compact once the consumed part is the larger one: the buffer stays near the unread size.
    if (m_readPos > 0 && m_readPos * 2 >= _DatBuff.size()) {
        // With 300 of 500 bytes consumed, only the 200 unread ones move.
        _DatBuff.erase(_DatBuff.begin(), _DatBuff.begin() + static_cast<std::ptrdiff_t>(m_readPos));
        m_readPos = 0;
    }
    _DatBuff.insert(_DatBuff.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(take));
}

bool RaceCMDBuffer::ParseHead() {
    if (unread() < static_cast<std::size_t>(RaceCMD::_CMDHeadSize)) return false;
    _Head = RaceCMD::Parse(std::span<const std::uint8_t>(_DatBuff).subspan(m_readPos));
    return true;
}

bool RaceCMDBuffer::FrontComplete() {
    return ParseHead() && unread() >= static_cast<std::size_t>(_Head.size());
}

std::optional<RaceCMD> RaceCMDBuffer::GetRaceCMD(std::int32_t iMaxFrame) {
    // A front record that is not yet due also holds back those behind it, which keeps their order.
    if (!FrontComplete() || _Head.m_iFrame > iMaxFrame) return std::nullopt;
    return _Head;
}

std::span<const std::uint8_t> RaceCMDBuffer::FrontData() const {
    return std::span<const std::uint8_t>(_DatBuff).subspan(m_readPos + RaceCMD::_CMDHeadSize,
                                                           _Head.m_iDataLen);
}

void RaceCMDBuffer::ConsumeFront() {
    m_readPos += static_cast<std::size_t>(_Head.size());
    // Once all is read, the buffer restarts at zero without moving a byte.
    if (m_readPos == _DatBuff.size()) {
        _DatBuff.clear();
        m_readPos = 0;
    }
}

}  // namespace Race
