/*
 * Keeps one pool of idle messages per message class. Create takes a message from the pool or makes
 * a new one, Retain and Release count its users, and the release that drops the count from one to
 * zero sends it through Recycle back to the pool. ClearCache destroys idle messages only; those in
 * use are untouched.
 */
#include "core/game_event.h"

#include <atomic>
#include <vector>

#include "engine/type_registry.h"

namespace {

std::atomic<uint32_t> g_nextTypeId{1};

// Every message class with a pool, for ClearCache. Classes only ever join.
std::mutex g_typesLock;
// A function-local static is built on first use, so types constructed during static initialization
// can register in any order.
std::vector<const GameEventType*>& Types() {
    static std::vector<const GameEventType*> types;
    return types;
}

}  // namespace

std::string game_event_detail::TypeName(const std::type_info& type) {
    return engine::ReadableTypeName(type);
}

GameEventType::GameEventType(std::string name, bool isGameEvent, bool isAbstract, GameEvent* (*make)())
    : m_name(std::move(name)),
      m_isGameEvent(isGameEvent),
      m_isAbstract(isAbstract),
      m_id(g_nextTypeId++),
      m_make(make) {
    if (!isGameEvent) return;
    std::lock_guard guard(g_typesLock);
    Types().push_back(this);
}

GameEvent* GameEvent::Create(const GameEventType& type) {
    {
        std::lock_guard guard(type.m_pool.lock);
        auto& idle = type.m_pool.idle;
        if (!idle.empty()) {
            // The pool gives up ownership here; Recycle takes it back when it wraps the pointer
            // again.
            GameEvent* message = idle.back().release();
            idle.pop_back();
            message->m_idle = false;
            message->Init();
            return message;
        }
    }
    // A type without a make function yields null once its pool is empty.
    GameEvent* message = type.m_make != nullptr ? type.m_make() : nullptr;
    if (message != nullptr) message->isPoolManaged = true;
    return message;
}

void GameEvent::Recycle() {
    if (!isPoolManaged) return;
    const GameEventType& t = type();
    std::lock_guard guard(t.m_pool.lock);
    // Tested under the pool lock, so a second Recycle cannot give the pool two owners of one
    // message.
    if (m_idle) return;
    m_idle = true;
    t.m_pool.idle.emplace_back(this);
}

void GameEvent::ClearCache() {
    std::vector<const GameEventType*> types;
    {
        std::lock_guard guard(g_typesLock);
        types = Types();
    }
    for (const GameEventType* t : types) ClearCache(*t);
}

void GameEvent::ClearCache(const GameEventType& type) {
    // Declared outside the locked block so that the messages are destroyed after the lock is
    // released.
    std::vector<std::unique_ptr<GameEvent>> dropped;
    {
        std::lock_guard guard(type.m_pool.lock);
        dropped.swap(type.m_pool.idle);
    }
}

void GameEventExtension::Retain(GameEvent* message) {
    if (message != nullptr) ++message->usage;
}

void GameEventExtension::Release(GameEvent* message) {
    if (message == nullptr) return;
    if (message->usage-- == 1) message->Recycle();
}
