// The battle result record: one BattleResultData with one PlayerResultData line per player, in the
// proto3 wire encoding that the race server stores and hands back as battle history. Encoded and
// decoded here field by field; the schema is src/modes/proto/result.proto.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

struct ResultMessageDescriptor;

/// Fields a parse met but does not know, kept as their raw bytes (key included) in arrival order.
struct UnknownFields {
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const UnknownFields&, const UnknownFields&) = default;
};

/// Bytes that are not a valid encoding of the record.
class InvalidProtocolBufferException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PlayerResultData {
public:
    std::int32_t playerId = 0;
    std::int32_t team = 0;
    std::int32_t actorId = 0;
    std::int32_t ppValue = 0;
    std::int32_t killValue = 0;
    std::int32_t deathValue = 0;
    std::int32_t assitValue = 0;
    float scoreValue = 0.0f;
    std::int32_t defenceValue = 0;
    std::int32_t offenseValue = 0;
    std::vector<std::int32_t> equipIds;
    std::int32_t damageDelt = 0;
    std::int32_t damageReceived = 0;
    float contestTime = 0.0f;
    UnknownFields unknownFields;

    const std::string& playerName() const { return m_playerName; }
    void set_playerName(const std::string& value) { m_playerName = value; }
    /// No string is refused (std::invalid_argument) and the old value kept.
    void set_playerName(const char* value);

    std::size_t CalculateSize() const;
    void WriteTo(std::vector<std::uint8_t>& out) const;
    std::vector<std::uint8_t> ToByteArray() const;
    /// Reads fields until the end of `bytes`; a later value replaces an earlier one, lists append.
    void MergeFrom(std::span<const std::uint8_t> bytes);
    void MergeFrom(const PlayerResultData& other);
    static PlayerResultData ParseFrom(std::span<const std::uint8_t> bytes);
    /// Message 0 of the schema (result_reflection.h).
    static const ResultMessageDescriptor& Descriptor();

    /// Floats compared bit for bit.
    /// Diagnostic text: the fields that are not at their default as a JSON object.
    std::string ToString() const;
    bool Equals(const PlayerResultData& other) const;
    friend bool operator==(const PlayerResultData& a, const PlayerResultData& b) { return a.Equals(b); }
    std::size_t Hash() const;

private:
    std::string m_playerName;
};

class BattleResultData {
public:
    std::int32_t matchType = 0;
    std::int32_t winTeam = 0;
    std::int32_t team1TotalKill = 0;
    std::int32_t team1TotalReceiveDamage = 0;
    float team1TotalContestTime = 0.0f;
    std::int32_t team2TotalKill = 0;
    std::int32_t team2TotalReceiveDamage = 0;
    float team2TotalContestTime = 0.0f;
    std::int64_t matchDate = 0;
    std::int32_t mvpPlayerId = 0;
    std::vector<PlayerResultData> playerDatas;
    UnknownFields unknownFields;

    const std::string& matchDuration() const { return m_matchDuration; }
    void set_matchDuration(const std::string& value) { m_matchDuration = value; }
    void set_matchDuration(const char* value);

    std::size_t CalculateSize() const;
    void WriteTo(std::vector<std::uint8_t>& out) const;
    /// Exactly CalculateSize() bytes.
    std::vector<std::uint8_t> ToByteArray() const;
    void MergeFrom(std::span<const std::uint8_t> bytes);
    void MergeFrom(const BattleResultData& other);
    static BattleResultData ParseFrom(std::span<const std::uint8_t> bytes);
    /// Message 1 of the schema.
    static const ResultMessageDescriptor& Descriptor();

    /// Diagnostic text: the fields that are not at their default as a JSON object (int64 as a string,
    /// as the proto3 JSON mapping has it).
    std::string ToString() const;
    bool Equals(const BattleResultData& other) const;
    friend bool operator==(const BattleResultData& a, const BattleResultData& b) { return a.Equals(b); }
    std::size_t Hash() const;

private:
    std::string m_matchDuration;
};
