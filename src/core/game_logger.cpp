#include "core/game_logger.h"

#include <string>

#include "engine/ref.h"
#include "engine/resources.h"
#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(GameLoggerSetting, "GameLoggerSetting", "Settings/GameLoggerSetting");

namespace {

// A generation-checked handle: the store may unload the asset.
engine::Ref<GameLoggerSetting> s_setting;
bool s_missingReported = false;

}  // namespace

void GameLoggerSetting::VisitFields(engine::FieldVisitor& v) {
    v.Field("severityLevel", severityLevel);
    v.Field("blockedTags", blockedTags);
}

GameLoggerSetting* GameLoggerSetting::instance() {
    if (!s_setting) {
        std::string problem;
        try {
            s_setting = engine::Resources::Load<GameLoggerSetting>(LOGGER_SETTINGS_FILE);
        } catch (const engine::Exception& e) {
            problem = e.what();  // a malformed asset counts as missing
        }
        // Reported once, not on every message; every read still tries the load again.
        if (!s_setting && !s_missingReported) {
            s_missingReported = true;
            if (!problem.empty()) engine::Debug::LogError(problem);
            engine::Debug::LogError("Shit");
        }
    }
    return s_setting.get();
}

void GameLoggerSetting::ResetInstance() {
    s_setting.reset();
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
