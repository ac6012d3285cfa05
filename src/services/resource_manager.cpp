/*
 * Fills icon patterns, so "UIRes/HeadIcon/{0}" with id 7 becomes "UIRes/HeadIcon/7", and holds the
 * path check that Load runs before it reaches the engine's store.
 */
#include "services/resource_manager.h"

#include "engine/format.h"
#include "engine/log.h"

std::string ResourceManager::IconPath(std::string_view pattern, int id) {
    return engine::Format(pattern, id);
}

std::string ResourceManager::IconPath(std::string_view pattern, std::string_view name) {
    return engine::Format(pattern, name);
}

bool ResourceManager::CheckPath(std::string_view path) {
    std::string reason;
    if (engine::IsSafeResourcePath(path, &reason)) return true;
    engine::Debug::LogError("ResourceManager: refused resource path '" + std::string(path) + "': " + reason);
    return false;
}
