// Typed event messages of the game-event bus. One class per kind of happening; a sender takes a
// message from its class's recycle pool with GameEvent::Create<T>(), fills it and sends it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

class GameEvent;

/// The run-time value of a class, as the bus keys pools and handler lists by it. Any class has
/// one; only strict subclasses of GameEvent are message classes.
class GameEventType {
public:
    const std::string& name() const { return m_name; }
    bool isGameEvent() const { return m_isGameEvent; }
    bool isAbstract() const { return m_isAbstract; }
    /// A small number per class, in order of first use; a lookup key only.
    uint32_t id() const { return m_id; }

    template <class T>
    static const GameEventType& Of();

private:
    friend class GameEvent;
    GameEventType(std::string name, bool isGameEvent, bool isAbstract, GameEvent* (*make)());

    // The recycle pool of this class: idle messages, owned here.
    struct Pool {
        std::mutex lock;
        std::vector<std::unique_ptr<GameEvent>> idle;
    };

    std::string m_name;
    bool m_isGameEvent;
    bool m_isAbstract;
    uint32_t m_id;
    GameEvent* (*m_make)();
    mutable Pool m_pool;
};

class GameEvent {
public:
    virtual ~GameEvent() = default;

    /// The message whose handler is running right now; nullptr outside a handler call.
    static GameEvent* instance() { return s_instance; }

    /// A message of class T: the last recycled one (after its Init) or, with an empty pool, a new
    /// pool-managed one. Send it, or give it back with Recycle() if it is not sent.
    template <class T>
    static T* Create() {
        static_assert(std::is_base_of_v<GameEvent, T> && !std::is_same_v<GameEvent, T>);
        return static_cast<T*>(Create(GameEventType::Of<T>()));
    }
    static GameEvent* Create(const GameEventType& type);

    /// Back to the pool of its class when pool-managed; otherwise nothing. A message already idle
    /// in its pool is not pushed again (a second owner would free it twice).
    void Recycle();
    /// Drops every idle pooled message (of one class).
    static void ClearCache();
    static void ClearCache(const GameEventType& type);

    /// Called when a pooled message is handed out again; a message keeps its old field values
    /// unless its class resets them here.
    virtual void Init() {}
    virtual const GameEventType& type() const = 0;

    int32_t usage = 0;
    bool isPoolManaged = false;

private:
    friend class GameEventDispatcherInternal;
    static inline GameEvent* s_instance = nullptr;
    bool m_idle = false;  // held by its pool; read and written under the pool's lock
};

/// Base of a message class T: supplies its run-time class.
template <class T>
class GameEventOf : public GameEvent {
public:
    const GameEventType& type() const override { return GameEventType::Of<T>(); }
};

namespace GameEventExtension {
/// usage += 1; nothing for nullptr.
void Retain(GameEvent* message);
/// usage -= 1 and Recycle when it was 1; nothing for nullptr.
void Release(GameEvent* message);
}  // namespace GameEventExtension

namespace game_event_detail {
std::string TypeName(const std::type_info& type);
template <class T>
GameEvent* Make() {
    if constexpr (std::is_base_of_v<GameEvent, T> && !std::is_abstract_v<T> &&
                  std::is_default_constructible_v<T>)
        return new T();
    else
        return nullptr;
}
}  // namespace game_event_detail

template <class T>
const GameEventType& GameEventType::Of() {
    static const GameEventType type(game_event_detail::TypeName(typeid(T)),
                                    std::is_base_of_v<GameEvent, T> && !std::is_same_v<GameEvent, T>,
                                    std::is_abstract_v<T>, &game_event_detail::Make<T>);
    return type;
}
