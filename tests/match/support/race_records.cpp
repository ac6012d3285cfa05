/*
 * Builds the bytes a race server would send, from single records up to a whole packet. Record
 * writes a header and its data, and the frame, start and sync builders fill it for one kind each.
 * Join puts records end to end, and RacePackPacket wraps the resulting block for the hub's receive
 * call.
 */
#include "match/support/race_records.h"

namespace matchtest {

namespace {

// Lowest byte first: 0x0E000001 becomes 01 00 00 0E.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> Record(Race::ERaceCMD kind, std::int32_t frame, std::uint8_t param,
                                 const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out;
    // The size field has 16 bits, so data must stay below 65536 bytes.
    Race::RaceCMD head{frame, static_cast<std::uint16_t>(data.size()), param,
                       static_cast<std::uint8_t>(kind)};
    head.WriteTo(out);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<std::uint8_t> FrameRecord(std::int32_t frame) {
    return Record(Race::ERaceCMD::ER_FRAME, frame);
}

std::vector<std::uint8_t> StartRecord() {
    return Record(Race::ERaceCMD::ER_START, 0);
}

// An entry takes six bytes: the seat, the length 4 and the four command bytes. Two entries give 12
// bytes of data and a param of 2; the count is one byte, so at most 255 entries fit.
std::vector<std::uint8_t> SyncRecord(std::int32_t frame, const std::vector<SyncEntry>& entries) {
    std::vector<std::uint8_t> data;
    for (const SyncEntry& e : entries) {
        std::uint8_t bytes[4] = {};
        InputCommand::ConvertToBytes(e.command, bytes, 0);
        data.push_back(e.seat);
        data.push_back(4);
        data.insert(data.end(), bytes, bytes + 4);
    }
    return Record(Race::ERaceCMD::ER_SyncCMD, frame, static_cast<std::uint8_t>(entries.size()), data);
}

std::vector<std::uint8_t> Join(const std::vector<std::vector<std::uint8_t>>& parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Twelve bytes go ahead of the block: the id, a zero word and the block's size. A block of 8 bytes
// makes a packet of 20.
std::vector<std::uint8_t> RacePackPacket(const std::vector<std::uint8_t>& block) {
    std::vector<std::uint8_t> out;
    PutU32(out, 0x0E000001);
    PutU32(out, 0);
    PutU32(out, static_cast<std::uint32_t>(block.size()));
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

}  // namespace matchtest
