// The preferences store: typed values by key, kept in "prefs.json" in the persistent data folder.
// Changes are written at the end of each frame and by Save, always atomically (a temporary file
// renamed over the old one), so a crash never leaves a half-written file. A corrupt file is
// reported, kept aside as "prefs.json.corrupt", and read as empty.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
public:
    /// The value, or `defaultValue` when the key is missing or holds another type.
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    /// Writes pending changes now. Throws IOException when the file cannot be written.
    static void Save();
    /// Forgets the values in memory; the next access reads the file again.
    static void Reload();
    /// The file of the store.
    static std::string FilePath();
};

}  // namespace engine
