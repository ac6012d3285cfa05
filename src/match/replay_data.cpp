/*
 * Turns a match recording into JSON text and back. Write builds a tree that keeps insertion order,
 * dumps it compactly and then cuts the text into lines. Read parses the text and walks it through
 * Reader objects, which carry the file name and JSON path, so the first bad value throws with its
 * exact place and the caller gets no partly filled record. The writing and reading helpers come in
 * pairs that must agree on member names. Commands are read before frame entries, because each
 * entry is checked against the number of commands.
 */
#include "match/replay_data.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/data_error.h"
#include "engine/format.h"
#include "engine/json_parse.h"

namespace {

using ordered = nlohmann::ordered_json;
using nlohmann::json;

/// A float widened to double prints with 17 digits, which read back to the same float.
double Wide(float v) {
    return static_cast<double>(v);
}

// Keys must match those in ReadPlayerData, which requires each of them: a renamed or dropped key
// makes the file unreadable.
ordered PlayerDataJson(const PlayerData& d) {
    ordered o;
    o["actorId"] = d.actorId;
    o["team"] = d.team;
    o["actorSkinIndex"] = d.actorSkinIndex;
    o["actorFeatureIndex"] = d.actorFeatureIndex;
    o["actorPosIndex"] = d.actorPosIndex;
    o["talent0ID"] = d.talent0ID;
    o["talent1ID"] = d.talent1ID;
    o["talent2ID"] = d.talent2ID;
    o["talent3ID"] = d.talent3ID;
    o["talent4ID"] = d.talent4ID;
    o["equipmentsFilled"] = d.equipmentsFilled;
    // Null keeps "no list" apart from an empty list; ReadPlayerData leaves the optional unset on
    // null and sets it on [].
    o["equipmentsAvailable"] = d.equipmentsAvailable ? ordered(*d.equipmentsAvailable) : ordered(nullptr);
    return o;
}

// `frame` has to stay the first member: Write starts a new line where an object opens with it, so
// another order would lose the line breaks between commands.
ordered CommandJson(const InputCommand& c) {
    ordered o;
    o["frame"] = c.frame;
    o["btn"] = static_cast<std::int32_t>(c.btn);
    o["cmd"] = static_cast<std::int32_t>(c.cmd);
    o["x"] = Wide(c.x);
    o["y"] = Wide(c.y);
    o["index"] = c.index;
    o["slotIndex"] = c.slotIndex;
    return o;
}

/// Reads members of one object, each located for the error message.
class Reader {
public:
    // Keeps a reference to `value`, not a copy, so the parsed document must outlive the reader and
    // every reader made from it.
    Reader(const json& value, std::string file, std::string path)
        : m_value(value), m_file(std::move(file)), m_path(std::move(path)) {
        if (!m_value.is_object()) Fail("is not an object");
    }

    // Joins path and member with a slash. The root path is empty, so a bad seed is reported at
    // "/randomSeed" and the second player's team at "/playerInfos/1/team".
    [[noreturn]] void Fail(const std::string& why, const std::string& member = {}) const {
        throw engine::DataError(m_file, member.empty() ? m_path : m_path + "/" + member, why);
    }
    // A missing member is an error, never a default. A member that is present but null passes here
    // and is left to the caller.
    const json& Member(const std::string& name) const {
        auto it = m_value.find(name);
        if (it == m_value.end()) Fail("is missing", name);
        return *it;
    }
    std::int32_t Int(const std::string& name) const {
        // The range is checked on the 64-bit value before narrowing, so 2147483648 is refused
        // instead of wrapping to a negative number.
        const std::optional<std::int64_t> v = engine::JsonInteger(Member(name));
        if (!v || *v < std::numeric_limits<std::int32_t>::min() ||
            *v > std::numeric_limits<std::int32_t>::max())
            Fail("is not a 32-bit whole number", name);
        return static_cast<std::int32_t>(*v);
    }
    float Float(const std::string& name) const {
        const json& v = Member(name);
        if (!v.is_number()) Fail("is not a number", name);
        const double d = v.get<double>();
        // A number such as 1e39 is valid JSON but above the largest float (about 3.4e38), and
        // converting it would be undefined. The negated comparison also refuses NaN, for which
        // `<=` is false.
        if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<float>::max())))
            Fail("is beyond the float range", name);
        return static_cast<float>(d);
    }
    bool Bool(const std::string& name) const {
        const json& v = Member(name);
        if (!v.is_boolean()) Fail("is not true or false", name);
        return v.get<bool>();
    }
    // Null reads as an empty string, while a missing member still fails in Member.
    std::string String(const std::string& name) const {
        const json& v = Member(name);
        if (v.is_null()) return {};
        if (!v.is_string()) Fail("is not a string", name);
        return v.get<std::string>();
    }
    const json& Array(const std::string& name) const {
        const json& v = Member(name);
        if (!v.is_array()) Fail("is not an array", name);
        return v;
    }
    Reader Object(const std::string& name) const { return Reader(Member(name), m_file, m_path + "/" + name); }
    // `array` must be the member called `name` of this object, since the name only builds the
    // path, and `i` must be below its size because the index is not checked here.
    Reader Element(const json& array, const std::string& name, std::size_t i) const {
        return Reader(array[i], m_file, m_path + "/" + name + "/" + std::to_string(i));
    }
    const std::string& path() const { return m_path; }

private:
    const json& m_value;
    std::string m_file;
    std::string m_path;
};

PlayerData ReadPlayerData(const Reader& r) {
    PlayerData d;
    d.actorId = r.Int("actorId");
    d.team = r.Int("team");
    d.actorSkinIndex = r.Int("actorSkinIndex");
    d.actorFeatureIndex = r.Int("actorFeatureIndex");
    d.actorPosIndex = r.Int("actorPosIndex");
    d.talent0ID = r.Int("talent0ID");
    d.talent1ID = r.Int("talent1ID");
    d.talent2ID = r.Int("talent2ID");
    d.talent3ID = r.Int("talent3ID");
    d.talent4ID = r.Int("talent4ID");
    d.equipmentsFilled = r.Bool("equipmentsFilled");
    // Member is used instead of Array because null is a legal value here.
    const json& list = r.Member("equipmentsAvailable");
    if (!list.is_null()) {
        // Shorter lists are accepted as they are, without padding. The message spells the limit
        // out as 100, so it has to change together with kEquipmentCount.
        if (!list.is_array() || list.size() > static_cast<std::size_t>(PlayerData::kEquipmentCount))
            r.Fail("is not a list of at most 100 ids", "equipmentsAvailable");
        std::vector<std::int32_t> ids;
        for (const json& id : list) {
            const std::optional<std::int64_t> v = engine::JsonInteger(id);
            if (!v || *v < std::numeric_limits<std::int32_t>::min() ||
                *v > std::numeric_limits<std::int32_t>::max())
                r.Fail("holds a value that is not a 32-bit whole number", "equipmentsAvailable");
            ids.push_back(static_cast<std::int32_t>(*v));
        }
        d.equipmentsAvailable = std::move(ids);
    }
    return d;
}

InputCommand ReadCommand(const Reader& r) {
    InputCommand c;
    c.frame = r.Int("frame");
    c.btn = static_cast<InputCommand::ButtonType>(r.Int("btn"));
    c.cmd = static_cast<InputCommand::CommandType>(r.Int("cmd"));
    c.x = r.Float("x");
    c.y = r.Float("y");
    c.index = r.Int("index");
    c.slotIndex = r.Int("slotIndex");
    return c;
}

// Zero-padded to sixteen digits, which ReadHash insists on: 255 becomes "00000000000000FF". Text
// keeps all 64 bits, whereas the signed 64-bit integers used for numbers here stop at half that
// range.
std::string HashText(std::uint64_t hash) {
    return engine::Format("{0:X16}", hash);
}

std::uint64_t ReadHash(const Reader& r) {
    const std::string text = r.String("stateHash");
    // The check comes first because std::stoull alone would accept leading blanks, a sign or
    // trailing junk. Sixteen hex digits fill exactly 64 bits, so the conversion cannot overflow;
    // lower case is accepted too. The cast is needed because std::isxdigit is undefined for
    // negative char values.
    if (text.size() != 16 || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c));
        }))
        r.Fail("is not sixteen hex digits", "stateHash");
    return std::stoull(text, nullptr, 16);
}

}  // namespace

// Built on the first call and kept for the rest of the run, so callers may hold the reference.
// Read refuses a replay whose level is not in this list.
const std::vector<std::string>& KnownBattleLevels() {
    static const std::vector<std::string> levels = {"Level02", "TestLevel01"};
    return levels;
}

// The match is exact, including upper and lower case.
bool IsKnownBattleLevel(const std::string& levelName) {
    const auto& levels = KnownBattleLevels();
    return std::find(levels.begin(), levels.end(), levelName) != levels.end();
}

namespace ReplayJson {

std::string Write(const GameReplayData& data) {
    ordered root;
    root["randomSeed"] = data.randomSeed;
    root["gameData"] = ordered{{"gameId", data.gameData.gameId}, {"levelName", data.gameData.levelName}};
    ordered players = ordered::array();
    for (const PlayerInfo& p : data.playerInfos) {
        ordered o;
        o["id"] = p.id;
        o["playerName"] = p.playerName;
        // The nested record has a `team` of its own, written separately from the player's `team`
        // below; Read limits only the latter to 0, 1 or 2.
        o["playerData"] = PlayerDataJson(p.playerData);
        o["team"] = static_cast<std::int32_t>(p.team);
        o["aiEnabled"] = p.aiEnabled;
        o["actorName"] = p.actorName;
        players.push_back(std::move(o));
    }
    root["playerInfos"] = std::move(players);
    ordered frames = ordered::array();
    for (const auto& f : data.frameStream)
        frames.push_back(ordered{{"frame", f.frame}, {"startIndex", f.startIndex}, {"count", f.count}});
    root["frameStream"] = std::move(frames);
    ordered commands = ordered::array();
    for (const auto& c : data.commandStream)
        commands.push_back(ordered{{"playerId", c.playerId}, {"data", CommandJson(c.data)}});
    root["commandStream"] = std::move(commands);
    // With no reports the member is left out altogether, and Read takes its absence as an empty
    // list.
    if (!data.reports.empty()) {
        ordered reports = ordered::array();
        for (const ReplayReport& report : data.reports) {
            ordered o;
            // This key does not match the line-break mark below, so reports add no line breaks to
            // the text.
            o["reportFrame"] = report.frame;
            o["stateHash"] = HashText(report.stateHash);
            // A recorded but empty dump is still written as [], so it reads back as present rather
            // than absent.
            if (report.dump) {
                ordered dump = ordered::array();
                // Each field is a bare array of four values in fixed order, for example
                // [513,"Hero0","position","(1, 0, 2)"]; Read picks them out by position.
                for (const StateField& f : *report.dump)
                    dump.push_back(ordered::array({f.unitId, f.unitName, f.field, f.value}));
                o["dump"] = std::move(dump);
            }
            reports.push_back(std::move(o));
        }
        root["reports"] = std::move(reports);
    }
    // Indent -1 gives text without white space, which the search below relies on to find the brace
    // and the key side by side. The replace handler turns invalid UTF-8, say in a player name,
    // into the replacement character instead of throwing.
    const std::string text = root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Cannot match inside a string value, because quotes there are escaped with a backslash. Each
    // line feed therefore falls between JSON tokens and leaves the data unchanged.
    static constexpr std::string_view kMark = "{\"frame";
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    std::size_t from = 0;
    // Copies the text up to each mark, adds a line feed and leaves the mark for the next piece.
    // [{"frame":0},{"frame":1}] becomes three lines: the opening bracket, the first object with
    // its comma, and the second object with the closing bracket.
    for (std::size_t at = text.find(kMark); at != std::string::npos; at = text.find(kMark, at + 1)) {
        out.append(text, from, at - from);
        out.push_back('\n');
        from = at;
    }
    out.append(text, from, std::string::npos);
    return out;
}

GameReplayData Read(std::string_view text, const std::string& fileName) {
    const json doc = engine::ParseJson(text, fileName);
    const Reader root(doc, fileName, "");
    GameReplayData data;
    data.randomSeed = root.Int("randomSeed");
    const Reader game = root.Object("gameData");
    data.gameData.gameId = game.String("gameId");
    data.gameData.levelName = game.String("levelName");
    if (!IsKnownBattleLevel(data.gameData.levelName))
        game.Fail(engine::Format("names '{0}', which is not a battle level", data.gameData.levelName),
                  "levelName");

    const json& players = root.Array("playerInfos");
    for (std::size_t i = 0; i < players.size(); ++i) {
        const Reader p = root.Element(players, "playerInfos", i);
        PlayerInfo info;
        info.id = p.Int("id");
        info.playerName = p.String("playerName");
        info.playerData = ReadPlayerData(p.Object("playerData"));
        const std::int32_t team = p.Int("team");
        // Checked before the cast, so that LogicUnitTeam holds only these three values.
        if (team < 0 || team > 2) p.Fail("is not a team (0, 1 or 2)", "team");
        info.team = static_cast<LogicUnitTeam>(team);
        info.aiEnabled = p.Bool("aiEnabled");
        info.actorName = p.String("actorName");
        data.playerInfos.push_back(std::move(info));
    }

    // Read ahead of the frame entries, whose ranges are checked against the final command count.
    const json& commands = root.Array("commandStream");
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const Reader c = root.Element(commands, "commandStream", i);
        data.commandStream.push_back({c.Int("playerId"), ReadCommand(c.Object("data"))});
    }
    const json& frames = root.Array("frameStream");
    const auto total = static_cast<std::int64_t>(data.commandStream.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Reader f = root.Element(frames, "frameStream", i);
        ReplayFrameStream::CommandFrame entry{f.Int("frame"), f.Int("startIndex"), f.Int("count")};
        // The sum is made in 64 bits, as two large 32-bit values could overflow. With 10 commands,
        // start 8 and count 2 passes since the sum is 10; count 3 fails and is reported as
        // commands 8 to 10. An entry with count 0 may start right at the end.
        if (entry.startIndex < 0 || entry.count < 0 ||
            static_cast<std::int64_t>(entry.startIndex) + entry.count > total)
            f.Fail(engine::Format("names commands {0} to {1} of the {2} recorded", entry.startIndex,
                                  static_cast<std::int64_t>(entry.startIndex) + entry.count - 1, total));
        data.frameStream.push_back(entry);
    }

    // Looked up directly because Member would throw on absence, and this member is optional. When
    // present it must be an array; null is refused.
    if (auto it = doc.find("reports"); it != doc.end()) {
        const json& reports = root.Array("reports");
        for (std::size_t i = 0; i < reports.size(); ++i) {
            const Reader r = root.Element(reports, "reports", i);
            ReplayReport report;
            report.frame = r.Int("reportFrame");
            report.stateHash = ReadHash(r);
            // Only absence means no dump; null fails the array check.
            if (auto d = reports[i].find("dump"); d != reports[i].end()) {
                if (!d->is_array()) r.Fail("is not an array", "dump");
                StateDump dump;
                for (const json& line : *d) {
                    if (!line.is_array() || line.size() != 4 || !line[1].is_string() ||
                        !line[2].is_string() || !line[3].is_string())
                        r.Fail("holds a line that is not [unit id, unit name, field, value]", "dump");
                    const std::optional<std::int64_t> id = engine::JsonInteger(line[0]);
                    // The id is stored in 16 bits, so a larger one would wrap to another unit's
                    // id.
                    if (!id || *id < 0 || *id > 65535) r.Fail("holds a unit id outside 0..65535", "dump");
                    dump.push_back({static_cast<std::uint16_t>(*id), line[1].get<std::string>(),
                                    line[2].get<std::string>(), line[3].get<std::string>()});
                }
                report.dump = std::move(dump);
            }
            data.reports.push_back(std::move(report));
        }
    }
    return data;
}

}  // namespace ReplayJson
