/*
 * Holds text entries in memory and moves them to and from one scrambled file. Load runs file,
 * Decrypt, ParseText; Save runs BuildText, Encrypt, WriteFileAtomically. keyList and valueList run
 * in parallel, and index gives a key's position in both, so the three must change together.
 * Setters touch memory only; the file follows at Save or when a loaded object is destroyed.
 */
#include "services/pref_data.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/detail/utf16_text.h"
#include "engine/application.h"
#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/log.h"
#include "engine/system_info.h"
#include "engine/type_registry.h"
#include "services/detail/number_text.h"

namespace {

// Reading splits a line at every colon and blank, so those (and the line breaks and '%' itself) are
// written as %XX escapes; a value with blanks then survives a round trip. Only these five escapes are
// decoded, so plain text of older files reads as it did.
std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            // The escape sign is escaped too, or a stored text "%20" would come back as a blank.
            // It is written as "%2520" and decodes to "%20" again.
            case '%':
                out += "%25";
                break;
            case ' ':
                out += "%20";
                break;
            case ':':
                out += "%3A";
                break;
            case '\r':
                out += "%0D";
                break;
            case '\n':
                out += "%0A";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two characters after the sign; a shorter tail such as "%2" is copied as
        // it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            std::string code = text.substr(i + 1, 2);
            // Upper-casing lets "%3a" decode like "%3A".
            for (auto& ch : code) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            // Zero can mark "no known escape" because none of the five codes decodes to NUL.
            char decoded = 0;
            if (code == "25")
                decoded = '%';
            else if (code == "20")
                decoded = ' ';
            else if (code == "3A")
                decoded = ':';
            else if (code == "0D")
                decoded = '\r';
            else if (code == "0A")
                decoded = '\n';
            if (decoded != 0) {
                out += decoded;
                // With the loop's own step this passes the whole escape, so a decoded '%' is never
                // read as the start of another one.
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::vector<std::string> SplitPieces(const std::string& line) {
    std::vector<std::string> pieces;
    std::string current;
    for (char c : line) {
        if (c == ':' || c == ' ') {
            // Runs of separators give no empty pieces, so the colon and blank in "key: value" cut
            // it into just two.
            if (!current.empty()) pieces.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) pieces.push_back(std::move(current));
    return pieces;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            lines.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before it collects
            // the next line.
            current.clear();
            // CR LF counts as one line end. Empty lines inside the text are kept, so the
            // zero-based line number in ParseText's warning matches the text.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            current += c;
        }
    }
    if (!current.empty()) lines.push_back(std::move(current));
    return lines;
}

std::u16string KeyUnits(const std::string& text, const char* fallback) {
    std::u16string units = core_detail::Utf8ToUtf16(text);
    // KeyMix takes positions modulo the key length, so a key must have at least one unit; the
    // fallback provides it.
    if (units.empty()) units = core_detail::Utf8ToUtf16(fallback);
    return units;
}

// D[i] x K[i] mod 65536. The units are widened first: promoted to int, two high units (CJK or
// surrogate values in the key material) would overflow the product.
std::uint16_t KeyMix(const std::u16string& device, const std::u16string& personal, std::size_t i) {
    const std::uint32_t d = device[i % device.size()];
    const std::uint32_t k = personal[i % personal.size()];
    // The largest product, 65535 x 65535 = 4294836225, still fits 32 unsigned bits; the cast then
    // keeps the low 16.
    return static_cast<std::uint16_t>(d * k);
}

void RequireKey(const std::string& key) {
    // A line with an empty key would read back with its value as the first piece, so such an entry
    // could not survive a save.
    if (key.empty()) throw engine::ArgumentException("PrefData key is empty");
}

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
    // The temporary file sits beside the target, so the rename stays within one folder and the old
    // file is intact until the new one is complete.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw engine::IOException("Cannot write '" + temporary + "'");
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing first brings out errors of buffered writes, so the check below sees them before
        // the old file is replaced. The enclosing block closes the stream ahead of the rename.
        out.flush();
        if (!out) throw engine::IOException("Cannot write '" + temporary + "'");
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        throw engine::IOException("Cannot replace '" + path + "'");
    }
}

}  // namespace

FRAY_REGISTER_TYPE(PrefData, "PrefData", "Data/PrefData");

PrefData::PrefData(std::string name) {
    set_name(std::move(name));
}

PrefData::~PrefData() {
    // An object whose first load never succeeded must not save, or its empty entries would replace
    // a file it could not read.
    if (!m_loaded) return;
    try {
        Save();
    } catch (const std::exception& e) {
        // An exception leaving a destructor would end the program, so a failed save goes to the
        // log.
        engine::Debug::LogException(e);
    }
}

void PrefData::VisitFields(engine::FieldVisitor& v) {
    v.Field("personalKey", personalKey);
    v.Field("defaultData", defaultData);
}

std::string PrefData::path() const {
    // The explicit length 3 puts the NUL into the search set; without it the literal would end
    // before that character.
    if (name().empty() || name() == "." || name() == ".." ||
        name().find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
        throw engine::ArgumentException("PrefData name '" + name() + "' is not a plain file name");
    }
    return engine::Application::persistentDataPath() + "/" + name();
}

std::string PrefData::GetDeviceKey() {
    return engine::SystemInfo::deviceUniqueIdentifier();
}

std::string PrefData::Encrypt(const std::string& text) const {
    const std::u16string device = KeyUnits(GetDeviceKey(), "0");
    // Reading needs the same personalKey and device identifier as writing, since both shape the
    // amount added to each unit.
    const std::u16string personal = KeyUnits(personalKey, kDefaultPersonalKey);
    std::u16string units = core_detail::Utf8ToUtf16(text);
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint16_t mix = KeyMix(device, personal, i);
        // The sum wraps at 65536, which Decrypt's subtraction undoes exactly. With device unit 'A'
        // (65) and personal unit 'q' (113) the mix is 7345, so 'a' (97) is stored as 7442, and
        // 7442 - 7345 gives 97 again.
        units[i] = static_cast<char16_t>(static_cast<std::uint16_t>(units[i] + mix));
    }
    return core_detail::EncodeUnits(units);
}

std::string PrefData::Decrypt(const std::string& cipher) const {
    auto decoded = core_detail::DecodeUnits(cipher);
    if (!decoded) throw engine::IOException("PrefData file '" + name() + "' is not a scrambled text");
    const std::u16string device = KeyUnits(GetDeviceKey(), "0");
    const std::u16string personal = KeyUnits(personalKey, kDefaultPersonalKey);
    std::u16string& units = *decoded;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint16_t mix = KeyMix(device, personal, i);
        units[i] = static_cast<char16_t>(static_cast<std::uint16_t>(units[i] - mix));
    }
    return core_detail::Utf16ToUtf8(units);
}

std::string PrefData::BuildText() const {
    std::string text;
    for (std::size_t i = 0; i < keyList.size(); ++i) {
        text += Escape(keyList[i]) + ": " + Escape(valueList[i]) + "\n";
    }
    return text;
}

void PrefData::ParseText(const std::string& text) {
    keyList.clear();
    valueList.clear();
    index.clear();
    const auto lines = SplitLines(text);
    for (std::size_t line = 0; line < lines.size(); ++line) {
        // Fewer than two pieces ("key", "key:", "key: ") is no entry.
        const auto pieces = SplitPieces(lines[line]);
        if (pieces.size() < 2) continue;
        // Unescaping comes after the split, or decoded blanks and colons would cut the text again.
        // Pieces past the second are ignored: "a: b c" gives the value "b".
        std::string key = Unescape(pieces[0]);
        std::string value = Unescape(pieces[1]);
        if (index.count(key) != 0) {
            engine::Debug::LogWarning("Duplicate Key @ line " + std::to_string(line) + ": " + key);
            continue;
        }
        // The position is taken before the key is appended, and the key is copied into the map
        // before it is moved away.
        index.emplace(key, static_cast<int>(keyList.size()));
        keyList.push_back(std::move(key));
        valueList.push_back(std::move(value));
    }
}

void PrefData::Load() {
    const std::string file = path();
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw engine::IOException("Cannot read '" + file + "'");
        std::ostringstream bytes;
        bytes << in.rdbuf();
        cipherData = bytes.str();
        rawData = Decrypt(cipherData);
    } else {
        rawData = defaultData;
        cipherData = Encrypt(rawData);
        // An error here is not examined; if the folder is still absent, opening the temporary file
        // fails and throws.
        std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
        WriteFileAtomically(file, cipherData);
    }
    ParseText(rawData);
    // Set last, so a load that throws on the way does not enable the save in the destructor.
    m_loaded = true;
}

void PrefData::Save() {
    rawData = BuildText();
    cipherData = Encrypt(rawData);
    const std::string file = path();
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
    WriteFileAtomically(file, cipherData);
}

void PrefData::ReIndex() {
    index.clear();
    // Needed after keyList is edited directly. If a key occurs twice the last position wins,
    // whereas ParseText keeps the first entry.
    for (std::size_t i = 0; i < keyList.size(); ++i) index[keyList[i]] = static_cast<int>(i);
}

bool PrefData::HasKey(const std::string& key) const {
    return index.count(key) != 0;
}

int PrefData::GetInt(const std::string& key) const {
    const auto it = index.find(key);
    if (it == index.end()) return 0;
    // Values are kept as text and parsed on each read, so a bad value shows up here and not at
    // load.
    const auto value = core_detail::ParseInt32(valueList[static_cast<std::size_t>(it->second)]);
    if (!value) throw engine::FormatException("PrefData value of '" + key + "' is not an integer");
    return *value;
}

float PrefData::GetFloat(const std::string& key) const {
    const auto it = index.find(key);
    if (it == index.end()) return 0.0f;
    const auto value = core_detail::ParseFloat(valueList[static_cast<std::size_t>(it->second)]);
    if (!value) throw engine::FormatException("PrefData value of '" + key + "' is not a number");
    return *value;
}

std::string PrefData::GetString(const std::string& key) const {
    const auto it = index.find(key);
    return it == index.end() ? std::string() : valueList[static_cast<std::size_t>(it->second)];
}

void PrefData::SetInt(const std::string& key, int value) {
    SetString(key, std::to_string(value));
}

void PrefData::SetFloat(const std::string& key, float value) {
    SetString(key, core_detail::FormatFloat(value));
}

void PrefData::SetString(const std::string& key, const std::string& value) {
    RequireKey(key);
    const auto it = index.find(key);
    if (it != index.end()) {
        // Overwriting in place keeps the entry's position, and so the order of lines in the file.
        valueList[static_cast<std::size_t>(it->second)] = value;
        return;
    }
    index.emplace(key, static_cast<int>(keyList.size()));
    keyList.push_back(key);
    valueList.push_back(value);
}

void PrefData::Clear() {
    std::error_code error;
    // The file must go first, because Load uses the defaults only when none exists. Load also
    // replaces the entries in memory, so unsaved changes are dropped.
    std::filesystem::remove(path(), error);
    Load();
}

void PrefData::SaveAsDefault() {
    // Save has to run first, as it rebuilds rawData from the current entries; the defaults then
    // carry the same escapes that ParseText decodes.
    Save();
    defaultData = rawData;
}
