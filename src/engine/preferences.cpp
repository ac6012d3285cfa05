/*
 * Holds typed values in one in-memory map that is filled from a JSON file on first access and
 * written back as a whole. Getters and setters go through Loaded, which reads the file when
 * needed; setters and deletes mark the map dirty. The first use of State also registers two
 * handlers with the player loop: one saves a dirty map at frame end, the other drops the memory
 * copy on a reset. Unsaved changes are lost on that reset, so call Save first if they matter.
 */
#include "engine/preferences.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <variant>

#include "engine/application.h"
#include "engine/detail/runtime.h"
#include "engine/exception.h"
#include "engine/file_io.h"
#include "engine/log.h"
#include "engine/serializer.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;

struct PrefsState {
    bool loaded = false;
    bool dirty = false;
    std::map<std::string, Value, std::less<>> values;
};

void SaveIfDirty();

PrefsState& State() {
    static PrefsState state;
    // The static initialiser runs once, so the handlers are registered a single time however often
    // State is called.
    static bool hooked = [] {
        detail::ResetHandlers().push_back([] { PlayerPrefs::Reload(); });
        detail::FrameEndHandlers().push_back([] { SaveIfDirty(); });
        return true;
    }();
    (void)hooked;
    return state;
}

bool IsIntText(const nlohmann::json& v) {
    // Unsigned numbers are tested first because they also count as integers in this library:
    // 18446744073709551615 read as int64 would become -1 and pass the range check below.
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX);
    if (!v.is_number_integer()) return false;
    const std::int64_t i = v.get<std::int64_t>();
    return i >= INT_MIN && i <= INT_MAX;
}

// JSON has no infinities or NaN, so those floats are stored as texts.
bool IsFloatText(const nlohmann::json& v) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        return s == "NaN" || s == "Infinity" || s == "-Infinity";
    }
    // A finite double such as 1e39 is refused here, since it does not fit a float.
    return v.is_number() && std::fabs(v.get<double>()) <= static_cast<double>(FLT_MAX);
}

// Expects a value that passed IsFloatText, which is why any text other than the first two can be
// taken as minus infinity.
float FloatFrom(const nlohmann::json& v) {
    if (!v.is_string()) return v.get<float>();
    const std::string& s = v.get_ref<const std::string&>();
    return s == "NaN" ? NAN : (s == "Infinity" ? INFINITY : -INFINITY);
}

nlohmann::json FloatToJson(float f) {
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    // The double is parsed from the float's decimal text instead of being widened directly;
    // widening 0.1f would put 0.10000000149011612 in the file.
    return std::stod(FloatText(f));
}

void Load(PrefsState& s) {
    // Set before any reading, so a missing or corrupt file is not tried again on every access.
    s.loaded = true;
    s.values.clear();
    const std::string file = PlayerPrefs::FilePath();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    try {
        const std::optional<std::string> text = ReadWholeFile(file);
        if (!text) throw IOException("cannot read " + file);
        const nlohmann::json data = ParseJson(*text, file);
        if (!data.is_object() || !data.contains("values") || !data["values"].is_object())
            throw DataError(file, "", "expected {\"format\": 1, \"values\": {...}}");
        // Entries are gathered in a local map and moved over only when all of them are valid; one
        // bad entry rejects the whole file and leaves the store empty.
        std::map<std::string, Value, std::less<>> values;
        for (auto it = data["values"].begin(); it != data["values"].end(); ++it) {
            const nlohmann::json& v = *it;
            // The size check refuses entries with extra members, so the type of a value is never
            // ambiguous.
            if (v.is_object() && v.size() == 1 && v.contains("int") && IsIntText(v["int"]))
                values[it.key()] = v["int"].get<int>();
            else if (v.is_object() && v.size() == 1 && v.contains("float") && IsFloatText(v["float"]))
                values[it.key()] = FloatFrom(v["float"]);
            else if (v.is_object() && v.size() == 1 && v.contains("string") && v["string"].is_string())
                values[it.key()] = v["string"].get<std::string>();
            else
                throw DataError(file, JsonPath().Key("values").Key(it.key()),
                                "expected {\"int\": n}, {\"float\": x} or {\"string\": s}");
        }
        s.values = std::move(values);
    } catch (const std::exception& e) {
        const std::string aside = file + ".corrupt";
        // The error_code overload keeps a failed rename from throwing out of the handler. Moving
        // the file matters because the next save writes to the original path.
        std::filesystem::rename(file, aside, ec);
        Debug::LogError(std::string("preferences file is corrupt and was read as empty (kept as ") + aside +
                        "): " + e.what());
    }
}

PrefsState& Loaded() {
    PrefsState& s = State();
    if (!s.loaded) Load(s);
    return s;
}

void SaveIfDirty() {
    // Uses State rather than Loaded, so a frame end after Reload does not read the file just to
    // find nothing to save.
    PrefsState& s = State();
    if (!s.dirty) return;
    try {
        PlayerPrefs::Save();
    } catch (const std::exception& e) {
        // Save clears the dirty flag last, so after a failure the flag is still set and the next
        // frame end tries again.
        Debug::LogException(e);
    }
}

template <class T>
T Get(std::string_view key, T fallback) {
    PrefsState& s = Loaded();
    auto it = s.values.find(key);
    if (it == s.values.end()) return fallback;
    // Types are not converted: a key set as int 3 and read with GetFloat gives the fallback.
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return fallback;
}

void Set(std::string_view key, Value value) {
    PrefsState& s = Loaded();
    // Replaces the type along with the value, and marks the store dirty even when the value is
    // unchanged.
    s.values[std::string(key)] = std::move(value);
    s.dirty = true;
}

}  // namespace

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    return Get<int>(key, defaultValue);
}
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    return Get<float>(key, defaultValue);
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Get<std::string>(key, std::string(defaultValue));
}
void PlayerPrefs::SetInt(std::string_view key, int value) {
    Set(key, value);
}
void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Set(key, value);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}
bool PlayerPrefs::HasKey(std::string_view key) {
    return Loaded().values.count(key) != 0;
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    PrefsState& s = Loaded();
    auto it = s.values.find(key);
    // Deleting a missing key causes no write.
    if (it == s.values.end()) return;
    s.values.erase(it);
    s.dirty = true;
}

void PlayerPrefs::DeleteAll() {
    PrefsState& s = Loaded();
    s.values.clear();
    s.dirty = true;
}

void PlayerPrefs::Save() {
    // Loading first matters after Reload: otherwise an explicit Save would overwrite the file with
    // an empty map.
    PrefsState& s = Loaded();
    nlohmann::json values = nlohmann::json::object();
    for (auto& [key, value] : s.values) {
        // The type name is stored beside the value, as in {"int": 3}, so float 3 does not come
        // back as an int.
        if (const int* i = std::get_if<int>(&value))
            values[key] = {{"int", *i}};
        else if (const float* f = std::get_if<float>(&value))
            values[key] = {{"float", FloatToJson(*f)}};
        else
            values[key] = {{"string", std::get<std::string>(value)}};
    }
    const nlohmann::json data = {{"format", 1}, {"values", values}};
    // dump throws on a string that is not valid UTF-8, and it does so before the file is touched.
    WriteFileAtomically(FilePath(), data.dump(1) + "\n");
    s.dirty = false;
}

void PlayerPrefs::Reload() {
    PrefsState& s = State();
    s.loaded = false;
    s.dirty = false;
    s.values.clear();
}

std::string PlayerPrefs::FilePath() {
    return (std::filesystem::path(Application::persistentDataPath()) / "prefs.json").string();
}

}  // namespace engine
