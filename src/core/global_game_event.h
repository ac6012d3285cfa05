// The global channel of the game-event bus, reached without a dispatcher at hand.
#pragma once

#include "core/game_event_dispatcher.h"

namespace GlobalGameEvent {

inline GameEventDispatcher& dispatcher() {
    return GameEventDispatcher::globalDispatcher();
}
// T appears in no parameter, so callers must name it, as in AddEventHandler<T>(handler); the
// overload below takes the class as a runtime value instead.
template <class T, class H>
void AddEventHandler(H handler, int32_t priority = 0, std::optional<std::thread::id> handleThread = {}) {
    dispatcher().AddEventHandler<T>(std::move(handler), priority, handleThread);
}
template <class H>
void AddEventHandler(const GameEventType& type, H handler, int32_t priority = 0,
                     std::optional<std::thread::id> handleThread = {}) {
    dispatcher().AddEventHandler(type, std::move(handler), priority, handleThread);
}
template <class T, class H>
void RemoveEventHandler(const H& handler) {
    dispatcher().RemoveEventHandler<T>(handler);
}
template <class H>
void RemoveEventHandler(const GameEventType& type, const H& handler) {
    dispatcher().RemoveEventHandler(type, handler);
}
// T is deduced from the static type of the pointer, so a message held through a base pointer is
// sent as that base unless T is named. With no argument there is nothing to deduce and T must be
// written out.
template <class T>
void SendMessage(T* message = nullptr) {
    dispatcher().SendMessage<T>(message);
}
inline void SendMessage(const GameEventType& type, GameEvent* message = nullptr) {
    dispatcher().SendMessage(type, message);
}
inline void ClearHandlers() {
    dispatcher().ClearHandlers();
}
/// Clears the global handler lists and drops every idle pooled message.
inline void ClearHandlersAndCache() {
    // ClearHandlers alone leaves the pooled messages in place; the pool is reached through
    // GameEvent, not through the dispatcher.
    ClearHandlers();
    GameEvent::ClearCache();
}

}  // namespace GlobalGameEvent
