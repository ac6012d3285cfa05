// The registry from event identifier to message class, and the authored reference to a message
// class by its identifier. Message classes declare their identifier (and optional editor folder)
// from their own .cpp:
//
//   FRAY_GAME_EVENT_ID(ActorDeadEvent, "a1B2c3D4e5F");
//
// Registrations are kept in the order in which they run; a registrar in a static library runs
// when its object file is linked.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/game_event.h"
#include "core/hash_id.h"
#include "engine/authored.h"

class GameEventTypeInfo {
public:
    struct Entry {
        const GameEventType* type;
        std::string id;
        std::string folder;  // editor folder, empty for none
    };

    /// Builds the registry from `entries` in order: the first class of a duplicated identifier
    /// keeps it ("Duplicated Game Event Hash ID <id>" is logged for the others); abstract classes,
    /// classes that are not messages and classes with an empty identifier are left out.
    explicit GameEventTypeInfo(const std::vector<Entry>& entries);

    /// The registry of every registered message class, built on first use.
    static const GameEventTypeInfo& instance();
    /// Adds a message class to the declared list (before the registry is first used).
    static void Declare(const GameEventType& type, std::string id, std::string folder = {});

    /// The class with this identifier, or nullptr.
    const GameEventType* Find(const std::string& id) const;
    const std::map<std::string, const GameEventType*>& hashToType() const { return m_hashToType; }
    /// Editor paths, sorted; "(null)" stands for no class.
    const std::vector<std::string>& displayItems() const { return m_displayItems; }
    /// The identifier of each display item (empty for "(null)").
    const std::vector<std::string>& hash() const { return m_hash; }

    /// The namespace-qualified class name with "." between the parts; a template's arguments
    /// follow in "<" ">", separated by ", ", formatted the same way. A class nested in a template
    /// throws NotImplementedException.
    static std::string GetCSTypeFullName(const GameEventType& type);
    /// The class name without its namespaces, template arguments likewise.
    static std::string GetCSTypeName(const GameEventType& type);

private:
    std::map<std::string, const GameEventType*> m_hashToType;  // looked up only
    std::vector<std::string> m_displayItems;
    std::vector<std::string> m_hash;
};

/// Authored reference to a message class by identifier; resolves once and caches the class.
class GameEventSelector : public engine::Authored {
public:
    GameEventSelector() = default;
    explicit GameEventSelector(std::string id) : hash(std::move(id)) {}

    /// The class registered under `hash`, or nullptr; looked up on the first read only.
    const GameEventType* type();

    void VisitFields(engine::FieldVisitor& v) override;

    std::string hash;

private:
    bool m_inited = false;
    const GameEventType* m_type = nullptr;
};

/// A message class that only exercises the bus.
class TestGameEvent : public GameEventOf<TestGameEvent> {
public:
    int32_t testGameEvent = 0;
};

namespace game_event_detail {
struct IdRegistrar {
    IdRegistrar(const GameEventType& type, const char* id, const char* folder = "") {
        GameEventTypeInfo::Declare(type, id, folder);
    }
};
}  // namespace game_event_detail

#define FRAY_GAME_EVENT_CONCAT2(a, b) a##b
#define FRAY_GAME_EVENT_CONCAT(a, b) FRAY_GAME_EVENT_CONCAT2(a, b)
/// Declares the identifier of message class Class; place at namespace scope in the class's .cpp.
#define FRAY_GAME_EVENT_ID(Class, ...)                                                                   \
    static const ::game_event_detail::IdRegistrar FRAY_GAME_EVENT_CONCAT(fray_game_event_id_, __LINE__)( \
        ::GameEventType::Of<Class>(), __VA_ARGS__)
