// The older fixed-width form of the battle result record: the same figures in narrow integers,
// without contest times, in the wire stream's little-endian marshalling. Nothing in the battle
// writes it; it is kept for readers of that form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace client::Net {
class NetStream;
}

class CommonPlayerResultData {
public:
    std::uint32_t playerId = 0;
    std::uint8_t team = 0;
    std::string playerName;
    std::uint16_t actorId = 0;
    std::int32_t ppValue = 0;
    std::uint16_t killValue = 0;
    std::uint16_t deathValue = 0;
    std::uint16_t assitValue = 0;
    float scoreValue = 0.0f;
    std::uint16_t defenceValue = 0;
    std::uint16_t offenseValue = 0;
    std::vector<std::uint16_t> equipIds;
    std::int32_t damageDelt = 0;
    std::int32_t damageReceived = 0;

    friend bool operator==(const CommonPlayerResultData&, const CommonPlayerResultData&) = default;
};

class CommonPlayerResultDataStruct {
public:
    /// Player lines and equipment ids per line are counted in one byte.
    static constexpr std::size_t kMaxCount = 255;

    std::uint8_t matchType = 0;
    std::uint8_t winTeam = 0;
    std::uint16_t team1TotalKill = 0;
    std::int32_t team1TotalReceiveDamage = 0;
    std::uint16_t team2TotalKill = 0;
    std::int32_t team2TotalReceiveDamage = 0;
    std::string matchDate;
    std::string matchDuration;
    /// Not part of the stream form: neither written nor read.
    std::uint32_t mvpPlayerId = 0;
    std::vector<CommonPlayerResultData> playerDatas;

    /// Appends the stream form. A record the form cannot hold (more than 255 player lines or
    /// equipment ids on a line, a text beyond the stream's string limit) is refused whole: false,
    /// and nothing is written, rather than a count that would misalign every later read.
    bool WriteToNetStream(client::Net::NetStream& stream) const;
    /// Reads the stream form; the player list is replaced by new lines. A stream that ends early
    /// raises the stream's UnmarshalException and leaves this record unchanged.
    void ReadFromNetStream(client::Net::NetStream& stream);
    /// The first line of that player, or nullptr.
    const CommonPlayerResultData* getPlayerDataById(std::uint32_t playerId) const;
};
