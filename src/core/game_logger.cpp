#include "core/game_logger.h"

#include <string>

#include "engine/ref.h"
#include "engine/resources.h"
#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(GameLoggerSetting, "GameLoggerSetting", "Settings/GameLoggerSetting");

namespace {

// A generation-checked handle: the store may unload the asset, and it is then loaded again.
engine::Ref<GameLoggerSetting> s_setting;
// The last load found no usable asset: the logger goes on with its defaults and does not try again
// on every message (only an explicit read of GameLoggerSetting::instance, or ResetInstance, does).
bool s_missing = false;
bool s_missingReported = false;

GameLoggerSetting* LoadSetting() {
    std::string problem;
    try {
        s_setting = engine::Resources::Load<GameLoggerSetting>(GameLoggerSetting::LOGGER_SETTINGS_FILE);
    } catch (const std::exception& e) {
        // A malformed asset counts as missing, whatever failed in reading it (the JSON reader's own
        // failures included, a number out of range for instance).
        problem = e.what();
        if (problem.empty()) problem = "logger_setting cannot be read";
    }
    s_missing = !s_setting;
    if (s_missing && !s_missingReported) {
        s_missingReported = true;
        if (!problem.empty()) engine::Debug::LogError(problem);
        engine::Debug::LogError("Shit");
    }
    return s_setting.get();
}

// The setting the logger works with: loaded at first use and again when the loaded asset is gone,
// but not after a failed load.
const GameLoggerSetting* CurrentSetting() {
    if (GameLoggerSetting* setting = s_setting.get()) return setting;
    return s_missing ? nullptr : LoadSetting();
}

}  // namespace

void GameLoggerSetting::VisitFields(engine::FieldVisitor& v) {
    v.Field("severityLevel", severityLevel);
    v.Field("blockedTags", blockedTags);
}

GameLoggerSetting* GameLoggerSetting::instance() {
    if (GameLoggerSetting* setting = s_setting.get()) return setting;
    return LoadSetting();
}

void GameLoggerSetting::ResetInstance() {
    s_setting.reset();
    s_missing = false;
    s_missingReported = false;
}

std::uint32_t GameLogger::severityLevel() {
    const GameLoggerSetting* setting = CurrentSetting();
    return setting == nullptr ? 0u : static_cast<std::uint32_t>(setting->severityLevel);
}

std::set<std::string, std::less<>>& GameLogger::blockTag() {
    static std::set<std::string, std::less<>> tags = [] {
        std::set<std::string, std::less<>> initial;
        if (const GameLoggerSetting* setting = CurrentSetting()) {
            initial.insert(setting->blockedTags.begin(), setting->blockedTags.end());
        }
        return initial;
    }();
    return tags;
}

void GameLogger::ResetBlockedTags() {
    auto& tags = blockTag();
    tags.clear();
    if (const GameLoggerSetting* setting = CurrentSetting()) {
        tags.insert(setting->blockedTags.begin(), setting->blockedTags.end());
    }
}

bool GameLogger::isLogEnabled(std::string_view tag) {
    const auto& tags = blockTag();
    return tags.find(tag) == tags.end();
}

void GameLogger::EnableLog(std::string_view tag) {
    auto& tags = blockTag();
    if (const auto it = tags.find(tag); it != tags.end()) tags.erase(it);
}

void GameLogger::DisableLog(std::string_view tag) {
    blockTag().emplace(tag);
}

bool GameLogger::Muted(engine::LogType type, std::string_view tag) {
    // The blocked set first: a blocked tag costs this one lookup and nothing else.
    if (!isLogEnabled(tag)) return true;
    const std::uint32_t level = severityLevel();
    if (type == engine::LogType::Log) return (level & 1u) != 0;
    return (level & 2u) != 0;
}

void GameLogger::Write(engine::LogType type, std::string_view tag, const std::string& text) {
    const std::string line = tag.empty() ? text : "[" + std::string(tag) + "]" + text;
    switch (type) {
        case engine::LogType::Warning:
            engine::Debug::LogWarning(line);
            break;
        case engine::LogType::Error:
        case engine::LogType::Exception:
            engine::Debug::LogError(line);
            break;
        default:
            engine::Debug::Log(line);
            break;
    }
}
