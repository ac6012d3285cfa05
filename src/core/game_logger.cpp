#include "core/game_logger.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

namespace {

std::unique_ptr<GameLoggerSetting> s_loaded;
GameLoggerSetting* s_setting = nullptr;
bool s_missingReported = false;

bool ParseLevel(const nlohmann::json& value, GameLoggerSetting::SeverityLevel& level) {
    using Level = GameLoggerSetting::SeverityLevel;
    if (value.is_number_integer()) {
        const auto n = value.get<long long>();
        if (n < 0 || n > 3) return false;
        level = static_cast<Level>(n);
        return true;
    }
    if (!value.is_string()) return false;
    const auto name = value.get<std::string>();
    const std::pair<const char*, Level> names[] = {{"All", Level::All},
                                                   {"Warning", Level::Warning},
                                                   {"IgnoreWarning", Level::IgnoreWarning},
                                                   {"Error", Level::Error}};
    for (const auto& [text, member] : names) {
        if (name == text) {
            level = member;
            return true;
        }
    }
    return false;
}

}  // namespace

GameLoggerSetting* GameLoggerSetting::LoadFromAssets() {
    const char* root = std::getenv("FRAY_ASSETS_DIR");
    const std::string path = std::string(root != nullptr && *root != '\0' ? root : "assets") + "/" +
                             LOGGER_SETTINGS_FILE + ".asset.json";
    std::ifstream in(path);
    if (!in) return nullptr;
    const auto json = nlohmann::json::parse(in, nullptr, false);
    auto setting = std::make_unique<GameLoggerSetting>();
    const auto fail = [&](const std::string& what) -> GameLoggerSetting* {
        engine::Debug::LogError(path + ": " + what);
        return nullptr;
    };
    if (json.is_discarded() || !json.is_object()) return fail("not a JSON object");
    if (json.contains("severityLevel") && !ParseLevel(json["severityLevel"], setting->severityLevel)) {
        return fail("severityLevel: expected All, Warning, IgnoreWarning or Error");
    }
    if (json.contains("blockedTags")) {
        const auto& tags = json["blockedTags"];
        if (!tags.is_array()) return fail("blockedTags: expected a list of tags");
        for (const auto& tag : tags) {
            if (!tag.is_string()) return fail("blockedTags: expected a list of tags");
            setting->blockedTags.push_back(tag.get<std::string>());
        }
    }
    s_loaded = std::move(setting);
    return s_loaded.get();
}

GameLoggerSetting* GameLoggerSetting::instance() {
    if (s_setting == nullptr) {
        s_setting = LoadFromAssets();
        if (s_setting == nullptr && !s_missingReported) {
            s_missingReported = true;
            engine::Debug::LogError("Shit");
        }
    }
    return s_setting;
}

void GameLoggerSetting::ResetInstance() {
    s_setting = nullptr;
    s_loaded.reset();
    s_missingReported = false;
}

std::uint32_t GameLogger::severityLevel() {
    const GameLoggerSetting* setting = GameLoggerSetting::instance();
    return setting == nullptr ? 0u : static_cast<std::uint32_t>(setting->severityLevel);
}

std::set<std::string, std::less<>>& GameLogger::blockTag() {
    static std::set<std::string, std::less<>> tags = [] {
        std::set<std::string, std::less<>> initial;
        if (const GameLoggerSetting* setting = GameLoggerSetting::instance()) {
            initial.insert(setting->blockedTags.begin(), setting->blockedTags.end());
        }
        return initial;
    }();
    return tags;
}

void GameLogger::ResetBlockedTags() {
    auto& tags = blockTag();
    tags.clear();
    if (const GameLoggerSetting* setting = GameLoggerSetting::instance()) {
        tags.insert(setting->blockedTags.begin(), setting->blockedTags.end());
    }
}

bool GameLogger::isLogEnabled(std::string_view tag) {
    return blockTag().find(tag) == blockTag().end();
}

void GameLogger::EnableLog(std::string_view tag) {
    auto& tags = blockTag();
    if (const auto it = tags.find(tag); it != tags.end()) tags.erase(it);
}

void GameLogger::DisableLog(std::string_view tag) {
    blockTag().emplace(tag);
}

bool GameLogger::Muted(engine::LogType type, std::string_view tag) {
    const std::uint32_t level = severityLevel();
    if (type == engine::LogType::Log && (level & 1u) != 0) return true;
    if (type == engine::LogType::Warning && (level & 2u) != 0) return true;
    return !isLogEnabled(tag);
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
