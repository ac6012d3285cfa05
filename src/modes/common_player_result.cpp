/*
 * Writes and reads a battle result as a flat run of values: the match figures, then a counted list
 * of player lines, each ending in its own counted list of equipment ids. No field tags are
 * written, so writer and reader must keep the same order and widths. Writing checks every limit
 * before the first value goes out, and reading fills a temporary that replaces the record only at
 * the end.
 */
#include "modes/common_player_result.h"

#include "net/net_stream.h"

namespace {

// The stream's string count is a signed 16-bit number.
constexpr std::size_t kMaxText = 32767;

// Measures bytes, not characters, so multi-byte text reaches the limit with fewer characters.
bool Fits(const std::string& text) {
    return text.size() <= kMaxText;
}

}  // namespace

bool CommonPlayerResultDataStruct::WriteToNetStream(client::Net::NetStream& stream) const {
    // Both checks run before the first Write, because values already in the stream are not taken
    // back here.
    if (playerDatas.size() > kMaxCount || !Fits(matchDate) || !Fits(matchDuration)) return false;
    for (const CommonPlayerResultData& line : playerDatas)
        if (line.equipIds.size() > kMaxCount || !Fits(line.playerName)) return false;
    stream.Write(matchType);
    stream.Write(winTeam);
    stream.Write(team1TotalKill);
    stream.Write(team1TotalReceiveDamage);
    stream.Write(team2TotalKill);
    stream.Write(team2TotalReceiveDamage);
    stream.Write(matchDate);
    stream.Write(matchDuration);
    // The cast loses nothing, since sizes above 255 were refused above; 256 would otherwise go out
    // as 0.
    stream.Write(static_cast<std::uint8_t>(playerDatas.size()));
    for (const CommonPlayerResultData& line : playerDatas) {
        stream.Write(line.playerId);
        stream.Write(line.team);
        stream.Write(line.playerName);
        stream.Write(line.actorId);
        stream.Write(line.ppValue);
        stream.Write(line.killValue);
        stream.Write(line.deathValue);
        stream.Write(line.assitValue);
        stream.Write(line.scoreValue);
        stream.Write(line.defenceValue);
        stream.Write(line.offenseValue);
        stream.Write(line.damageDelt);
        stream.Write(line.damageReceived);
        stream.Write(static_cast<std::uint8_t>(line.equipIds.size()));
        for (std::uint16_t id : line.equipIds) stream.Write(id);
    }
    return true;
}

void CommonPlayerResultDataStruct::ReadFromNetStream(client::Net::NetStream& stream) {
    CommonPlayerResultDataStruct read;
    // The stream has no MVP id, so the current one is carried over; without this the final move
    // would reset it to 0.
    read.mvpPlayerId = mvpPlayerId;
    stream.Read(read.matchType);
    stream.Read(read.winTeam);
    stream.Read(read.team1TotalKill);
    stream.Read(read.team1TotalReceiveDamage);
    stream.Read(read.team2TotalKill);
    stream.Read(read.team2TotalReceiveDamage);
    stream.ReadString(read.matchDate);
    stream.ReadString(read.matchDuration);
    const std::uint8_t lines = stream.unmarshal_byte();
    read.playerDatas.reserve(lines);
    // The byte counter cannot wrap: with 255 lines it stops on reaching 255.
    for (std::uint8_t i = 0; i < lines; ++i) {
        CommonPlayerResultData line;
        stream.Read(line.playerId);
        stream.Read(line.team);
        stream.ReadString(line.playerName);
        stream.Read(line.actorId);
        stream.Read(line.ppValue);
        stream.Read(line.killValue);
        stream.Read(line.deathValue);
        stream.Read(line.assitValue);
        stream.Read(line.scoreValue);
        stream.Read(line.defenceValue);
        stream.Read(line.offenseValue);
        stream.Read(line.damageDelt);
        stream.Read(line.damageReceived);
        const std::uint8_t ids = stream.unmarshal_byte();
        for (std::uint8_t k = 0; k < ids; ++k) line.equipIds.push_back(stream.unmarshal_ushort());
        read.playerDatas.push_back(std::move(line));
    }
    *this = std::move(read);
}

// Linear search. The pointer refers into playerDatas, so it dangles once that list is replaced or
// reallocated, as by ReadFromNetStream.
const CommonPlayerResultData* CommonPlayerResultDataStruct::getPlayerDataById(std::uint32_t playerId) const {
    for (const CommonPlayerResultData& line : playerDatas)
        if (line.playerId == playerId) return &line;
    return nullptr;
}
