// Tagged logger over the engine log. A tag names the area that speaks; a non-empty tag is put in
// front of the text as "[tag]". The "logger_setting" asset mutes information (level bit 1) and
// warnings (level bit 2) and blocks tags; errors are never muted.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset.h"
#include "engine/field_visitor.h"
#include "engine/format.h"
#include "engine/log.h"

/// The logger's settings: the data asset "logger_setting" ("$type": "GameLoggerSetting") with
/// "severityLevel" (a member name) and "blockedTags" (a list of tags).
class GameLoggerSetting : public engine::Asset {
public:
    enum class SeverityLevel : std::int32_t { All = 0, Warning = 1, IgnoreWarning = 2, Error = 3 };

    static constexpr const char* LOGGER_SETTINGS_FILE = "logger_setting";
    static constexpr const char* LOGGER_SETTINGS_PATH = "assets/logger_setting.asset.json";

    SeverityLevel severityLevel = SeverityLevel::All;
    std::vector<std::string> blockedTags;

    /// The loaded asset, or null when it cannot be loaded (missing, or malformed in any way). While
    /// it is missing every read of this property tries the load again; the failure is reported
    /// ("Shit", after the reason when the file is malformed) once, not on every read. The logger
    /// itself does not retry after a failed load: it goes on with level All and no blocked tags.
    static GameLoggerSetting* instance();
    /// Forgets the cached asset and the failed load (tests, asset reloads).
    static void ResetInstance();

    void VisitFields(engine::FieldVisitor& v) override;
};

FRAY_ENUM(GameLoggerSetting::SeverityLevel, {GameLoggerSetting::SeverityLevel::All, "All"},
          {GameLoggerSetting::SeverityLevel::Warning, "Warning"},
          {GameLoggerSetting::SeverityLevel::IgnoreWarning, "IgnoreWarning"},
          {GameLoggerSetting::SeverityLevel::Error, "Error"});

/// Tag names in use.
struct GameLogTags {
    static constexpr const char* Default = "";
    static constexpr const char* UI = "UI";
    static constexpr const char* GameEvent = "GameEvent";
    static constexpr const char* EngineObjectPool = "EngineObjectPool";
};

class GameLogger {
public:
    /// The asset's level, read on every call; All when the asset is missing or malformed.
    static std::uint32_t severityLevel();
    /// False when the tag is blocked (the level is not looked at).
    static bool isLogEnabled(std::string_view tag);
    static void EnableLog(std::string_view tag);
    static void DisableLog(std::string_view tag);

    template <class... Args>
    static void LogTag(std::string_view tag, std::string_view format, const Args&... args) {
        if (Muted(engine::LogType::Log, tag)) return;
        Write(engine::LogType::Log, tag, Expand(format, args...));
    }
    template <class... Args>
    static void LogTagWarning(std::string_view tag, std::string_view format, const Args&... args) {
        if (Muted(engine::LogType::Warning, tag)) return;
        Write(engine::LogType::Warning, tag, Expand(format, args...));
    }
    template <class... Args>
    static void LogTagError(std::string_view tag, std::string_view format, const Args&... args) {
        Write(engine::LogType::Error, tag, Expand(format, args...));
    }
    template <class... Args>
    static void LogError(std::string_view format, const Args&... args) {
        LogTagError(GameLogTags::Default, format, args...);
    }
    /// Untagged information, the same as LogTag with the empty tag.
    template <class... Args>
    static void Log(std::string_view format, const Args&... args) {
        LogTag(GameLogTags::Default, format, args...);
    }
    /// Untagged warning, the same as LogTagWarning with the empty tag.
    template <class... Args>
    static void LogWarning(std::string_view format, const Args&... args) {
        LogTagWarning(GameLogTags::Default, format, args...);
    }

    /// Rebuilds the blocked set from the asset, as at start-up (tests, asset reloads).
    static void ResetBlockedTags();

private:
    static bool Muted(engine::LogType type, std::string_view tag);
    static void Write(engine::LogType type, std::string_view tag, const std::string& text);
    static std::set<std::string, std::less<>>& blockTag();

    template <class... Args>
    static std::string Expand(std::string_view format, const Args&... args) {
        return engine::Format(format, args...);
    }
};
