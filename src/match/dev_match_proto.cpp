/*
 * Turns the message records into JSON text and back, and frames that text for the wire. On the way
 * out a ToJson overload builds an ordered object, Text dumps it and DevMessage::Encode puts code
 * and byte length in front. On the way in DevMessage::Read unpacks the frame and JsonToObj parses
 * the text through small typed readers, which throw DataError with the member's name at the first
 * mismatch. The connection key has its own shorter frame without a code.
 */
#include "match/dev_match_proto.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "engine/data_error.h"
#include "engine/json_parse.h"

namespace {

using ordered = nlohmann::ordered_json;
using nlohmann::json;
constexpr const char* kFile = "message";

// The position in this string is the 6-bit value, so Base64Decode's ranges must keep the same
// order.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Being noreturn, it lets the readers use an iterator or optional right after the check that calls
// it. A bad "frame" member is reported at "/frame".
[[noreturn]] void Fail(const std::string& member, const std::string& why) {
    throw engine::DataError(kFile, "/" + member, why);
}

// The reference points into o, so the parsed document must outlive every use of it.
const json& Member(const json& o, const std::string& name) {
    if (!o.is_object()) Fail(name, "the record is not an object");
    auto it = o.find(name);
    if (it == o.end()) Fail(name, "is missing");
    return *it;
}

std::int32_t Int(const json& o, const std::string& name) {
    const std::optional<std::int64_t> v = engine::JsonInteger(Member(o, name));
    // The value is checked as 64-bit before it is narrowed: 2147483648 is refused instead of
    // wrapping to -2147483648.
    if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max())
        Fail(name, "is not a 32-bit whole number");
    return static_cast<std::int32_t>(*v);
}

std::string String(const json& o, const std::string& name) {
    const json& v = Member(o, name);
    // A null member reads as an empty string, while a missing one has already failed in Member.
    if (v.is_null()) return {};
    if (!v.is_string()) Fail(name, "is not a string");
    return v.get<std::string>();
}

// Takes the value itself and not its record, so that elements of an array can be read too; name
// serves just for the error.
std::vector<std::uint8_t> BytesOf(const json& v, const std::string& name) {
    if (v.is_null()) return {};
    if (!v.is_string()) Fail(name, "is not Base64 text");
    auto bytes = ProtoSerilization::Base64Decode(v.get<std::string>());
    if (!bytes) Fail(name, "is not Base64 text");
    return std::move(*bytes);
}

std::vector<std::uint8_t> Bytes(const json& o, const std::string& name) {
    return BytesOf(Member(o, name), name);
}

const json& Array(const json& o, const std::string& name) {
    // Static because a reference is returned; a local empty array would be gone before the
    // caller's loop.
    static const json kEmpty = json::array();
    const json& v = Member(o, name);
    if (v.is_null()) return kEmpty;
    if (!v.is_array()) Fail(name, "is not an array");
    return v;
}

ordered BytesJson(const std::vector<std::uint8_t>& bytes) {
    return ProtoSerilization::Base64Encode(bytes);
}

ordered ClientJson(const ClientData& c) {
    ordered o;
    o["clientName"] = c.clientName;
    // Null stands for no data and is kept apart from an empty array, which is written as empty
    // text. ReadClient restores the same difference.
    o["clientData"] = c.clientData ? BytesJson(*c.clientData) : ordered(nullptr);
    return o;
}

ClientData ReadClient(const json& o) {
    ClientData c;
    c.clientName = String(o, "clientName");
    const json& data = Member(o, "clientData");
    if (!data.is_null()) c.clientData = BytesOf(data, "clientData");
    return c;
}

std::vector<ClientData> ReadClients(const json& o, const std::string& name) {
    std::vector<ClientData> out;
    for (const json& c : Array(o, name)) out.push_back(ReadClient(c));
    return out;
}

ordered ClientsJson(const std::vector<ClientData>& clients) {
    ordered a = ordered::array();
    for (const auto& c : clients) a.push_back(ClientJson(c));
    return a;
}

std::string Text(const ordered& o) {
    // Writes one compact line and leaves non-ASCII characters as UTF-8. Invalid UTF-8, for example
    // in a client name, becomes the replacement character; the default handler would throw.
    return o.dump(-1, ' ', false, json::error_handler_t::replace);
}

json Parse(std::string_view text) {
    return engine::ParseJson(text, kFile);
}

}  // namespace

namespace ProtoSerilization {

// Packs three bytes into 24 bits and cuts them into four 6-bit indices. The bytes 4D 61 6E give
// 19, 22, 5 and 46, which is "TWFu"; 4D alone gives 19 and 16 and then padding, "TQ==".
std::string Base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t n = static_cast<std::uint32_t>(bytes[i]) << 16 |
                                (i + 1 < bytes.size() ? static_cast<std::uint32_t>(bytes[i + 1]) << 8 : 0) |
                                (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=');
        out.push_back(i + 2 < bytes.size() ? kAlphabet[n & 63] : '=');
    }
    return out;
}

// Accepts whole groups of four only, without whitespace or missing padding. Empty text decodes to
// an empty array, not to nothing.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<std::size_t>(k)];
            // Padding counts only in the last two places of the last group. Anywhere else '='
            // falls through to value(), which returns -1 and fails the text.
            if (c == '=' && last && k >= 2) {
                // Zero bits keep the shifts below uniform; pad then decides how many bytes are
                // real.
                v[k] = 0;
                ++pad;
                continue;
            }
            if (pad > 0) return std::nullopt;  // data after padding
            v[k] = value(c);
            if (v[k] < 0) return std::nullopt;
        }
        const std::uint32_t n = static_cast<std::uint32_t>(v[0] << 18 | v[1] << 12 | v[2] << 6 | v[3]);
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        // "TQ==" has pad 2 and yields one byte, "TWE=" has pad 1 and yields two.
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(n));
    }
    return out;
}

std::string ToJson(const MatchProto::MatchRequestMessage& m) {
    ordered o;
    o["matchCount"] = m.matchCount;
    o["data"] = ClientJson(m.data);
    return Text(o);
}

std::string ToJson(const MatchProto::MatchResultMessage& m) {
    ordered o;
    o["serverIp"] = m.serverIp;
    o["serverPort"] = m.serverPort;
    o["clientId"] = m.clientId;
    o["clientHashKey"] = m.clientHashKey;
    o["connectKey"] = m.connectKey;
    o["clients"] = ClientsJson(m.clients);
    return Text(o);
}

std::string ToJson(const LockstepProto::GameConnectMessage& m) {
    // nlohmann reads a list of pairs that begin with a string as an object, so this gives
    // {"clientHashKey":n} and not an array.
    return Text(ordered{{"clientHashKey", m.clientHashKey}});
}

std::string ToJson(const LockstepProto::GameCreateMessage& m) {
    ordered o;
    o["clientId"] = m.clientId;
    o["randomSeed"] = m.randomSeed;
    o["syncRate"] = m.syncRate;
    o["reportInterval"] = m.reportInterval;
    o["gameData"] = BytesJson(m.gameData);
    o["clientData"] = ClientsJson(m.clientData);
    return Text(o);
}

std::string ToJson(const LockstepProto::GameInputMessage& m) {
    return Text(ordered{{"inputData", BytesJson(m.inputData)}});
}

std::string ToJson(const LockstepProto::GameSyncMessage& m) {
    ordered commands = ordered::array();
    for (const auto& c : m.commands)
        commands.push_back(ordered{{"clientId", c.clientId}, {"inputData", BytesJson(c.inputData)}});
    ordered o;
    o["frame"] = m.frame;
    o["commands"] = std::move(commands);
    return Text(o);
}

std::string ToJson(const LockstepProto::GameReportMessage& m) {
    ordered o;
    o["index"] = m.index;
    o["reportData"] = BytesJson(m.reportData);
    return Text(o);
}

std::string ToJson(const LockstepProto::GameDesyncMessage& m) {
    ordered reports = ordered::array();
    for (const auto& r : m.reportDatas) reports.push_back(BytesJson(r));
    ordered o;
    o["index"] = m.index;
    o["reportDatas"] = std::move(reports);
    return Text(o);
}

template <>
MatchProto::MatchRequestMessage JsonToObj(std::string_view text) {
    const json o = Parse(text);
    // Braced initializers run left to right, so a bad matchCount is reported before a bad data
    // member.
    return {Int(o, "matchCount"), ReadClient(Member(o, "data"))};
}

template <>
MatchProto::MatchResultMessage JsonToObj(std::string_view text) {
    const json o = Parse(text);
    MatchProto::MatchResultMessage m;
    m.serverIp = String(o, "serverIp");
    m.serverPort = Int(o, "serverPort");
    m.clientId = Int(o, "clientId");
    m.clientHashKey = Int(o, "clientHashKey");
    m.connectKey = String(o, "connectKey");
    m.clients = ReadClients(o, "clients");
    return m;
}

template <>
LockstepProto::GameConnectMessage JsonToObj(std::string_view text) {
    // The parsed temporary lives until the end of the full expression, long enough for the
    // reference that Member returns into it.
    return {Int(Parse(text), "clientHashKey")};
}

template <>
LockstepProto::GameCreateMessage JsonToObj(std::string_view text) {
    const json o = Parse(text);
    LockstepProto::GameCreateMessage m;
    m.clientId = Int(o, "clientId");
    m.randomSeed = Int(o, "randomSeed");
    m.syncRate = Int(o, "syncRate");
    m.reportInterval = Int(o, "reportInterval");
    m.gameData = Bytes(o, "gameData");
    m.clientData = ReadClients(o, "clientData");
    return m;
}

template <>
LockstepProto::GameInputMessage JsonToObj(std::string_view text) {
    return {Bytes(Parse(text), "inputData")};
}

template <>
LockstepProto::GameSyncMessage JsonToObj(std::string_view text) {
    const json o = Parse(text);
    LockstepProto::GameSyncMessage m;
    m.frame = Int(o, "frame");
    // Array returns a reference into o, which is why o is a named local here. A null commands
    // member gives a frame without commands.
    for (const json& c : Array(o, "commands"))
        m.commands.push_back({Int(c, "clientId"), Bytes(c, "inputData")});
    return m;
}

template <>
LockstepProto::GameReportMessage JsonToObj(std::string_view text) {
    const json o = Parse(text);
    return {Int(o, "index"), Bytes(o, "reportData")};
}

template <>
LockstepProto::GameDesyncMessage JsonToObj(std::string_view text) {
    const json o = Parse(text);
    LockstepProto::GameDesyncMessage m;
    m.index = Int(o, "index");
    // A null element becomes an empty report, so the later reports keep their positions.
    for (const json& r : Array(o, "reportDatas")) m.reportDatas.push_back(BytesOf(r, "reportDatas"));
    return m;
}

}  // namespace ProtoSerilization

namespace DevMessage {

namespace {

// Writes the lowest byte first on any host: 258 becomes 02 01 00 00. Shifting the unsigned copy
// keeps negative values well defined.
void PutInt(std::vector<std::uint8_t>& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

// Does no bounds check; the caller must make sure that at + 4 bytes are there.
std::int32_t GetInt(std::span<const std::uint8_t> p, std::size_t at) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[at]) | static_cast<std::uint32_t>(p[at + 1]) << 8 |
        static_cast<std::uint32_t>(p[at + 2]) << 16 | static_cast<std::uint32_t>(p[at + 3]) << 24);
}

/// Code points of UTF-8 text (continuation bytes are not counted).
std::size_t CharCount(std::string_view text) {
    std::size_t n = 0;
    // Continuation bytes have the top bits 10, so C3 A9 counts as one character.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

// The length counts bytes, not characters. Code 10 with the text "{}" gives 0A 00 00 00 02 00 00
// 00 7B 7D.
std::vector<std::uint8_t> Encode(std::int32_t code, std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(8 + text.size());
    PutInt(out, code);
    PutInt(out, static_cast<std::int32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// Fails in two degrees: a packet without a full header gives nothing, while a bad length or too
// long a text still gives the code with empty text. Callers must therefore not take a returned
// message as proof of a record.
std::optional<Message> Read(std::span<const std::uint8_t> packet, std::int32_t maxChars) {
    if (packet.size() < 8) return std::nullopt;
    Message m;
    m.code = GetInt(packet, 0);
    const std::int32_t length = GetInt(packet, 4);
    // Computed in 64 bits so that doubling a large maxChars cannot overflow; the default gives
    // 40960 bytes.
    const std::int64_t limit = static_cast<std::int64_t>(maxChars) * 2;
    // A negative length is ruled out before the cast to size_t would turn it huge, and the size
    // check above keeps the subtraction from wrapping. Bytes after the text are ignored.
    if (length < 1 || length > limit || static_cast<std::size_t>(length) > packet.size() - 8) return m;
    std::string text(reinterpret_cast<const char*>(packet.data() + 8), static_cast<std::size_t>(length));
    // The byte limit is not enough alone: 30000 ASCII bytes are under 40960 but exceed 20480
    // characters.
    if (CharCount(text) > static_cast<std::size_t>(maxChars)) return m;
    m.text = std::move(text);
    return m;
}

// The key "abc" becomes 03 00 00 00 61 62 63. ReadKey is the counterpart.
std::vector<std::uint8_t> EncodeKey(std::string_view key) {
    std::vector<std::uint8_t> out;
    PutInt(out, static_cast<std::int32_t>(key.size()));
    out.insert(out.end(), key.begin(), key.end());
    return out;
}

std::optional<std::string> ReadKey(std::span<const std::uint8_t> packet) {
    if (packet.size() < 4) return std::nullopt;
    const std::int32_t length = GetInt(packet, 0);
    // Unlike Read, the length must match the rest of the packet exactly, so one trailing byte
    // refuses it. A bare zero length gives an empty key.
    if (length < 0 || static_cast<std::size_t>(length) != packet.size() - 4) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(packet.data() + 4), static_cast<std::size_t>(length));
}

bool SameKey(std::string_view a, std::string_view b) {
    // Starts at 1 for unequal lengths, because the shorter key is padded with zeros below: "a" and
    // "a" plus a NUL byte would otherwise compare equal.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0u;
        const auto y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0u;
        // Differences are gathered with OR and there is no early return, so a mismatch in the
        // first byte still runs the whole loop.
        diff |= x ^ y;
    }
    return diff == 0;
}

}  // namespace DevMessage
