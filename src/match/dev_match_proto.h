// The development match path's messages: an int32 code, an int32 UTF-8 byte length and the JSON text
// of the message's record (a message without a record carries " "), sent reliable and ordered over a
// UDP link of the socket library. Records are written member by member in declaration order; byte
// arrays travel as Base64 text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "match/player_data.h"

namespace MatchProto {
enum class MatchMessage : std::int32_t {
    MATCH_REQUEST = 0,
    MATCH_REQUEST_REJECTED = 1,
    MATCH_CANCEL = 50,
    MATCH_RESULT = 1000,
};
struct MatchRequestMessage {
    std::int32_t matchCount = 0;
    ClientData data;
};
struct MatchResultMessage {
    std::string serverIp;
    std::int32_t serverPort = 0;
    std::int32_t clientId = 0;
    std::int32_t clientHashKey = 0;
    std::string connectKey;
    std::vector<ClientData> clients;
};
}  // namespace MatchProto

namespace LockstepProto {
enum class LockstepMessage : std::int32_t {
    GAME_REQUEST = 0,
    GAME_REQUEST_REPLY = 1,
    GAME_CONNECT = 5,
    GAME_CREATED = 10,
    GAME_LOADED = 11,
    GAME_START = 100,
    GAME_INPUT = 110,
    GAME_SYNC = 120,
    GAME_REPORT = 130,
    GAME_DESYNC = 140,
    GAME_FINISHED = 1000,
    GAME_STOP = 1100,
};
struct GameConnectMessage {
    std::int32_t clientHashKey = 0;
};
struct GameCreateMessage {
    std::int32_t clientId = 0;
    std::int32_t randomSeed = 0;
    std::int32_t syncRate = 0;
    std::int32_t reportInterval = 0;
    std::vector<std::uint8_t> gameData;
    std::vector<ClientData> clientData;
};
struct GameInputMessage {
    std::vector<std::uint8_t> inputData;
};
struct SyncCommand {
    std::int32_t clientId = 0;
    std::vector<std::uint8_t> inputData;
};
struct GameSyncMessage {
    std::int32_t frame = 0;
    std::vector<SyncCommand> commands;
};
struct GameReportMessage {
    std::int32_t index = 0;
    std::vector<std::uint8_t> reportData;
};
struct GameDesyncMessage {
    std::int32_t index = 0;
    std::vector<std::vector<std::uint8_t>> reportDatas;
};
}  // namespace LockstepProto

/// JSON text of the records, and their reading. A reader throws DataError for text that is not the
/// record (bad JSON, a missing member, a wrong type, bad Base64).
namespace ProtoSerilization {
std::string ToJson(const MatchProto::MatchRequestMessage& m);
std::string ToJson(const MatchProto::MatchResultMessage& m);
std::string ToJson(const LockstepProto::GameConnectMessage& m);
std::string ToJson(const LockstepProto::GameCreateMessage& m);
std::string ToJson(const LockstepProto::GameInputMessage& m);
std::string ToJson(const LockstepProto::GameSyncMessage& m);
std::string ToJson(const LockstepProto::GameReportMessage& m);
std::string ToJson(const LockstepProto::GameDesyncMessage& m);

template <class T>
T JsonToObj(std::string_view text);

std::string Base64Encode(std::span<const std::uint8_t> bytes);
/// Nothing for text that is not Base64.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);
}  // namespace ProtoSerilization

/// The message frame.
namespace DevMessage {
/// Characters of text a receiver reads from one message.
inline constexpr std::int32_t MAX_MESSAGE_LENGTH = 20480;
/// The text of a message without a record.
inline constexpr std::string_view kNoRecord = " ";

/// code, byte length, UTF-8 bytes.
std::vector<std::uint8_t> Encode(std::int32_t code, std::string_view text);

struct Message {
    std::int32_t code = 0;
    std::string text;
};
/// Reads a frame; nothing when the packet is shorter than its two ints. The text reads as empty when
/// its byte length is below 1 or above twice the limit, runs past the packet, or holds more
/// characters than the limit.
std::optional<Message> Read(std::span<const std::uint8_t> packet, std::int32_t maxChars = MAX_MESSAGE_LENGTH);

/// The connection request a client sends first: the connection key as a bare text (int32 byte
/// length, UTF-8 bytes). A server accepts a peer only once it has presented the right key.
std::vector<std::uint8_t> EncodeKey(std::string_view key);
std::optional<std::string> ReadKey(std::span<const std::uint8_t> packet);
/// Compares keys in time independent of where they differ.
bool SameKey(std::string_view a, std::string_view b);
}  // namespace DevMessage
