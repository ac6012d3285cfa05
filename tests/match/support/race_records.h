// Builders of race-server records and packets for the race stream's tests.
#pragma once

#include <cstdint>
#include <vector>

#include "match/input_command.h"
#include "match/race_cmd.h"

namespace matchtest {

struct SyncEntry {
    std::uint8_t seat;
    InputCommand command;
};

/// A record: header and data.
std::vector<std::uint8_t> Record(Race::ERaceCMD kind, std::int32_t frame, std::uint8_t param = 0,
                                 const std::vector<std::uint8_t>& data = {});
std::vector<std::uint8_t> FrameRecord(std::int32_t frame);
std::vector<std::uint8_t> StartRecord();
std::vector<std::uint8_t> SyncRecord(std::int32_t frame, const std::vector<SyncEntry>& entries);
/// Concatenation.
std::vector<std::uint8_t> Join(const std::vector<std::vector<std::uint8_t>>& parts);
/// A race packet (8-byte header) of a message with an int32 size and that many bytes.
std::vector<std::uint8_t> RacePackPacket(const std::vector<std::uint8_t>& block);

}  // namespace matchtest
