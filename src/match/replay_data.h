// A replay: the complete input of a match (seed, level, players and every command with the frame
// it belongs to) and, optionally, the state reports the match made, so that a re-simulation can be
// checked frame by frame. Its file form is JSON text with a line feed before every `{"frame`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "match/game_manager.h"
#include "match/replay_frame_stream.h"
#include "match/unit_state_visitor.h"

/// One state report of the recorded match: the hash and, when recorded, the dump it was made from.
struct ReplayReport {
    std::int32_t frame = 0;
    std::uint64_t stateHash = 0;
    std::optional<StateDump> dump;
    friend bool operator==(const ReplayReport&, const ReplayReport&) = default;
};

struct GameReplayData {
    std::int32_t randomSeed = 0;
    GameData gameData;
    std::vector<PlayerInfo> playerInfos;
    std::vector<ReplayFrameStream::CommandFrame> frameStream;
    std::vector<ReplayFrameStream::Command> commandStream;
    /// Reports every report interval of the recording; empty when none were kept.
    std::vector<ReplayReport> reports;
};

namespace ReplayJson {

/// The file text: members in the order of the record, enumerations as numbers, floats with enough
/// digits to read back the same bits, a line feed before every `{"frame`.
std::string Write(const GameReplayData& data);
/// Reads a replay's text. Throws DataError (file, JSON path, reason) for bad JSON, a member of the
/// wrong type or range, a frame entry that names commands outside the command list, or a level that
/// is not a known battle level.
GameReplayData Read(std::string_view text, const std::string& fileName);

}  // namespace ReplayJson

/// The battle levels a replay may name (scene names); one list for the whole client.
const std::vector<std::string>& KnownBattleLevels();
bool IsKnownBattleLevel(const std::string& levelName);
