#include "core/game_event_type_info.h"

#include <algorithm>

#include "engine/field_visitor.h"
#include "engine/log.h"

namespace {

std::vector<GameEventTypeInfo::Entry>& Declared() {
    static std::vector<GameEventTypeInfo::Entry> entries;
    return entries;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

void GameEventTypeInfo::Declare(const GameEventType& type, std::string id, std::string folder) {
    HashID::Add(id);
    Declared().push_back({&type, std::move(id), std::move(folder)});
}

const GameEventTypeInfo& GameEventTypeInfo::instance() {
    static const GameEventTypeInfo registry(Declared());
    return registry;
}

GameEventTypeInfo::GameEventTypeInfo(const std::vector<Entry>& entries) {
    std::vector<const Entry*> accepted;  // in declaration order
    for (const Entry& e : entries) {
        if (e.type == nullptr || !e.type->isGameEvent() || e.id.empty()) continue;
        if (m_hashToType.count(e.id) != 0) {
            engine::Debug::LogError("Duplicated Game Event Hash ID " + e.id);
            continue;
        }
        m_hashToType.emplace(e.id, e.type);
        accepted.push_back(&e);
    }
    std::vector<std::pair<std::string, std::string>> items;  // (path, id)
    items.emplace_back("(null)", std::string());
    for (const Entry* e : accepted) {
        std::string path = GetCSTypeFullName(*e->type);
        std::replace(path.begin(), path.end(), '.', '/');
        std::replace(path.begin(), path.end(), '_', '/');
        if (!e->folder.empty()) path = e->folder + "/" + path;
        items.emplace_back(std::move(path), e->id);
    }
    // Ordinal order of the paths; equal paths keep declaration order.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [path, id] : items) {
        m_displayItems.push_back(std::move(path));
        m_hash.push_back(std::move(id));
    }
}

const GameEventType* GameEventTypeInfo::Find(const std::string& id) const {
    auto it = m_hashToType.find(id);
    return it != m_hashToType.end() ? it->second : nullptr;
}

std::string GameEventTypeInfo::GetCSTypeFullName(const GameEventType& type) {
    return ReplaceAll(type.name(), "::", ".");
}

std::string GameEventTypeInfo::GetCSTypeName(const GameEventType& type) {
    const std::string& full = type.name();
    // The last name outside any template arguments.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        if (full[i] == '<') ++depth;
        if (full[i] == '>') --depth;
        if (depth == 0 && full.compare(i, 2, "::") == 0) start = i + 2;
    }
    return full.substr(start);
}

const GameEventType* GameEventSelector::type() {
    if (!m_inited) {
        m_inited = true;
        m_type = GameEventTypeInfo::instance().Find(hash);
    }
    return m_type;
}

void GameEventSelector::VisitFields(engine::FieldVisitor& v) {
    v.Field("hash", hash);
}
