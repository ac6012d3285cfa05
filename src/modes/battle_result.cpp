/*
 * Encodes and decodes match results in the protobuf wire format, and also merges, compares, hashes
 * and prints them as JSON. CalculateSize and WriteTo walk the same fields in the same order, with
 * Sizer counting the bytes that Writer appends. MergeFrom runs a Reader over the input and keeps
 * whatever the field tables do not accept as raw bytes, which are written back after the known
 * fields. A battle holds its players as nested messages and calls their methods for each of these
 * tasks. A new field therefore has to be added to sizing, writing, parsing, merging, equality,
 * hashing and JSON together.
 */
#include "modes/battle_result.h"

#include <bit>
#include <functional>
#include <nlohmann/json.hpp>

namespace {

// Wire types of the encoding.
constexpr std::uint32_t kVarint = 0;
// No field here is written with this type; Skip needs it to step over an unknown field that uses
// it.
constexpr std::uint32_t kFixed64 = 1;
constexpr std::uint32_t kLengthDelimited = 2;
constexpr std::uint32_t kFixed32 = 5;

// Counts seven bits per byte, as PutVarint writes them: 127 takes one byte, 128 takes two and the
// largest 64-bit value ten.
std::size_t VarintSize(std::uint64_t v) {
    std::size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

void PutVarint(std::vector<std::uint8_t>& out, std::uint64_t v) {
    while (v >= 0x80) {
        // The lowest seven bits go out first, and the top bit says that more follow. 300 becomes
        // AC 02.
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

// An int32 is written sign-extended to 64 bits, so a negative one takes ten bytes.
std::uint64_t Int32Wire(std::int32_t v) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
}

// The low three bits hold the wire type and the rest the field number. Field 12 with type 2 gives
// 98, one byte; field 111 with type 2 gives 890, which takes two, as does every field number from
// 16 to 2047.
std::uint32_t Key(std::uint32_t field, std::uint32_t wireType) {
    return (field << 3) | wireType;
}

void PutFixed32(std::vector<std::uint8_t>& out, float v) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    // Shifting puts the low byte first on any host: 1.0f is written as 00 00 80 3F.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// Writers of one field each, leaving out the proto3 default.
struct Writer {
    // The caller's vector, which must outlive the Writer. Fields are appended, so bytes already in
    // it stay.
    std::vector<std::uint8_t>& out;
    void Int32(std::uint32_t field, std::int32_t v) {
        if (v == 0) return;
        PutVarint(out, Key(field, kVarint));
        PutVarint(out, Int32Wire(v));
    }
    void Int64(std::uint32_t field, std::int64_t v) {
        if (v == 0) return;
        PutVarint(out, Key(field, kVarint));
        // The cast keeps the bit pattern, so a negative value takes ten bytes.
        PutVarint(out, static_cast<std::uint64_t>(v));
    }
    // Zero of either sign is the default and is not written.
    void Float(std::uint32_t field, float v) {
        // NaN compares unequal to zero and so is written.
        if (v == 0.0f) return;
        PutVarint(out, Key(field, kFixed32));
        PutFixed32(out, v);
    }
    void String(std::uint32_t field, const std::string& v) {
        if (v.empty()) return;
        PutVarint(out, Key(field, kLengthDelimited));
        // The length counts bytes, not characters.
        PutVarint(out, v.size());
        out.insert(out.end(), v.begin(), v.end());
    }
};

// The counting twin of Writer: each method skips the same default values and adds the bytes its
// namesake would append. The two must change together, because the length prefix of a nested
// player comes from here while its body comes from Writer.
struct Sizer {
    std::size_t size = 0;
    void Int32(std::uint32_t field, std::int32_t v) {
        if (v != 0) size += VarintSize(Key(field, kVarint)) + VarintSize(Int32Wire(v));
    }
    void Int64(std::uint32_t field, std::int64_t v) {
        if (v != 0) size += VarintSize(Key(field, kVarint)) + VarintSize(static_cast<std::uint64_t>(v));
    }
    void Float(std::uint32_t field, float v) {
        if (v != 0.0f) size += VarintSize(Key(field, kFixed32)) + 4;
    }
    void String(std::uint32_t field, const std::string& v) {
        if (!v.empty()) size += VarintSize(Key(field, kLengthDelimited)) + VarintSize(v.size()) + v.size();
    }
};

// Byte length of the packed list without its key and length prefix. {1, 300, -1} gives 1 + 2 + 10
// = 13. A zero element still counts one byte, since leaving it out would shift the elements after
// it.
std::size_t PackedPayloadSize(const std::vector<std::int32_t>& values) {
    std::size_t n = 0;
    for (std::int32_t v : values) n += VarintSize(Int32Wire(v));
    return n;
}

// A cursor that moves forward over bytes it does not own. The buffer must outlive the Reader and
// the spans it hands out. m_pos never exceeds the size, which the subtractions in the bounds
// checks rely on, and input that ends too early throws InvalidProtocolBufferException.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    bool atEnd() const { return m_pos >= m_bytes.size(); }
    std::size_t position() const { return m_pos; }

    std::uint64_t Varint() {
        std::uint64_t v = 0;
        // The shifts run from 0 to 63, so a varint has at most ten bytes.
        for (int shift = 0; shift < 70; shift += 7) {
            if (atEnd()) throw InvalidProtocolBufferException("truncated varint");
            const std::uint8_t b = m_bytes[m_pos++];
            // Nine bytes supply 63 bits, so the tenth has room for one more. A larger value would
            // overflow or announce an eleventh byte.
            if (shift == 63 && b > 1) throw InvalidProtocolBufferException("malformed varint");
            // Widening comes before the shift, since the later shifts go past the width of an int.
            v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if ((b & 0x80) == 0) return v;
        }
        throw InvalidProtocolBufferException("malformed varint");
    }
    float Fixed32() {
        const std::span<const std::uint8_t> raw = Take(4);
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<std::uint32_t>(raw[static_cast<std::size_t>(i)]) << (8 * i);
        return std::bit_cast<float>(bits);
    }
    std::span<const std::uint8_t> LengthDelimited() {
        const std::uint64_t length = Varint();
        // Compared as 64 bits before the cast, so a huge length cannot be cut down to a small one
        // where size_t is narrower.
        if (length > m_bytes.size() - m_pos)
            throw InvalidProtocolBufferException("truncated length-delimited field");
        return Take(static_cast<std::size_t>(length));
    }
    std::span<const std::uint8_t> Take(std::size_t n) {
        // Written as a subtraction because m_pos + n could wrap around for a large n.
        if (n > m_bytes.size() - m_pos) throw InvalidProtocolBufferException("truncated field");
        const std::span<const std::uint8_t> part = m_bytes.subspan(m_pos, n);
        m_pos += n;
        return part;
    }
    /// Skips the value of a field with this wire type; groups and unknown types are invalid.
    void Skip(std::uint32_t wireType) {
        switch (wireType) {
            case kVarint:
                // The value is dropped; reading it is the way to find where it ends.
                Varint();
                break;
            case kFixed64:
                Take(8);
                break;
            case kLengthDelimited:
                LengthDelimited();
                break;
            case kFixed32:
                Take(4);
                break;
            default:
                throw InvalidProtocolBufferException("invalid wire type");
        }
    }
    /// Reads a key; field number 0 is invalid.
    std::uint32_t NextKey() {
        const std::uint64_t key = Varint();
        // A valid key fits in 32 bits. Keys 0 to 7 have field number 0 and are refused.
        if (key > 0xffffffffull || (key >> 3) == 0) throw InvalidProtocolBufferException("invalid tag");
        return static_cast<std::uint32_t>(key);
    }
    /// Keeps the field that began at `start` (key included) among the unknown fields.
    void KeepUnknown(std::size_t start, std::uint32_t wireType, UnknownFields& unknown) {
        // Must come before the copy: it moves m_pos to the end of the field, which is the copy's
        // upper bound. If it throws, nothing has been added to the unknown fields.
        Skip(wireType);
        unknown.bytes.insert(unknown.bytes.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(start),
                             m_bytes.begin() + static_cast<std::ptrdiff_t>(m_pos));
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

// Keeps the low 32 bits, which undoes the sign extension of Int32Wire: the ten-byte form of -1
// comes back as -1. A wider value is cut, so 2^32 + 5 gives 5.
std::int32_t AsInt32(std::uint64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// The wire type a known field is written with; a known number with another wire type is kept
// among the unknown fields, as protobuf does.
struct KnownField {
    std::uint32_t field;
    std::uint32_t wireType;
};

// Each number appears once in a table, so the first hit decides. A number that is not listed gives
// false and ends up among the unknown fields.
bool Matches(std::span<const KnownField> known, std::uint32_t field, std::uint32_t wireType) {
    for (const KnownField& k : known)
        if (k.field == field) return k.wireType == wireType;
    return false;
}

// Field 12 is left out because it may come in two wire types; PlayerResultData::MergeFrom checks
// it on its own.
constexpr KnownField kPlayerFields[] = {{1, kVarint},  {2, kVarint},  {3, kLengthDelimited}, {4, kVarint},
                                        {5, kVarint},  {6, kVarint},  {7, kVarint},          {8, kVarint},
                                        {9, kFixed32}, {10, kVarint}, {11, kVarint},         {13, kVarint},
                                        {14, kVarint}, {15, kFixed32}};
// A field needs a row here as well as a case in BattleResultData::MergeFrom; without the row its
// case is not reached.
constexpr KnownField kBattleFields[] = {{100, kVarint},          {101, kVarint},  {102, kVarint},
                                        {103, kVarint},          {104, kFixed32}, {105, kVarint},
                                        {106, kVarint},          {107, kFixed32}, {108, kVarint},
                                        {109, kLengthDelimited}, {110, kVarint},  {111, kLengthDelimited}};

template <class T>
void HashIn(std::size_t& h, const T& v) {
    // With XOR the order in which the fields are mixed in does not affect the result, so Hash can
    // group them by type.
    h ^= std::hash<T>{}(v);
}

std::uint32_t FloatBits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

}  // namespace

// ---- PlayerResultData ----

void PlayerResultData::set_playerName(const char* value) {
    // Building a std::string from a null pointer is undefined, so null is refused first and the
    // old name stays.
    if (value == nullptr) throw std::invalid_argument("playerName: value must not be null");
    m_playerName = value;
}

// Counted afresh on each call, so changes to the fields between calls need no bookkeeping.
std::size_t PlayerResultData::CalculateSize() const {
    Sizer s;
    s.Int32(1, playerId);
    s.Int32(2, team);
    s.String(3, m_playerName);
    s.Int32(4, actorId);
    s.Int32(5, ppValue);
    s.Int32(6, killValue);
    s.Int32(7, deathValue);
    s.Int32(8, assitValue);
    s.Float(9, scoreValue);
    s.Int32(10, defenceValue);
    s.Int32(11, offenseValue);
    if (!equipIds.empty()) {
        const std::size_t payload = PackedPayloadSize(equipIds);
        // Key, length prefix and payload: {1, 300} takes 1 + 1 + 3 = 5 bytes.
        s.size += VarintSize(Key(12, kLengthDelimited)) + VarintSize(payload) + payload;
    }
    s.Int32(13, damageDelt);
    s.Int32(14, damageReceived);
    s.Float(15, contestTime);
    // The unknown bytes already include their keys, so their plain count is enough.
    return s.size + unknownFields.bytes.size();
}

void PlayerResultData::WriteTo(std::vector<std::uint8_t>& out) const {
    Writer w{out};
    w.Int32(1, playerId);
    w.Int32(2, team);
    w.String(3, m_playerName);
    w.Int32(4, actorId);
    w.Int32(5, ppValue);
    w.Int32(6, killValue);
    w.Int32(7, deathValue);
    w.Int32(8, assitValue);
    w.Float(9, scoreValue);
    w.Int32(10, defenceValue);
    w.Int32(11, offenseValue);
    if (!equipIds.empty()) {
        PutVarint(out, Key(12, kLengthDelimited));
        PutVarint(out, PackedPayloadSize(equipIds));
        // Packed elements follow each other without keys of their own; the length written before
        // them marks the end.
        for (std::int32_t v : equipIds) PutVarint(out, Int32Wire(v));
    }
    w.Int32(13, damageDelt);
    w.Int32(14, damageReceived);
    w.Float(15, contestTime);
    // Unknown fields go last in the order they were read, so encoding a parsed message again keeps
    // them, though their place among the known fields may change.
    out.insert(out.end(), unknownFields.bytes.begin(), unknownFields.bytes.end());
}

std::vector<std::uint8_t> PlayerResultData::ToByteArray() const {
    std::vector<std::uint8_t> out;
    // Reserving the full size first lets WriteTo append without growing the vector again.
    out.reserve(CalculateSize());
    WriteTo(out);
    return out;
}

// Reads fields on top of what the object already holds: a single value is replaced by its last
// occurrence, even by an explicit zero, while equipIds and the unknown fields grow. If the input
// turns out to be malformed, the exception leaves the fields read so far in place.
void PlayerResultData::MergeFrom(std::span<const std::uint8_t> bytes) {
    Reader r(bytes);
    while (!r.atEnd()) {
        // Taken before the key is read, so that KeepUnknown can copy the key along with the value.
        const std::size_t start = r.position();
        const std::uint32_t key = r.NextKey();
        const std::uint32_t field = key >> 3;
        const std::uint32_t wire = key & 7;
        auto int32Field = [&](std::int32_t& target) { target = AsInt32(r.Varint()); };
        // equipIds takes both forms; any other known number must carry its own wire type.
        const bool known =
            field == 12 ? (wire == kLengthDelimited || wire == kVarint) : Matches(kPlayerFields, field, wire);
        if (!known) {
            r.KeepUnknown(start, wire, unknownFields);
            continue;
        }
        switch (field) {
            case 1:
                int32Field(playerId);
                break;
            case 2:
                int32Field(team);
                break;
            case 3: {
                const auto raw = r.LengthDelimited();
                // A later occurrence replaces the name, and an empty one clears it.
                m_playerName.assign(raw.begin(), raw.end());
                break;
            }
            case 4:
                int32Field(actorId);
                break;
            case 5:
                int32Field(ppValue);
                break;
            case 6:
                int32Field(killValue);
                break;
            case 7:
                int32Field(deathValue);
                break;
            case 8:
                int32Field(assitValue);
                break;
            case 9:
                scoreValue = r.Fixed32();
                break;
            case 10:
                int32Field(defenceValue);
                break;
            case 11:
                int32Field(offenseValue);
                break;
            case 12:
                // Both the packed and the unpacked form append.
                if (wire == kLengthDelimited) {
                    // A reader of its own confines the list to its payload: an element cut off at
                    // the end throws instead of running on into the next field.
                    Reader packed(r.LengthDelimited());
                    while (!packed.atEnd()) equipIds.push_back(AsInt32(packed.Varint()));
                } else {
                    equipIds.push_back(AsInt32(r.Varint()));
                }
                break;
            case 13:
                int32Field(damageDelt);
                break;
            case 14:
                int32Field(damageReceived);
                break;
            case 15:
                contestTime = r.Fixed32();
                break;
            default:
                // Catches a field that is listed in the table but has no case, so that its bytes
                // are kept.
                r.KeepUnknown(start, wire, unknownFields);
                break;
        }
    }
}

// Here a default value in o means "not set" and leaves the target alone: merging team 0 into team
// 2 keeps 2. The overload for bytes differs, as a zero present in the input does overwrite.
void PlayerResultData::MergeFrom(const PlayerResultData& o) {
    if (o.playerId != 0) playerId = o.playerId;
    if (o.team != 0) team = o.team;
    if (!o.m_playerName.empty()) m_playerName = o.m_playerName;
    if (o.actorId != 0) actorId = o.actorId;
    if (o.ppValue != 0) ppValue = o.ppValue;
    if (o.killValue != 0) killValue = o.killValue;
    if (o.deathValue != 0) deathValue = o.deathValue;
    if (o.assitValue != 0) assitValue = o.assitValue;
    if (o.scoreValue != 0.0f) scoreValue = o.scoreValue;
    if (o.defenceValue != 0) defenceValue = o.defenceValue;
    if (o.offenseValue != 0) offenseValue = o.offenseValue;
    // Lists are joined, not replaced: {1, 2} merged with {3} gives {1, 2, 3}.
    equipIds.insert(equipIds.end(), o.equipIds.begin(), o.equipIds.end());
    if (o.damageDelt != 0) damageDelt = o.damageDelt;
    if (o.damageReceived != 0) damageReceived = o.damageReceived;
    if (o.contestTime != 0.0f) contestTime = o.contestTime;
    unknownFields.bytes.insert(unknownFields.bytes.end(), o.unknownFields.bytes.begin(),
                               o.unknownFields.bytes.end());
}

// Starts from a default object, so the result holds nothing but what the bytes say. Exceptions of
// MergeFrom pass through to the caller.
PlayerResultData PlayerResultData::ParseFrom(std::span<const std::uint8_t> bytes) {
    PlayerResultData data;
    data.MergeFrom(bytes);
    return data;
}

bool PlayerResultData::Equals(const PlayerResultData& o) const {
    if (this == &o) return true;
    return playerId == o.playerId && team == o.team && m_playerName == o.m_playerName &&
           actorId == o.actorId && ppValue == o.ppValue && killValue == o.killValue &&
           deathValue == o.deathValue && assitValue == o.assitValue &&
           FloatBits(scoreValue) == FloatBits(o.scoreValue) && defenceValue == o.defenceValue &&
           offenseValue == o.offenseValue && equipIds == o.equipIds && damageDelt == o.damageDelt &&
           damageReceived == o.damageReceived && FloatBits(contestTime) == FloatBits(o.contestTime) &&
           unknownFields == o.unknownFields;
}

// Agrees with Equals: equal objects get equal hashes, because it uses the same fields and the same
// float bits. Default values are skipped. The result follows the current field values, so an
// object used as a key in a hashed container must not be changed there.
std::size_t PlayerResultData::Hash() const {
    std::size_t h = 1;
    for (std::int32_t v : {playerId, team, actorId, ppValue, killValue, deathValue, assitValue, defenceValue,
                           offenseValue, damageDelt, damageReceived})
        if (v != 0) HashIn(h, v);
    if (!m_playerName.empty()) HashIn(h, m_playerName);
    for (float v : {scoreValue, contestTime})
        if (v != 0.0f) HashIn(h, FloatBits(v));
    // Multiplying before adding makes the order count, as it does when Equals compares the lists:
    // {1, 2} and {2, 1} normally hash differently.
    for (std::int32_t v : equipIds) h = h * 31 + std::hash<std::int32_t>{}(v);
    // The standard library has no hash for a vector of bytes, so they are copied into a string,
    // which has one.
    if (!unknownFields.bytes.empty())
        HashIn(h, std::string(unknownFields.bytes.begin(), unknownFields.bytes.end()));
    return h;
}

namespace {

// Builds the object that both ToString methods use. ordered_json keeps the order of insertion, so
// the names appear in field number order. Default values are left out, and unknown fields are not
// shown.
nlohmann::ordered_json PlayerJson(const PlayerResultData& p) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    auto put = [&j](const char* name, auto value, auto zero) {
        if (value != zero) j[name] = value;
    };
    put("playerId", p.playerId, 0);
    put("team", p.team, 0);
    put("playerName", p.playerName(), std::string());
    put("actorId", p.actorId, 0);
    put("ppValue", p.ppValue, 0);
    put("killValue", p.killValue, 0);
    put("deathValue", p.deathValue, 0);
    put("assitValue", p.assitValue, 0);
    put("scoreValue", p.scoreValue, 0.0f);
    put("defenceValue", p.defenceValue, 0);
    put("offenseValue", p.offenseValue, 0);
    if (!p.equipIds.empty()) j["equipIds"] = p.equipIds;
    put("damageDelt", p.damageDelt, 0);
    put("damageReceived", p.damageReceived, 0);
    put("contestTime", p.contestTime, 0.0f);
    return j;
}

}  // namespace

std::string PlayerResultData::ToString() const {
    // Without arguments dump gives a single line; a player with nothing but defaults prints as {}.
    return PlayerJson(*this).dump();
}

// ---- BattleResultData ----

void BattleResultData::set_matchDuration(const char* value) {
    // Throws before the assignment, so a null leaves the stored text unchanged.
    if (value == nullptr) throw std::invalid_argument("matchDuration: value must not be null");
    m_matchDuration = value;
}

std::size_t BattleResultData::CalculateSize() const {
    Sizer s;
    s.Int32(100, matchType);
    s.Int32(101, winTeam);
    s.Int32(102, team1TotalKill);
    s.Int32(103, team1TotalReceiveDamage);
    s.Float(104, team1TotalContestTime);
    s.Int32(105, team2TotalKill);
    s.Int32(106, team2TotalReceiveDamage);
    s.Float(107, team2TotalContestTime);
    s.Int64(108, matchDate);
    s.String(109, m_matchDuration);
    s.Int32(110, mvpPlayerId);
    for (const PlayerResultData& p : playerDatas) {
        const std::size_t n = p.CalculateSize();
        // A player with nothing but defaults has n = 0 but still takes three bytes, two for the
        // key and one for the length, so the number of players survives the round trip.
        s.size += VarintSize(Key(111, kLengthDelimited)) + VarintSize(n) + n;
    }
    return s.size + unknownFields.bytes.size();
}

void BattleResultData::WriteTo(std::vector<std::uint8_t>& out) const {
    Writer w{out};
    w.Int32(100, matchType);
    w.Int32(101, winTeam);
    w.Int32(102, team1TotalKill);
    w.Int32(103, team1TotalReceiveDamage);
    w.Float(104, team1TotalContestTime);
    w.Int32(105, team2TotalKill);
    w.Int32(106, team2TotalReceiveDamage);
    w.Float(107, team2TotalContestTime);
    w.Int64(108, matchDate);
    w.String(109, m_matchDuration);
    w.Int32(110, mvpPlayerId);
    for (const PlayerResultData& p : playerDatas) {
        PutVarint(out, Key(111, kLengthDelimited));
        // The length stands before the body, so the player is measured before it is written. It
        // must match exactly what WriteTo then appends, or a reader would lose its place in all
        // that follows.
        PutVarint(out, p.CalculateSize());
        p.WriteTo(out);
    }
    out.insert(out.end(), unknownFields.bytes.begin(), unknownFields.bytes.end());
}

std::vector<std::uint8_t> BattleResultData::ToByteArray() const {
    std::vector<std::uint8_t> out;
    // Measures every player once here; WriteTo measures each again for its length prefix.
    out.reserve(CalculateSize());
    WriteTo(out);
    return out;
}

// Works like the player's overload: single values are replaced by the last occurrence, players and
// unknown fields are added, and an exception leaves what was read before it.
void BattleResultData::MergeFrom(std::span<const std::uint8_t> bytes) {
    Reader r(bytes);
    while (!r.atEnd()) {
        const std::size_t start = r.position();
        const std::uint32_t key = r.NextKey();
        const std::uint32_t field = key >> 3;
        const std::uint32_t wire = key & 7;
        auto int32Field = [&](std::int32_t& target) { target = AsInt32(r.Varint()); };
        auto floatField = [&](float& target) { target = r.Fixed32(); };
        // Each battle field has a single wire type, so the table alone decides, without the
        // special case that players need for field 12.
        if (!Matches(kBattleFields, field, wire)) {
            r.KeepUnknown(start, wire, unknownFields);
            continue;
        }
        switch (field) {
            case 100:
                int32Field(matchType);
                break;
            case 101:
                int32Field(winTeam);
                break;
            case 102:
                int32Field(team1TotalKill);
                break;
            case 103:
                int32Field(team1TotalReceiveDamage);
                break;
            case 104:
                floatField(team1TotalContestTime);
                break;
            case 105:
                int32Field(team2TotalKill);
                break;
            case 106:
                int32Field(team2TotalReceiveDamage);
                break;
            case 107:
                floatField(team2TotalContestTime);
                break;
            case 108:
                // The full 64 bits are kept, so negative values return unchanged.
                matchDate = static_cast<std::int64_t>(r.Varint());
                break;
            case 109: {
                const auto raw = r.LengthDelimited();
                m_matchDuration.assign(raw.begin(), raw.end());
                break;
            }
            case 110:
                int32Field(mvpPlayerId);
                break;
            case 111:
                // Each occurrence adds a player. The span limits parsing to that player's bytes,
                // and if they are malformed the exception comes before anything is added to the
                // list.
                playerDatas.push_back(PlayerResultData::ParseFrom(r.LengthDelimited()));
                break;
            default:
                r.KeepUnknown(start, wire, unknownFields);
                break;
        }
    }
}

// Follows the same rule as for players: a zero or empty value in o does not overwrite.
void BattleResultData::MergeFrom(const BattleResultData& o) {
    if (o.matchType != 0) matchType = o.matchType;
    if (o.winTeam != 0) winTeam = o.winTeam;
    if (o.team1TotalKill != 0) team1TotalKill = o.team1TotalKill;
    if (o.team1TotalReceiveDamage != 0) team1TotalReceiveDamage = o.team1TotalReceiveDamage;
    if (o.team1TotalContestTime != 0.0f) team1TotalContestTime = o.team1TotalContestTime;
    if (o.team2TotalKill != 0) team2TotalKill = o.team2TotalKill;
    if (o.team2TotalReceiveDamage != 0) team2TotalReceiveDamage = o.team2TotalReceiveDamage;
    if (o.team2TotalContestTime != 0.0f) team2TotalContestTime = o.team2TotalContestTime;
    if (o.matchDate != 0) matchDate = o.matchDate;
    if (!o.m_matchDuration.empty()) m_matchDuration = o.m_matchDuration;
    if (o.mvpPlayerId != 0) mvpPlayerId = o.mvpPlayerId;
    // Players are appended without comparing ids, so a player present in both results appears
    // twice.
    playerDatas.insert(playerDatas.end(), o.playerDatas.begin(), o.playerDatas.end());
    unknownFields.bytes.insert(unknownFields.bytes.end(), o.unknownFields.bytes.begin(),
                               o.unknownFields.bytes.end());
}

BattleResultData BattleResultData::ParseFrom(std::span<const std::uint8_t> bytes) {
    BattleResultData data;
    data.MergeFrom(bytes);
    return data;
}

std::string BattleResultData::ToString() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    auto put = [&j](const char* name, auto value, auto zero) {
        if (value != zero) j[name] = value;
    };
    put("matchType", matchType, 0);
    put("winTeam", winTeam, 0);
    put("team1TotalKill", team1TotalKill, 0);
    put("team1TotalReceiveDamage", team1TotalReceiveDamage, 0);
    put("team1TotalContestTime", team1TotalContestTime, 0.0f);
    put("team2TotalKill", team2TotalKill, 0);
    put("team2TotalReceiveDamage", team2TotalReceiveDamage, 0);
    put("team2TotalContestTime", team2TotalContestTime, 0.0f);
    // Written as a string, as the protobuf JSON mapping does for 64-bit integers, because readers
    // that store numbers as doubles are exact only up to 2^53.
    if (matchDate != 0) j["matchDate"] = std::to_string(matchDate);
    put("matchDuration", m_matchDuration, std::string());
    put("mvpPlayerId", mvpPlayerId, 0);
    if (!playerDatas.empty()) {
        nlohmann::ordered_json lines = nlohmann::ordered_json::array();
        // Nested as JSON objects; the text from the player's ToString would end up as a quoted
        // string instead.
        for (const PlayerResultData& p : playerDatas) lines.push_back(PlayerJson(p));
        j["playerDatas"] = lines;
    }
    return j.dump();
}

bool BattleResultData::Equals(const BattleResultData& o) const {
    if (this == &o) return true;
    // The float totals compare by their bits, and the players must match in order as well as in
    // content.
    return matchType == o.matchType && winTeam == o.winTeam && team1TotalKill == o.team1TotalKill &&
           team1TotalReceiveDamage == o.team1TotalReceiveDamage &&
           FloatBits(team1TotalContestTime) == FloatBits(o.team1TotalContestTime) &&
           team2TotalKill == o.team2TotalKill && team2TotalReceiveDamage == o.team2TotalReceiveDamage &&
           FloatBits(team2TotalContestTime) == FloatBits(o.team2TotalContestTime) &&
           matchDate == o.matchDate && m_matchDuration == o.m_matchDuration && mvpPlayerId == o.mvpPlayerId &&
           playerDatas == o.playerDatas && unknownFields == o.unknownFields;
}

std::size_t BattleResultData::Hash() const {
    std::size_t h = 1;
    for (std::int32_t v : {matchType, winTeam, team1TotalKill, team1TotalReceiveDamage, team2TotalKill,
                           team2TotalReceiveDamage, mvpPlayerId})
        if (v != 0) HashIn(h, v);
    for (float v : {team1TotalContestTime, team2TotalContestTime})
        if (v != 0.0f) HashIn(h, FloatBits(v));
    if (matchDate != 0) HashIn(h, matchDate);
    if (!m_matchDuration.empty()) HashIn(h, m_matchDuration);
    // The order of the players counts, in line with Equals. A default player adds its own start
    // value of 1, so even that one changes the sum.
    for (const PlayerResultData& p : playerDatas) h = h * 31 + p.Hash();
    if (!unknownFields.bytes.empty())
        HashIn(h, std::string(unknownFields.bytes.begin(), unknownFields.bytes.end()));
    return h;
}
